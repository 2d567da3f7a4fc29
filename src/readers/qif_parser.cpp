#include "qif_parser.h"
