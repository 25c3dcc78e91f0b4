#include "foundation/ExtensionIdentifier.h"

ExtensionID gExtensionID = nullptr;
