#include "parser_commons.h"
