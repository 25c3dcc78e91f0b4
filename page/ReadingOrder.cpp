#include "page/ReadingOrder.h"

#include <algorithm>
#include <vector>

#include "foundation/FixedGeometry.h"
#include "page/ContentWalkCallbacks.h"

int CompareReadingOrder(ASInt16 rotation, const CPageElementItem* a, const CPageElementItem* b) {
  const int line = CompareLinePosition(rotation, a->box, b->box);
  if (line != 0) return line;
  const ASFixedRect& ra = a->box;
  const ASFixedRect& rb = b->box;
  if (ra.left == rb.left && ra.top == rb.top && ra.right == rb.right && ra.bottom == rb.bottom) return 0;
  const ASFixedRect reference{0, 10000000, 10000000, 0};
  ASFixedRect A, B;
  RotateFixedRect(ra, reference, rotation, A);
  RotateFixedRect(rb, reference, rotation, B);
  if (A.right <= B.left) return -1;
  if (A.left >= B.right) return 1;
  return A.left <= B.left ? -1 : 1;
}

int CompareReadingOrder0(const CPageElementItem* a, const CPageElementItem* b) { return CompareReadingOrder(0, a, b); }
int CompareReadingOrder90(const CPageElementItem* a, const CPageElementItem* b) { return CompareReadingOrder(90, a, b); }
int CompareReadingOrder180(const CPageElementItem* a, const CPageElementItem* b) { return CompareReadingOrder(180, a, b); }
int CompareReadingOrder270(const CPageElementItem* a, const CPageElementItem* b) { return CompareReadingOrder(270, a, b); }

void SortReadingOrder(CPageElementItemArray& items, ASInt16 rotation) {
  // A bottom-up merge sort of our own: every read stays inside the runs whatever the comparison answers
  // (it is not transitive for boxes that overlap along a line), and equal items keep their order.
  const size_t n = static_cast<size_t>(items.GetSize());
  std::vector<CPageElementItem> a(n), b(n);
  for (size_t i = 0; i < n; ++i) a[i] = items[static_cast<INT_PTR>(i)];
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) b[k++] = CompareReadingOrder(rotation, &a[j], &a[i]) < 0 ? a[j++] : a[i++];
      while (i < mid) b[k++] = a[i++];
      while (j < hi) b[k++] = a[j++];
    }
    a.swap(b);
  }
  for (size_t i = 0; i < n; ++i) items[static_cast<INT_PTR>(i)] = a[i];
}

int AdjustAlignmentForRotation(ASInt16 rotation, int code) {
  int row;
  switch (code) {
    case 2: case 8: case 11: row = 0; break;
    case 3: case 9: row = 1; break;
    case 4: case 10: row = 2; break;
    case 5: row = 3; break;
    case 6: row = 4; break;
    case 7: row = 5; break;
    default: return code;
  }
  static const int table[6][3] = {{3, 5, 4}, {5, 4, 2}, {2, 3, 5}, {4, 2, 3}, {7, 6, 7}, {6, 7, 6}};
  switch (rotation) {
    case 90: return table[row][0];
    case 180: return table[row][1];
    case 270: return table[row][2];
    default: return code;
  }
}
