#include "foundation/CabinetAccess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/TextEncoding.h"
#include "foundation/TextSplitting.h"
#include "platform/hostapi/HostCalls.h"

namespace {

const char kNumItems[] = "NumItems";

using ItemKey = CabItemKey;

double FixedToDouble(ASFixed value) { return static_cast<double>(ASFixedToFloat(value)); }

// Narrow text in the host encoding; empty when the entry holds no text.
CString CabText(ASCab cab, const char* key) {
  const ASText text = ASCabGetText(cab, key);
  return text ? CString(ASTextToString(text)) : CString();
}

CStringW CabTextW(ASCab cab, const char* key) { return GetCabStringW(key, cab, CStringW()); }

void PutText(ASCab cab, const char* key, const char* value) { ASCabPutText(cab, key, StringToASText(value)); }
void PutTextW(ASCab cab, const char* key, const CStringW& value) { ASCabPutText(cab, key, StringToASTextW(value)); }

DWORD ParseUnsigned(const char* text) {
  if (!text) return 0;
  const unsigned long long value = std::strtoull(text, nullptr, 10);
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

void WriteRect(ASCab cab, const ASFixedRect& rect) {
  ASCabPutDouble(cab, "Left", FixedToDouble(rect.left));
  ASCabPutDouble(cab, "Right", FixedToDouble(rect.right));
  ASCabPutDouble(cab, "Top", FixedToDouble(rect.top));
  ASCabPutDouble(cab, "Bottom", FixedToDouble(rect.bottom));
}

void ReadRect(ASCab cab, ASFixedRect& rect) {
  rect.left = FloatToASFixed(ASCabGetDouble(cab, "Left", 0.0));
  rect.right = FloatToASFixed(ASCabGetDouble(cab, "Right", 0.0));
  rect.top = FloatToASFixed(ASCabGetDouble(cab, "Top", 0.0));
  rect.bottom = FloatToASFixed(ASCabGetDouble(cab, "Bottom", 0.0));
}

// Writes a list: the new sub-cabinet filled by `fill`, then put under the key.
template <class FILL>
bool PutList(const char* key, ASCab cab, FILL fill) {
  ASCab list = ASCabNew();
  if (!list) return false;
  fill(list);
  ASCabPutCab(cab, key, list);
  return true;
}

}  // namespace

CabItemKey::CabItemKey(INT_PTR i) { std::snprintf(text, sizeof text, "%lld", static_cast<long long>(i)); }

INT_PTR GetCabItemCount(ASCab list) { return GetCabNumberedCount(list, kNumItems, ""); }

INT_PTR GetCabNumberedCount(ASCab cab, const char* countKey, const char* prefix) {
  const ASInt32 n = ASCabGetInt(cab, countKey, 0);
  if (n < 1) return 0;
  struct Scan {
    const char* prefix;
    size_t prefixLength;
    INT_PTR end;  // one past the highest item number among the keys
  } scan{prefix, std::strlen(prefix), 0};
  ASCabEnum(
      cab,
      [](ASCab, const char* key, ASCabValueType, void* data) -> ASBool {
        Scan& s = *static_cast<Scan*>(data);
        if (std::strncmp(key, s.prefix, s.prefixLength) != 0) return true;
        const char* digits = key + s.prefixLength;
        INT_PTR number = 0;
        for (const char* c = digits; *c != 0; ++c) {
          if (*c < '0' || *c > '9' || (c == digits && *c == '0' && c[1] != 0) || number > 0x7FFFFFFF) return true;
          number = number * 10 + (*c - '0');
        }
        if (*digits != 0) s.end = std::max(s.end, number + 1);
        return true;
      },
      &scan);
  return std::min(static_cast<INT_PTR>(n), scan.end);
}

// ---- strings

CString GetCabString(const char* key, ASCab cab, const char* defaultValue) {
  const ASText text = ASCabGetText(cab, key);
  if (!text) return CString(defaultValue);
  return CString(ASTextToString(text));
}

CStringW GetCabStringW(const char* key, ASCab cab, const CStringW& defaultValue) {
  if (!ASCabKnown(cab, key)) return defaultValue;
  CStringW value;
  if (const ASText text = ASCabGetText(cab, key)) ASTextToStringW(value, text);
  return value;
}

bool PutCabString(const char* key, ASCab cab, const char* value) {
  if (!key || !value) return false;
  PutText(cab, key, value);
  return true;
}

bool PutCabStringW(const char* key, ASCab cab, const CStringW& value) {
  if (!key) return false;
  PutTextW(cab, key, value);
  return true;
}

bool PutCabPlainString(ASCab cab, const char* key, const char* value) {
  const size_t length = value ? std::strlen(value) : 0;
  char* copy = static_cast<char*>(ASmalloc(static_cast<ASSize_t>(length + 2)));
  if (!copy) return false;
  if (length) std::memcpy(copy, value, length);
  copy[length] = 0;
  copy[length + 1] = 0;
  ASCabPutString(cab, key, copy);
  return true;
}

// ---- geometry

bool GetCabRect(const char* key, ASCab cab, ASFixedRect& rect) {
  const ASCab sub = ASCabGetCab(cab, key);
  if (!sub) return false;
  ReadRect(sub, rect);
  return true;
}

bool PutCabRect(const char* key, ASCab cab, const ASFixedRect& rect) {
  return PutList(key, cab, [&](ASCab sub) { WriteRect(sub, rect); });
}

bool GetCabPoint(const char* key, ASCab cab, ASFixedPoint& point) {
  const ASCab sub = ASCabGetCab(cab, key);
  if (!sub) return false;
  point.h = FloatToASFixed(ASCabGetDouble(sub, "h", 0.0));
  point.v = FloatToASFixed(ASCabGetDouble(sub, "v", 0.0));
  return true;
}

bool PutCabPoint(const char* key, ASCab cab, const ASFixedPoint& point) {
  return PutList(key, cab, [&](ASCab sub) {
    ASCabPutDouble(sub, "h", FixedToDouble(point.h));
    ASCabPutDouble(sub, "v", FixedToDouble(point.v));
  });
}

// ---- lists

bool GetCabIntArray(const char* key, ASCab cab, CDWordArray& values) {
  values.RemoveAll();
  const ASCab list = ASCabGetCab(cab, key);
  if (!list) return false;
  const INT_PTR n = GetCabItemCount(list);
  values.SetSize(n);
  for (INT_PTR i = 0; i < n; ++i) {
    const ASText text = ASCabGetText(list, ItemKey(i));
    values.SetAt(i, text ? ParseUnsigned(ASTextToString(text)) : 0);
  }
  return true;
}

bool PutCabIntArray(const char* key, ASCab cab, const CDWordArray& values) {
  return PutList(key, cab, [&](ASCab list) {
    ASCabPutInt(list, kNumItems, static_cast<ASInt32>(values.GetSize()));
    for (INT_PTR i = 0; i < values.GetSize(); ++i) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned int>(values.GetAt(i)));
      PutText(list, ItemKey(i), digits);
    }
  });
}

