#include "settings_keys.h"
