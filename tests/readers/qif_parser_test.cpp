#include "qif_parser.h"

#include <gtest/gtest.h>
