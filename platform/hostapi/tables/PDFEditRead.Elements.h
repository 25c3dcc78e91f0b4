// Types of the element queries part of the PDFEditRead table.
#pragma once

#include "platform/hostapi/PDETypes.h"

// Called for each element of a clip, nested containers and groups opened; false stops.
typedef ASBool (*PDEClipEnumProc)(PDEElement element, void* clientData);
