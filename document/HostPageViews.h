// Moving and redrawing the host's document views: showing a page of the active view (and selecting and
// revealing an area of it), turning the active document to a page through a script, redrawing a view.
// Library operations: no command calls them.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// Shows the 0-based page in the active view; with a page-space rectangle, selects it as a highlighted
// "Bitmap" selection and scrolls it into view, centred, with a margin of 40. Nothing for a negative page.
void GoToPageAndSelect(int page, const ASFixedRect* rect);
// Runs "this.pageNum=%d; this.zoomType=zoomtype.fitP;" on the active document as a document script.
void RunGoToPageScript(int page);
// Redraws the whole page view of the view at once; nothing for a null view.
void RedrawDocView(AVDoc view);
