#include "foundation/MeasureUnits.h"

#include <cmath>
#include <cstdint>

#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/ui/CComboBox.h"

namespace {
// Truncation toward zero through 32 bits, held at the ends of the range (NaN gives 0).
int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}
}  // namespace

double RoundToDecimals(double value, int n) {
  if (n < 0) return 0.0;
  double x = value;
  for (int i = 0; i < n; ++i) x *= 10;
  x += x < 0 ? -0.5 : 0.5;
  double result = TruncateToInt32(x);
  for (int i = 0; i < n; ++i) result /= 10;
  return result;
}

double PointsToUnit(double points, int code) {
  switch (code) {
    case 0: return RoundToDecimals(points * 0.352777778, 2);
    case 1: return RoundToDecimals(points * 0.0352777778, 2);
    case 2: return RoundToDecimals(points / 72.0, 4);
    case 3: return RoundToDecimals(points, 1);
    default: return 0.0;
  }
}

double UnitToPoints(double value, int code) {
  switch (code) {
    case 0: return RoundToDecimals(value * 2.83464567, 2);
    case 1: return RoundToDecimals(value * 28.3464567, 2);
    case 2: return RoundToDecimals(value * 72.0, 2);
    case 3: return RoundToDecimals(value, 1);
    default: return 0.0;
  }
}

double MillimetersToUnit(double mm, int code) {
  switch (code) {
    case 0: return mm;
    case 1: return mm * 0.1;
    case 2: return RoundToDecimals(mm * 0.0393700787, 4);
    case 3: return RoundToDecimals(mm * 2.83464567, 2);
    default: return 0.0;
  }
}

int PointsToWholeMillimeters(double points) { return TruncateToInt32(points * 0.352777778 + 0.5); }

double PointsToCurrentUnit(double points) { return PointsToUnit(points, GetCurrentMeasureUnit()); }
double CurrentUnitToPoints(double value) { return UnitToPoints(value, GetCurrentMeasureUnit()); }

int GetCurrentMeasureUnit() {
  const auto units = reinterpret_cast<intptr_t>(AVAppGetPreference(39));
  if (units == 0) return 3;
  if (units == 2) return 0;
  return 2;
}

CString GetUnitAbbreviation(int code) {
  switch (code) {
    case 0: return CString("mm");
    case 1: return CString("cm");
    case 2: return CString("in");
    case 3: return CString("pt");
    default: return CString("??");
  }
}

void FillUnitCombo(CComboBox& combo, int code) {
  for (int unit = 0; unit <= 3; ++unit) {
    const int index = combo.AddString(GetUnitAbbreviation(unit));
    if (index >= 0) combo.SetItemData(index, static_cast<DWORD_PTR>(unit));
  }
  const int count = combo.GetCount();
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(combo.GetItemData(i)) == code) {
      combo.SetCurSel(i);
      return;
    }
  }
}

int GetSelectedUnit(CComboBox& combo, int defaultCode) {
  const int selected = combo.GetCurSel();
  if (selected < 0) return defaultCode;
  return static_cast<int>(combo.GetItemData(selected));
}