bool GetCabRectArray(const char* key, ASCab cab, CFixedRectArray& rects) {
  rects.RemoveAll();
  const ASCab list = ASCabGetCab(cab, key);
  if (!list) return false;
  const INT_PTR n = GetCabItemCount(list);
  for (INT_PTR i = 0; i < n; ++i) {
    ASFixedRect rect{};
    if (GetCabRect(ItemKey(i), list, rect)) rects.Add(rect);
  }
  return true;
}

bool PutCabRectArray(const char* key, ASCab cab, const CFixedRectArray& rects) {
  return PutList(key, cab, [&](ASCab list) {
    ASCabPutInt(list, kNumItems, static_cast<ASInt32>(rects.GetSize()));
    for (INT_PTR i = 0; i < rects.GetSize(); ++i) PutCabRect(ItemKey(i), list, rects.GetAt(i));
  });
}

bool GetCabStringArray(const char* key, ASCab cab, CStringArray& values) {
  values.RemoveAll();
  const ASCab list = ASCabGetCab(cab, key);
  if (!list) return false;
  const INT_PTR n = GetCabItemCount(list);
  for (INT_PTR i = 0; i < n; ++i)
    if (const ASText text = ASCabGetText(list, ItemKey(i))) values.Add(CString(ASTextToString(text)));
  return true;
}

