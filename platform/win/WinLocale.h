// Locale: one en-US table serves every locale identifier (the process locale is never consulted), so that
// formats are the same on every machine. Comparison and case mapping come from ICU.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

typedef DWORD LCTYPE;
typedef WORD LANGID;

#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007F
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_CUSTOM_DEFAULT 0x0C00
#define LOCALE_EN_US 0x0409
#define LOCALE_NAME_INVARIANT u""
#define LOCALE_NAME_USER_DEFAULT nullptr
#define LOCALE_NAME_SYSTEM_DEFAULT u"!x-sys-default-locale"
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define SORT_DEFAULT 0x0
#define MAKELANGID(p, s) static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p))
#define MAKELCID(l, s) static_cast<DWORD>((static_cast<DWORD>(static_cast<WORD>(s)) << 16) | static_cast<DWORD>(static_cast<WORD>(l)))

#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u
#define LOCALE_RETURN_NUMBER 0x20000000u
#define LOCALE_ILANGUAGE 0x0001
#define LOCALE_SLANGUAGE 0x0002
#define LOCALE_SABBREVLANGNAME 0x0003
#define LOCALE_SNATIVELANGNAME 0x0004
#define LOCALE_ICOUNTRY 0x0005
#define LOCALE_SCOUNTRY 0x0006
#define LOCALE_SABBREVCTRYNAME 0x0007
#define LOCALE_IDEFAULTLANGUAGE 0x0009
#define LOCALE_IDEFAULTCOUNTRY 0x000A
#define LOCALE_IDEFAULTCODEPAGE 0x000B
#define LOCALE_SLIST 0x000C
#define LOCALE_IMEASURE 0x000D
#define LOCALE_SDECIMAL 0x000E
#define LOCALE_STHOUSAND 0x000F
#define LOCALE_SGROUPING 0x0010
#define LOCALE_IDIGITS 0x0011
#define LOCALE_ILZERO 0x0012
#define LOCALE_SNATIVEDIGITS 0x0013
#define LOCALE_SCURRENCY 0x0014
#define LOCALE_SINTLSYMBOL 0x0015
#define LOCALE_SMONDECIMALSEP 0x0016
#define LOCALE_SMONTHOUSANDSEP 0x0017
#define LOCALE_SMONGROUPING 0x0018
#define LOCALE_ICURRDIGITS 0x0019
#define LOCALE_ICURRENCY 0x001B
#define LOCALE_INEGCURR 0x001C
#define LOCALE_SDATE 0x001D
#define LOCALE_STIME 0x001E
#define LOCALE_SSHORTDATE 0x001F
#define LOCALE_SLONGDATE 0x0020
#define LOCALE_IDATE 0x0021
#define LOCALE_ILDATE 0x0022
#define LOCALE_ITIME 0x0023
#define LOCALE_ICENTURY 0x0024
#define LOCALE_ITLZERO 0x0025
#define LOCALE_IDAYLZERO 0x0026
#define LOCALE_IMONLZERO 0x0027
#define LOCALE_S1159 0x0028
#define LOCALE_S2359 0x0029
#define LOCALE_SDAYNAME1 0x002A
#define LOCALE_SABBREVDAYNAME1 0x0031
#define LOCALE_SMONTHNAME1 0x0038
#define LOCALE_SABBREVMONTHNAME1 0x0044
#define LOCALE_SPOSITIVESIGN 0x0050
#define LOCALE_SNEGATIVESIGN 0x0051
#define LOCALE_SISO639LANGNAME 0x0059
#define LOCALE_SISO3166CTRYNAME 0x005A
#define LOCALE_SNAME 0x005C
#define LOCALE_SYEARMONTH 0x1006
#define LOCALE_SSHORTTIME 0x0079
#define LOCALE_SENGLANGUAGE 0x1001
#define LOCALE_SENGCOUNTRY 0x1002
#define LOCALE_STIMEFORMAT 0x1003
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004
#define LOCALE_IFIRSTDAYOFWEEK 0x100C
#define LOCALE_IDEFAULTMACCODEPAGE 0x1011

