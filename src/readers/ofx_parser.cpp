#include "ofx_parser.h"
