#include "match_helper.h"

#include <gtest/gtest.h>
