#include "amount_helper.h"

#include <gtest/gtest.h>