bool PutCabStringArray(const char* key, ASCab cab, const CStringArray& values) {
  return PutList(key, cab, [&](ASCab list) {
    ASCabPutInt(list, kNumItems, static_cast<ASInt32>(values.GetSize()));
    for (INT_PTR i = 0; i < values.GetSize(); ++i) PutText(list, ItemKey(i), values.GetAt(i));
  });
}

bool GetCabStringArrayW(const char* key, ASCab cab, CStringWArray& values) {
  values.RemoveAll();
  const ASCab list = ASCabGetCab(cab, key);
  if (!list) return false;
  const INT_PTR n = GetCabItemCount(list);
  for (INT_PTR i = 0; i < n; ++i) values.Add(CabTextW(list, ItemKey(i)));
  return true;
}

bool PutCabStringArrayW(const char* key, ASCab cab, const CStringWArray& values) {
  return PutList(key, cab, [&](ASCab list) {
    ASCabPutInt(list, kNumItems, static_cast<ASInt32>(values.GetSize()));
    for (INT_PTR i = 0; i < values.GetSize(); ++i) PutTextW(list, ItemKey(i), values.GetAt(i));
  });
}

// ---- pair lists

namespace {

// Calls read(keyItem, valueItem) for each pair; the list's presence is the result.
template <class READ>
bool ReadPairs(const char* key, ASCab cab, READ read) {
  const ASCab list = ASCabGetCab(cab, key);
  if (!list) return false;
  const INT_PTR n = GetCabItemCount(list);
  for (INT_PTR i = 0; i < n; i += 2) read(list, ItemKey(i), ItemKey(i + 1));
  return true;
}

}  // namespace

bool GetCabStringMap(const char* key, ASCab cab, CMapStringToString& map) {
  map.RemoveAll();
  return ReadPairs(key, cab, [&](ASCab list, const char* k, const char* v) {
    map.SetAt(CabText(list, k), CabText(list, v));
  });
}

bool PutCabStringMap(const char* key, ASCab cab, const CMapStringToString& map) {
  return PutList(key, cab, [&](ASCab list) {
    ASCabPutInt(list, kNumItems, static_cast<ASInt32>(2 * map.GetCount()));
    INT_PTR item = 0;
    for (POSITION pos = map.GetStartPosition(); pos;) {
      CString k, v;
      map.GetNextAssoc(pos, k, v);
      PutText(list, ItemKey(item++), k);
      PutText(list, ItemKey(item++), v);
    }
  });
}

bool GetCabStringMapW(const char* key, ASCab cab, CMapStringWToStringW& map) {
  map.RemoveAll();
  return ReadPairs(key, cab, [&](ASCab list, const char* k, const char* v) {
    map.SetAt(CabTextW(list, k), CabTextW(list, v));
  });
}

bool PutCabStringMapW(const char* key, ASCab cab, const CMapStringWToStringW& map) {
  return PutList(key, cab, [&](ASCab list) {
    ASCabPutInt(list, kNumItems, static_cast<ASInt32>(2 * map.GetCount()));
    INT_PTR item = 0;
    for (POSITION pos = map.GetStartPosition(); pos;) {
      CStringW k, v;
      map.GetNextAssoc(pos, k, v);
      PutTextW(list, ItemKey(item++), k);
      PutTextW(list, ItemKey(item++), v);
    }
  });
}

bool GetCabStringToDwordMapW(const char* key, ASCab cab, CMapStringWToDWord& map) {
  map.RemoveAll();
  return ReadPairs(key, cab, [&](ASCab list, const char* k, const char* v) {
    map.SetAt(CabTextW(list, k), static_cast<DWORD>(ASCabGetInt(list, v, 0)));
  });
}

