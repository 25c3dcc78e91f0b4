#include "platform/win/WinTypes.h"
#include "plugin/QuorvantaApp.h"
