#include "Records.h"
#include "../page/Drawing.h"
#include "../library/Fingerprint.h"
#include "resources/resource.h"
