// The callbacks that content walks and the word finder hand elements and words to, the caller's data
// records they expect, the parts of an assembled page text and the line-position test of reading order.
#pragma once

#include "foundation/CabinetAccess.h"
#include "foundation/ColorValue.h"
#include "page/PageRecords.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CAcrobatPage;

// ImageCompressionProc: true while every element so far is an image object compressed below the ratio.
struct CompressionTestData {
  bool result = false;
  double ratio = 0;
  ASInt32 visited = 0;
};

// ContentBBoxProc: the union of the elements' page-space boxes.
struct ContentBoxData {
  ASInt32 found = 0;
  ASFixedRect box{0, 0, 0, 0};
};

// CollectPageWordsProc: words whose quadrilateral overlaps one of the page-space areas by the threshold
// (every word without the area flag), joined into `text`.
class CWordCollector {
 public:
  CFixedRectArray m_areas;
  bool m_useArea = true;
  CStringW m_text;
  double m_threshold = 0.5;
};

// CollectWordsPerRectProc: one text per page-space rectangle.
struct WordsPerRectData {
  CFixedRectArray rects;
  CStringWArray texts;
};

// SetRunColorInRectsProc: the runs inside the page-space rectangles get the colour in the space; the
// page's content-changed flag is set when a run was recoloured.
struct RunRecolorData {
  CFixedRectArray rects;
  CColorValue color;
  CAcrobatPage* page = nullptr;
  PDEColorSpace space = nullptr;
};

// Two fixed-point distances for MoveElementProc, two factors for ScaleElementProc.
struct MoveDistance {
  ASFixed dx = 0;
  ASFixed dy = 0;
};
struct ScaleFactors {
  double sx = 1;
  double sy = 1;
};

// Content walk callbacks (see ElementWalkProc).
bool ImageCompressionProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
bool ContentBBoxProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
// data: a 32-bit counter of images.
bool CountImagesProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
// data: a page-space rectangle; keeps elements whose box meets it (or cannot be told).
bool KeepInRectProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
// data: a CClipElementMap that gets the elements of every clipping path.
bool CollectClipProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
// data: a CString that gets the Bates text of a Bates form.
bool BatesFormProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
// data: a CString that gets the text of the text element visited last.
bool TextRunTextProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
bool ScaleElementProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
// data: the page wrapper whose element list gets the runs (limited to its clip rectangle when set).
bool CollectTextRunsProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
bool MoveElementProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
bool SetRunColorInRectsProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
// Makes every character of a text element a run of its own.
bool SplitRunsPerCharProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
// data: an ASFixedMatrix concatenated to every element's matrix.
bool TransformElementProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);
// Sets the order number CollectTextRunsProc gives the next text element.
void ResetTextRunOrder();

// Word finder callbacks.
ASBool CollectPageWordsProc(PDWordFinder wordFinder, PDWord word, ASInt32 pageNum, void* data);
ASBool CollectWordsPerRectProc(PDWordFinder wordFinder, PDWord word, ASInt32 pageNum, void* data);
// data: a flag byte set at the first word with a quadrilateral, which ends the enumeration.
ASBool HasWordProc(PDWordFinder wordFinder, PDWord word, ASInt32 pageNum, void* data);

// A "Pattern" resource entry: a dictionary's "Matrix" becomes the data matrix after its own.
ASBool TransformPatternProc(CosObj key, CosObj value, void* data);
// A clip's element into the caller's CClipElementMap.
ASBool AddElementToMapProc(PDEElement element, void* data);

// Fill and stroke colour of one run.
void SetRunColor(PDEColorSpace space, PDEText text, ASInt32 run, const CColorValue& color);
bool AppendTextPart(PageTextParts& parts, const char* text);
bool AppendTextPartWithItem(PageTextParts& parts, const char* text, const CPageElementItem& item);
// -1 when b lies on a later line than a in the reading direction of the rotation, 1 on an earlier one,
// 0 on the same line (and for any rotation other than 0, 90, 180, 270).
int CompareLinePosition(ASInt16 rotation, const ASFixedRect& a, const ASFixedRect& b);