bool PutCabStringToDwordMapW(const char* key, ASCab cab, const CMapStringWToDWord& map) {
  return PutList(key, cab, [&](ASCab list) {
    ASCabPutInt(list, kNumItems, static_cast<ASInt32>(2 * map.GetCount()));
    INT_PTR item = 0;
    for (POSITION pos = map.GetStartPosition(); pos;) {
      CStringW k;
      DWORD v = 0;
      map.GetNextAssoc(pos, k, v);
      PutTextW(list, ItemKey(item++), k);
      ASCabPutInt(list, ItemKey(item++), static_cast<ASInt32>(v));
    }
  });
}

bool GetCabKeyedStringArrays(const char* key, ASCab cab, CKeyedStringArrayMap& map) {
  map.DeleteAll();
  return ReadPairs(key, cab, [&](ASCab list, const char* k, const char* v) {
    map.Add(CabText(list, k), CabText(list, v));
  });
}

bool PutCabKeyedStringArrays(const char* key, ASCab cab, const CKeyedStringArrayMap& map) {
  return PutList(key, cab, [&](ASCab list) {
    INT_PTR item = 0;
    for (POSITION pos = map.GetStartPosition(); pos;) {
      CString k;
      CStringArray values;
      map.GetNext(pos, k, values);
      for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        PutText(list, ItemKey(item++), k);
        PutText(list, ItemKey(item++), values.GetAt(i));
      }
    }
    ASCabPutInt(list, kNumItems, static_cast<ASInt32>(item));
  });
}

bool GetCabKeyedStringArraysW(const char* key, ASCab cab, CKeyedStringArrayMapW& map) {
  map.DeleteAll();
  return ReadPairs(key, cab, [&](ASCab list, const char* k, const char* v) {
    map.Add(CabTextW(list, k), CabTextW(list, v));
  });
}

bool PutCabKeyedStringArraysW(const char* key, ASCab cab, const CKeyedStringArrayMapW& map) {
  return PutList(key, cab, [&](ASCab list) {
    INT_PTR item = 0;
    for (POSITION pos = map.GetStartPosition(); pos;) {
      CStringW k;
      CStringWArray values;
      map.GetNext(pos, k, values);
      for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        PutTextW(list, ItemKey(item++), k);
        PutTextW(list, ItemKey(item++), values.GetAt(i));
      }
    }
    ASCabPutInt(list, kNumItems, static_cast<ASInt32>(item));
  });
}

// ---- other values

bool PutCabCosValue(const char* key, ASCab cab, CosObj value) {
  const CosType type = CosObjGetType(value);
  if (type == CosNull) return false;
  ASCab sub = ASCabNew();
  if (!sub) return false;
  if (type == CosInteger)
    ASCabPutInt(sub, "I", CosIntegerValue(value));
  else if (type == CosFixed)
    ASCabPutDouble(sub, "F", FixedToDouble(CosFixedValue(value)));
  else if (type == CosBoolean)
    ASCabPutBool(sub, "B", CosBooleanValue(value));
  ASCabPutCab(cab, key, sub);
  return true;
}

ASCab GetCabAtPath(ASCab root, const char* path, bool create) {
  CStringArray parts;
  SplitString(CString(path), CString("/"), parts);
  ASCab cur = root;
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    const char* part = parts.GetAt(i);
    const bool known = ASCabKnown(cur, part) != 0;
    const ASCabValueType type = known ? ASCabGetType(cur, part) : kASValueUncertain;
    if (known && type == kASValueCabinet) {
      cur = ASCabGetCab(cur, part);
      continue;
    }
    if (!create) return nullptr;
    if (known && type != kASValueNull) return nullptr;
    ASCab level = ASCabNew();
    if (!level) return nullptr;
    ASCabPutCab(cur, part, level);
    cur = level;
  }
  return cur;
}

bool PutCabAtPath(ASCab root, const char* path, ASCab source, bool create) {
  if (!source) return false;
  const ASCab target = GetCabAtPath(root, path, create);
  if (!target) return false;
  ASCabMunge(target, source, kASCabReplace);
  return true;
}
