#include "tools/Naming.h"
#include "plugin/Gate.h"
#include "library/Fingerprint.h"
#include <host/ui/Menus.h>
