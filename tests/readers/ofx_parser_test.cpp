#include "ofx_parser.h"

#include <gtest/gtest.h>
