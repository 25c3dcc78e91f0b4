#include "page/ImpositionSheet.h"

CImpositionSheet& CImpositionSheet::operator=(const CImpositionSheet& other) {
  // Emptying our own cells first would lose them when a sheet is assigned to itself.
  if (this == &other) return *this;
  sheet = other.sheet;
  value = other.value;
  firstText = other.firstText;
  secondText = other.secondText;
  pages.RemoveAll();
  for (INT_PTR i = 0; i < other.pages.GetSize(); ++i) pages.Add(other.pages[i]);
  return *this;
}
