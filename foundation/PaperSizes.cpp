#include "foundation/PaperSizes.h"

#include <cmath>
#include <cstdlib>

namespace {

struct PageSizeRow {
  int id;
  int width;
  int height;
  const char* name;
};

// ANSI and Arch rows are landscape; the ANSI sides are one point above the whole inches.
const PageSizeRow kPageSizes[] = {
    {0, 2384, 3370, "A0 (841 x 1189 mm)"},      {1, 1684, 2384, "A1 (594 x 841 mm)"},
    {2, 1191, 1684, "A2 (420 x 594 mm)"},       {3, 842, 1191, "A3 (297 x 420 mm)"},
    {4, 595, 842, "A4 (210 x 297 mm)"},         {10, 420, 595, "A5 (148 x 210 mm)"},
    {11, 298, 420, "A6 (105 x 148 mm)"},        {12, 210, 298, "A7 (74 x 105 mm)"},
    {13, 147, 210, "A8 (52 x 74 mm)"},          {14, 1585, 1225, "ANSI C (17 x 22 in)"},
    {15, 2449, 1585, "ANSI D (22 x 34 in)"},    {16, 3169, 2449, "ANSI E (34 x 44 in)"},
    {17, 864, 648, "Arch A (12 x 9 in)"},       {18, 1296, 864, "Arch B (18 x 12 in)"},
    {19, 1728, 1296, "Arch C (24 x 18 in)"},    {20, 2592, 1728, "Arch D (36 x 24 in)"},
    {21, 3456, 2592, "Arch E (48 x 36 in)"},    {6, 612, 792, "Letter (8.5 x 11 in)"},
    {5, 612, 1008, "Legal (8.5 x 14 in)"},      {7, 540, 720, "Executive (7.5 x 10 in)"},
    {8, 792, 1224, "Ledger (11 x 17 in)"},      {9, 0, 0, "Custom Size"},
};
const int kRows = static_cast<int>(sizeof(kPageSizes) / sizeof(kPageSizes[0]));

bool ValidIndex(int index) { return index >= 0 && index < kRows; }

}  // namespace

int GetPageSizeCount() { return kRows; }

int FindPageSizeIndex(int id) {
  for (int i = 0; i < kRows; ++i)
    if (kPageSizes[i].id == id) return i;
  return -1;
}

bool GetPageSizeIdByIndex(int index, int& id) {
  if (!ValidIndex(index)) return false;
  id = kPageSizes[index].id;
  return true;
}

bool GetPageSizeNameByIndex(int index, CString& name) {
  if (!ValidIndex(index)) return false;
  name = kPageSizes[index].name;
  return true;
}

bool GetPageSizeRowByIndex(int index, int& id, int& width, int& height, CString& name) {
  if (!ValidIndex(index)) return false;
  id = kPageSizes[index].id;
  width = kPageSizes[index].width;
  height = kPageSizes[index].height;
  name = kPageSizes[index].name;
  return true;
}

int GetPageSizeWidth(int id) {
  const int index = FindPageSizeIndex(id);
  return index < 0 ? 0 : kPageSizes[index].width;
}

int GetPageSizeHeight(int id) {
  const int index = FindPageSizeIndex(id);
  return index < 0 ? 0 : kPageSizes[index].height;
}

bool GetPageSizeRectByIndex(int index, ASFixedRect& rect) {
  if (!ValidIndex(index)) return false;
  rect.left = 0;
  rect.bottom = 0;
  rect.right = kPageSizes[index].width * fixedOne;
  rect.top = kPageSizes[index].height * fixedOne;
  return true;
}

bool GetPageSizeRect(int id, ASFixedRect& rect) { return GetPageSizeRectByIndex(FindPageSizeIndex(id), rect); }

int FindStandardPageSize(int width, int height, int tolerance) {
  int best = 100000, bestId = kCustomPageSizeId;
  for (const PageSizeRow& row : kPageSizes) {
    const int distance = std::abs(width - row.width) + std::abs(height - row.height);
    if (distance < best) best = distance, bestId = row.id;
  }
  return best <= tolerance ? bestId : kCustomPageSizeId;
}

void DescribePageSize(const ASFixedRect& rect, int tolerance, CString& text) {
  const int width = static_cast<int>(std::fabs((rect.right - rect.left) / 65536.0) + 0.5);
  const int height = static_cast<int>(std::fabs((rect.top - rect.bottom) / 65536.0) + 0.5);
  const int id = FindStandardPageSize(width < height ? width : height, width < height ? height : width, tolerance);
  const int index = FindPageSizeIndex(id);
  text = index < 0 ? "Unknown Size" : kPageSizes[index].name;
  if (id == kCustomPageSizeId) text.Format("Custom Size (%3.1f x %3.1f in)", width / 72.0, height / 72.0);
  if (width > height) text += " Landscape";
}
