#include "plugin/Gate.h"
