// Storing the system's value types under a key of a host cabinet and reading them back. Layouts:
// a list is a sub-cabinet with the integer "NumItems" and items under "0", "1", ...; a map is a pair list
// (key under item 2i, value under 2i + 1); a rectangle is a sub-cabinet of the doubles "Left", "Right",
// "Top", "Bottom" (single precision: each component goes through the host's float conversion).
// Strings are stored as host text. Values put into a cabinet become the cabinet's; values read from one
// stay the cabinet's. Host exceptions of the cabinet calls reach the caller's frame.
#pragma once

#include "foundation/KeyedArrayMaps.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

typedef CArray<ASFixedRect, const ASFixedRect&> CFixedRectArray;
typedef CMap<CStringW, LPCWSTR, DWORD, DWORD> CMapStringWToDWord;

// Strings.
CString GetCabString(const char* key, ASCab cab, const char* defaultValue);
CStringW GetCabStringW(const char* key, ASCab cab, const CStringW& defaultValue);
bool PutCabString(const char* key, ASCab cab, const char* value);
bool PutCabStringW(const char* key, ASCab cab, const CStringW& value);
// A plain host string (not host text). Note the argument order.
bool PutCabPlainString(ASCab cab, const char* key, const char* value);

// Geometry; the output is left unchanged when the key holds no sub-cabinet.
bool GetCabRect(const char* key, ASCab cab, ASFixedRect& rect);
bool PutCabRect(const char* key, ASCab cab, const ASFixedRect& rect);
bool GetCabPoint(const char* key, ASCab cab, ASFixedPoint& point);
bool PutCabPoint(const char* key, ASCab cab, const ASFixedPoint& point);

// The number of items of a list sub-cabinet: its "NumItems", but never past the highest item the cabinet
// holds (the count comes from a file and is not trusted); a missing or negative count is an empty list.
INT_PTR GetCabItemCount(ASCab list);
// The same for items under "<prefix>0", "<prefix>1", ... counted by the integer under `countKey`.
INT_PTR GetCabNumberedCount(ASCab cab, const char* countKey, const char* prefix);
// The key of list item i: "0", "1", ...
struct CabItemKey {
  explicit CabItemKey(INT_PTR i);
  operator const char*() const { return text; }
  char text[24];
};

// Lists and maps; the readers empty the container first and answer false when the key is absent.
bool GetCabIntArray(const char* key, ASCab cab, CDWordArray& values);
bool PutCabIntArray(const char* key, ASCab cab, const CDWordArray& values);
bool GetCabRectArray(const char* key, ASCab cab, CFixedRectArray& rects);
bool PutCabRectArray(const char* key, ASCab cab, const CFixedRectArray& rects);
bool GetCabStringArray(const char* key, ASCab cab, CStringArray& values);
bool PutCabStringArray(const char* key, ASCab cab, const CStringArray& values);
bool GetCabStringArrayW(const char* key, ASCab cab, CStringWArray& values);
bool PutCabStringArrayW(const char* key, ASCab cab, const CStringWArray& values);
bool GetCabStringMap(const char* key, ASCab cab, CMapStringToString& map);
bool PutCabStringMap(const char* key, ASCab cab, const CMapStringToString& map);
bool GetCabStringMapW(const char* key, ASCab cab, CMapStringWToStringW& map);
bool PutCabStringMapW(const char* key, ASCab cab, const CMapStringWToStringW& map);
bool GetCabStringToDwordMapW(const char* key, ASCab cab, CMapStringWToDWord& map);
bool PutCabStringToDwordMapW(const char* key, ASCab cab, const CMapStringWToDWord& map);
bool GetCabKeyedStringArrays(const char* key, ASCab cab, CKeyedStringArrayMap& map);
bool PutCabKeyedStringArrays(const char* key, ASCab cab, const CKeyedStringArrayMap& map);
bool GetCabKeyedStringArraysW(const char* key, ASCab cab, CKeyedStringArrayMapW& map);
bool PutCabKeyedStringArraysW(const char* key, ASCab cab, const CKeyedStringArrayMapW& map);

// A simple PDF value as a sub-cabinet with "I", "F" or "B"; other kinds give an empty sub-cabinet. False,
// and nothing stored, for the null object.
bool PutCabCosValue(const char* key, ASCab cab, CosObj value);

// The cabinet at a "/"-separated key path below the root (the root for an empty path); with `create`,
// missing or null levels are made. Null when a level holds another kind of value.
ASCab GetCabAtPath(ASCab root, const char* path, bool create);
// Copies every entry of the source into the cabinet at the path; the source stays the caller's.
bool PutCabAtPath(ASCab root, const char* path, ASCab source, bool create);
