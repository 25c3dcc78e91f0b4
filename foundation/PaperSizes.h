// Standard paper sizes in PDF points: look-ups by id and by row, the standard size nearest a page size,
// and a descriptive name for a page rectangle. Id 9 is a custom size throughout.
#pragma once
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

const int kCustomPageSizeId = 9;
// US Letter, also the page assumed in files that are not open.
const int kLetterPageSizeId = 6;

int GetPageSizeCount();
// The row of the id, or -1.
int FindPageSizeIndex(int id);
bool GetPageSizeIdByIndex(int index, int& id);
bool GetPageSizeNameByIndex(int index, CString& name);
bool GetPageSizeRowByIndex(int index, int& id, int& width, int& height, CString& name);
// 0 for an unknown id.
int GetPageSizeWidth(int id);
int GetPageSizeHeight(int id);
// Left 0, bottom 0, right the width, top the height.
bool GetPageSizeRectByIndex(int index, ASFixedRect& rect);
bool GetPageSizeRect(int id, ASFixedRect& rect);
// The id of the nearest row (sides compared as given), when within the tolerance; else 9.
int FindStandardPageSize(int width, int height, int tolerance);
// The size's name, a custom size in inches, " Landscape" when wider than high.
void DescribePageSize(const ASFixedRect& rect, int tolerance, CString& text);

struct PaperSize {
  PaperSize() : SizeId(kCustomPageSizeId), Width(0), Height(0), IsSet(0), Tag(0) {}
  explicit PaperSize(int id)
      : SizeId(id), Width(GetPageSizeWidth(id)), Height(GetPageSizeHeight(id)), IsSet(1), Tag(0) {}
  PaperSize(int width, int height, ASInt16 tag)
      : SizeId(kCustomPageSizeId), Width(width), Height(height), IsSet(1), Tag(tag) {}
  ASInt32 SizeId;
  ASInt32 Width;
  ASInt32 Height;
  ASUns8 IsSet;
  ASInt16 Tag;
};
