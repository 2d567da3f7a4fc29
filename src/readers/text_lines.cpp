#include "text_lines.h"
