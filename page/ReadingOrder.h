// Geometry that follows a page's rotation: the reading order of collected text runs and the alignment
// code an imposition cell uses for a rotated source page.
#pragma once
#include "page/PageRecords.h"

// Line first, then position along the line; 0 only for boxes that coincide.
int CompareReadingOrder(ASInt16 rotation, const CPageElementItem* a, const CPageElementItem* b);
int CompareReadingOrder0(const CPageElementItem* a, const CPageElementItem* b);
int CompareReadingOrder90(const CPageElementItem* a, const CPageElementItem* b);
int CompareReadingOrder180(const CPageElementItem* a, const CPageElementItem* b);
int CompareReadingOrder270(const CPageElementItem* a, const CPageElementItem* b);
// A stable merge sort of the items in reading order for the rotation.
void SortReadingOrder(CPageElementItemArray& items, ASInt16 rotation);

int AdjustAlignmentForRotation(ASInt16 rotation, int code);
