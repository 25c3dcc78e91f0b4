#include "page/Drawing.h"
#include "foundation/FixedGeometry.h"
#include "../document/AcrobatDoc.h"
#include <search/TextSearcher.h>
#include "Drawing.h"
