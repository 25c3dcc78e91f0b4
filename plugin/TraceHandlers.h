// Notification handlers that trace the host's documents and views into the processing log, for
// debugging. Nothing registers them; a developer registers them with the host's notifications
// (document opened, active view changed, page view changed, document saved) to follow a run.
#pragma once

#include "platform/hostapi/HostCalls.h"

// "Did open" and "Window title"; "avDoc NULL 2" without a view.
void LogDocDidOpen(AVDoc doc, ASInt32 error, void* clientData);
// "Page view change for Window title"; nothing without a page view.
void LogPageViewChange(AVPageView pageView, ASInt16 how, void* clientData);
// "New avDoc" and "Window title"; "avDoc NULL" without a view.
void LogNewAVDoc(AVDoc doc, void* clientData);
// "Did save"; "doc NULL 2" without a document.
void LogDocDidSave(PDDoc doc, ASInt32 error, void* clientData);
