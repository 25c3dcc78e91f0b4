// Document views of the host application: a view shows one document in a window and has one page view.
#pragma once

#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/PDTypes.h"

typedef struct _t_AVDoc* AVDoc;
typedef struct _t_AVPageView* AVPageView;
typedef struct _t_AVWindow* AVWindow;

// Called for each open view, oldest first; answering false stops the enumeration.
typedef ASBool (*AVDocEnumProc)(AVDoc doc, void* clientData);

// Notifications of views and saves; a handler takes the notification's arguments, then its client data.
// The active view changed (null when the last one closed).
#define AVAppFrontDocDidChangeNSEL 1
typedef void (*AVAppFrontDocDidChangeNPROTO)(AVDoc doc, void* clientData);
// A view opened (error 0) or failed to.
#define AVDocDidOpenNSEL 3
typedef void (*AVDocDidOpenNPROTO)(AVDoc doc, ASInt32 error, void* clientData);
// A page view went to another page.
#define AVPageViewDidChangeNSEL 20
typedef void (*AVPageViewDidChangeNPROTO)(AVPageView pageView, ASInt16 how, void* clientData);
// A document was saved (error 0) or its save failed.
#define PDDocDidSaveNSEL 60
typedef void (*PDDocDidSaveNPROTO)(PDDoc doc, ASInt32 error, void* clientData);
