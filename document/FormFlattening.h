// The pieces of form flattening that read a widget: its normal appearance, the resources that appearance
// draws with, and where it lands on the page.
#pragma once

#include "platform/hostapi/HostTypes.h"

// The widget's normal appearance: "AP" "N" when a stream, else the stream of "N" that "AS" names; the null
// object otherwise.
CosObj GetWidgetAppearanceStream(CosObj widget);
// The appearance's own "Resources", else those of the page or of its nearest page-tree ancestor; the null
// object without an appearance or when none has resources.
CosObj GetAppearanceResources(CosObj appearance, PDPage page);
// The matrix that maps the appearance's "BBox", transformed by its "Matrix", onto the rectangle (the form's
// own matrix still applies when it is drawn); false for a box without area.
bool GetAppearancePlacement(CosObj appearance, const ASFixedRect& rect, ASFixedMatrix& placement);
