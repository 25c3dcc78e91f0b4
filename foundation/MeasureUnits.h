// Measurement units of the user interface (0 mm, 1 cm, 2 in, 3 pt) and their conversions from and to
// PDF points, with rounding to decimals (halves away from zero).
#pragma once

#include "platform/mfc/Mfc.h"

class CComboBox;

double PointsToUnit(double points, int code);
double UnitToPoints(double value, int code);
double MillimetersToUnit(double mm, int code);
// Rounded to whole millimetres; values outside the 32-bit range are held at its ends.
int PointsToWholeMillimeters(double points);
double PointsToCurrentUnit(double points);
double CurrentUnitToPoints(double value);
// From the host's page-units preference: 0 gives points, 2 millimetres, anything else inches.
int GetCurrentMeasureUnit();
CString GetUnitAbbreviation(int code);
// Adds "mm", "cm", "in", "pt" with the item data 0-3 and selects the item of the code (none for others).
void FillUnitCombo(CComboBox& combo, int code);
// The item data of the selected item; the default when nothing is selected.
int GetSelectedUnit(CComboBox& combo, int defaultCode);
// 0.0 for n < 0; the value is held inside the 32-bit range of the rounding step.
double RoundToDecimals(double value, int n);
