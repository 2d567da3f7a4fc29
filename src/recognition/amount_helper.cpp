#include "amount_helper.h"
