// A sheet of an imposition: its rectangle, a value and two texts of the caller's, and the cells that
// place source pages on it.
#pragma once
#include "page/PageRecords.h"

typedef CArray<CImpositionPage, const CImpositionPage&> CImpositionPageArray;

class CImpositionSheet {
 public:
  CImpositionSheet() = default;
  CImpositionSheet(const CImpositionSheet& other) { *this = other; }
  // Copies the fields and replaces the cells by copies of the other's, in order.
  CImpositionSheet& operator=(const CImpositionSheet& other);

  ASFixedRect sheet{0, 0, 0, 0};
  ASInt16 value = 0;
  CString firstText;
  CString secondText;
  CImpositionPageArray pages;
};
