#include "document/AcrobatDoc.h"
#include "../tests/support/TempTree.h"
