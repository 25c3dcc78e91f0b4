// Types of the content editing tables (PDFEditRead, PDFEditWrite, PDSysFont, PagePDEContent, fonts).
#pragma once

#include "platform/hostapi/PDETypes.h"
