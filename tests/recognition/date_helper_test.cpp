#include "date_helper.h"

#include <gtest/gtest.h>
