#include "date_helper.h"
