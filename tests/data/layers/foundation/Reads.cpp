#include "foundation/Reads.h"
#include "platform/mfc/Mfc.h"
#include "resources/resource.h"
#include "document/AcrobatDoc.h"
