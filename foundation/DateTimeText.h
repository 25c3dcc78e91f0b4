// PDF date strings and host date-time records as display text or calendar time, dates and times after
// the user's regional patterns, and range clamps. All times are local; time-zone parts are ignored.
#pragma once

#include <ctime>

#include "platform/hostapi/ASTypes.h"
#include "platform/mfc/Mfc.h"

// "D:" and fourteen digits somewhere in the text (any case).
bool IsPdfDateString(const CString& text);
// "date time" after the user's short-date pattern; false and empty for no PDF date string.
bool FormatPdfDate(const CString& pdfDate, CString& out);
bool FormatPdfDateNumeric(const CString& pdfDate, CString& out);
// Weekday: 1 = Sunday ... 7 = Saturday, -1 = unknown (day-name tokens then append nothing).
void FormatDateByLocale(CString& out, int year, int month, int weekday, int day);
void FormatDateByLocaleNumeric(CString& out, int year, int month, int weekday, int day);
// The same over a given pattern (the regional one is read by the functions above).
void FormatDateWithPattern(CString& out, const CString& pattern, bool numeric, int year, int month, int weekday,
                           int day);
void FormatTimeByLocale(CString& out, time_t time);
void FormatTimeWithPattern(CString& out, const CString& pattern, time_t time);
// Calendar time of a PDF date, or the default for a text that is none.
time_t PdfDateToTime(const CString& pdfDate, time_t defaultTime);
// Calendar time from the fixed positions of a PDF date; the current time for an empty text.
time_t PdfDateDigitsToTime(const CString& pdfDate);
// Month, date, hour, minute and second are clamped; the year is taken as it is (64-bit time holds it).
bool TimeRecToTime(const ASTimeRec& rec, time_t& out);
void GetCurrentTimeRec(ASTimeRec& rec);

int ClampInt(int value, int low, int high);
int IntInRangeOrDefault(int value, int low, int high, int defaultValue);
double ClampDouble(double value, double low, double high);
double DoubleInRangeOrDefault(double value, double low, double high, double defaultValue);
