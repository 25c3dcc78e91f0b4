// Time. All wall-clock readings of the layer go through one clock, which tests replace to fix the time.
// Local time follows the TZ variable (read again on every call), through the C library's zone rules.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#include <ctime>
#include <functional>

struct TIME_ZONE_INFORMATION;

// The clock hook: a function that answers the current UTC time in FILETIME ticks (100 ns since 1601);
// an empty function restores the system clock.
QV_WINAPI void QvSetClock(std::function<ULONGLONG()> nowUtcTicks);
// Current UTC time through the hook, as ticks and as Unix seconds.
QV_WINAPI ULONGLONG QvNowTicks();
QV_WINAPI time_t QvNowUnix();
// Ticks for a UTC calendar time (no validation), for tests that fix the clock.
QV_WINAPI ULONGLONG QvTicksFromUtc(int year, int month, int day, int hour, int minute, int second);

QV_WINAPI void GetSystemTime(LPSYSTEMTIME time);
QV_WINAPI void GetLocalTime(LPSYSTEMTIME time);
QV_WINAPI void GetSystemTimeAsFileTime(LPFILETIME time);
QV_WINAPI BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
QV_WINAPI BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
// The local offset in force at the instant converted (Windows uses today's offset; this is the sound reading).
QV_WINAPI BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
QV_WINAPI BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);
// Only the current zone is known: `zone` must be null.
QV_WINAPI BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                               LPSYSTEMTIME localTime);
QV_WINAPI BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* localTime,
                                               LPSYSTEMTIME universalTime);
QV_WINAPI LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// OLE automation dates; milliseconds are ignored, as on Windows.
QV_WINAPI INT SystemTimeToVariantTime(LPSYSTEMTIME systemTime, DOUBLE* variantTime);
QV_WINAPI INT VariantTimeToSystemTime(DOUBLE variantTime, LPSYSTEMTIME systemTime);

// Milliseconds since an arbitrary start (the monotonic clock; not affected by the hook).
QV_WINAPI DWORD GetTickCount();
QV_WINAPI ULONGLONG GetTickCount64();
QV_WINAPI void Sleep(DWORD milliseconds);
