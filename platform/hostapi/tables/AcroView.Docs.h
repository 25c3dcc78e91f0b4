// Document views of the host application: a view shows one document and has one page view.
#pragma once

#include "platform/hostapi/ASTypes.h"

typedef struct _t_AVDoc* AVDoc;
typedef struct _t_AVPageView* AVPageView;

// Called for each open view, oldest first; answering false stops the enumeration.
typedef ASBool (*AVDocEnumProc)(AVDoc doc, void* clientData);