#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
#define DATE_USE_ALT_CALENDAR 0x00000004
#define DATE_YEARMONTH 0x00000008
#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008

#define NORM_IGNORECASE 0x00000001
#define NORM_IGNORENONSPACE 0x00000002
#define NORM_IGNORESYMBOLS 0x00000004
#define SORT_DIGITSASNUMBERS 0x00000008
#define LINGUISTIC_IGNORECASE 0x00000010
#define LINGUISTIC_IGNOREDIACRITIC 0x00000020
#define NORM_IGNOREKANATYPE 0x00010000
#define NORM_IGNOREWIDTH 0x00020000
#define NORM_LINGUISTIC_CASING 0x08000000
#define SORT_STRINGSORT 0x00001000
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

#define LCMAP_LOWERCASE 0x00000100
#define LCMAP_UPPERCASE 0x00000200
#define LCMAP_TITLECASE 0x00000300
#define LCMAP_SORTKEY 0x00000400
#define LCMAP_BYTEREV 0x00000800
#define LCMAP_LINGUISTIC_CASING 0x01000000

QV_WINAPI LCID GetUserDefaultLCID();
QV_WINAPI LCID GetSystemDefaultLCID();
QV_WINAPI LCID GetThreadLocale();
QV_WINAPI LANGID GetUserDefaultLangID();
QV_WINAPI LANGID GetSystemDefaultLangID();
QV_WINAPI LANGID GetUserDefaultUILanguage();

// Counts include the terminator; a size of 0 asks for the size needed.
QV_WINAPI int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
QV_WINAPI int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
inline int GetLocaleInfo(LCID l, LCTYPE t, LPSTR d, int s) { return GetLocaleInfoA(l, t, d, s); }

// A null date or time is the local time now (through the layer's clock).
QV_WINAPI int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int size);
QV_WINAPI int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR out, int size);
QV_WINAPI int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size);
QV_WINAPI int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out, int size);
inline int GetDateFormat(LCID l, DWORD f, const SYSTEMTIME* d, LPCSTR fmt, LPSTR o, int s) { return GetDateFormatA(l, f, d, fmt, o, s); }
inline int GetTimeFormat(LCID l, DWORD f, const SYSTEMTIME* t, LPCSTR fmt, LPSTR o, int s) { return GetTimeFormatA(l, f, t, fmt, o, s); }

// CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN; 0 on error. Lengths of -1 mean terminated strings.
QV_WINAPI int CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int na, LPCWSTR b, int nb);
QV_WINAPI int CompareStringA(LCID locale, DWORD flags, LPCSTR a, int na, LPCSTR b, int nb);
QV_WINAPI int CompareStringEx(LPCWSTR localeName, DWORD flags, LPCWSTR a, int na, LPCWSTR b, int nb, void* version,
                              void* reserved, LPARAM param);
inline int CompareString(LCID l, DWORD f, LPCSTR a, int na, LPCSTR b, int nb) { return CompareStringA(l, f, a, na, b, nb); }

// Upper and lower case (LCMAP_UPPERCASE / LCMAP_LOWERCASE, any locale maps alike, length kept);
// other mappings fail with ERROR_INVALID_FLAGS.
QV_WINAPI int LCMapStringW(LCID locale, DWORD flags, LPCWSTR src, int srcLength, LPWSTR dest, int destLength);
QV_WINAPI int LCMapStringA(LCID locale, DWORD flags, LPCSTR src, int srcLength, LPSTR dest, int destLength);
QV_WINAPI int LCMapStringEx(LPCWSTR localeName, DWORD flags, LPCWSTR src, int srcLength, LPWSTR dest, int destLength,
                            void* version, void* reserved, LPARAM sortHandle);
inline int LCMapString(LCID l, DWORD f, LPCSTR s, int n, LPSTR d, int dn) { return LCMapStringA(l, f, s, n, d, dn); }
