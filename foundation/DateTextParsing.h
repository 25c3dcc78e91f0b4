// Dates and times typed as digits with slashes and colons ("12/25/2024 10:05:00", as grid cells and
// document information show them) read into a CTime, and such a time written again in one of eleven fixed
// layouts; plus the PDF date string of a set of date fields.
#pragma once

#include "platform/mfc/Mfc.h"

// Date orders: 0 month/day/year, 1 day/month/year, 2 year/month/day.
// The user's order, read from the locale on the first call and kept for the process.
int GetLocaleDateOrder();

// The first "d/d/d  h:m:s" in the text (one to four digits per date part, one or two per time part), its
// parts read in the given order; a month of 13 to 31 or above 31 switches to day/month/year or
// year/month/day. Two-digit years are 19xx from 50 up and 20xx below; a part outside its range takes its
// default (year 1970-3000 else 2010, month and day 1, time parts 0). False, `out` untouched, without one.
bool ParseDateTimeInOrder(const CStringW& text, int order, CTime& out);
// In the locale's order.
bool ParseDateTimeLocale(const CStringW& text, CTime& out);
// In month/day/year order.
bool ParseDateTimeW(const CStringW& text, CTime& out);
bool ParseDateTime(const CString& text, CTime& out);

// The parsed time (narrow: month/day/year; wide: the locale's order) written with the strftime format as
// local time; `out` emptied first; true when it is not empty (a result of 128 characters or more is empty).
bool ReformatDateTime(const CString& text, const char* format, CString& out);
bool ReformatDateTimeW(const CStringW& text, const WCHAR* format, CStringW& out);

// Layout codes 1 to 11 (below); any other code copies the text to `out` and gives false.
//   1 "%Y%m%d %H%M%S"  2 "%Y%m%d"  3 "%m-%d-%Y"  4 "%m-%d-%Y %H:%M:%S"  5 "%d-%m-%Y"  6 "%d-%m-%Y %H:%M:%S"
//   7 "%Y-%m-%d"  8 "%Y-%m-%d %H:%M:%S"  9 "%Y-%d-%m"  10 "%Y-%d-%m %H:%M:%S"  11 "%Y%m%d %H%M"
bool ConvertDateText(const CString& text, int code, CString& out);
bool ConvertDateTextW(const CStringW& text, int code, CStringW& out);

// "D:YYYYMMDDHHmmSS" without an offset part; always true.
bool MakePdfDateString(int year, int month, int day, int hour, int minute, int second, CString& out);
