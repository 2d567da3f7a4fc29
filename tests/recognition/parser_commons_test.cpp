#include "parser_commons.h"

#include <gtest/gtest.h>
