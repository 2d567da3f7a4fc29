#include "text_lines.h"

#include <gtest/gtest.h>
