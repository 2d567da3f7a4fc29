#include "match_helper.h"
