#include "foundation/KeyedArrayMaps.h"

namespace {

// The shared shape of the four maps: MAP maps a key to an owned ARRAY*.
template <class MAP, class ARG_KEY, class ARRAY, class VALUE>
bool AddValue(MAP& map, ARG_KEY key, const VALUE& value) {
  ARRAY* values = nullptr;
  if (map.Lookup(key, values) && values) {
    values->Add(value);
    return true;
  }
  ARRAY one;
  one.Add(value);
  ARRAY* copy = new ARRAY;
  copy->Copy(one);
  map.SetAt(key, copy);
  return true;
}

template <class MAP, class ARG_KEY, class ARRAY>
ARRAY* LookupArray(const MAP& map, ARG_KEY key) {
  ARRAY* values = nullptr;
  return map.Lookup(key, values) ? values : nullptr;
}

template <class MAP, class ARG_KEY, class ARRAY>
bool SetArray(MAP& map, ARG_KEY key, const ARRAY& values) {
  ARRAY* old = nullptr;
  if (map.Lookup(key, old)) {
    delete old;
    map.RemoveKey(key);
  }
  ARRAY* copy = new ARRAY;
  copy->Copy(values);
  map.SetAt(key, copy);
  return true;
}

template <class MAP, class ARG_KEY, class ARRAY>
void RemoveArray(MAP& map, ARG_KEY key) {
  ARRAY* old = nullptr;
  if (map.Lookup(key, old)) {
    delete old;
    map.RemoveKey(key);
  }
}

template <class MAP, class KEY, class ARRAY>
void DeleteArrays(MAP& map) {
  POSITION pos = map.GetStartPosition();
  while (pos) {
    KEY key;
    ARRAY* values = nullptr;
    map.GetNextAssoc(pos, key, values);
    delete values;
  }
  map.RemoveAll();
}

template <class MAP, class KEY, class ARRAY>
void NextEntry(const MAP& map, POSITION& pos, KEY& key, ARRAY& values) {
  values.RemoveAll();
  ARRAY* stored = nullptr;
  map.GetNextAssoc(pos, key, stored);
  if (stored) values.Append(*stored);
}

}  // namespace

// CKeyedDWordArrayMap

bool CKeyedDWordArrayMap::Add(ULONGLONG key, DWORD value) { return AddValue<decltype(m_map), ULONGLONG, CDWordArray>(m_map, key, value); }
CDWordArray* CKeyedDWordArrayMap::Lookup(ULONGLONG key) const {
  return LookupArray<decltype(m_map), ULONGLONG, CDWordArray>(m_map, key);
}
bool CKeyedDWordArrayMap::Get(ULONGLONG key, CDWordArray& values, bool clear) const {
  if (clear) values.RemoveAll();
  if (const CDWordArray* stored = Lookup(key)) values.Append(*stored);
  return values.GetSize() > 0;
}
void CKeyedDWordArrayMap::GetNext(POSITION& pos, ULONGLONG& key, CDWordArray& values) const {
  NextEntry(m_map, pos, key, values);
}
bool CKeyedDWordArrayMap::Set(ULONGLONG key, const CDWordArray& values) { return SetArray(m_map, key, values); }
void CKeyedDWordArrayMap::Remove(ULONGLONG key) { RemoveArray<decltype(m_map), ULONGLONG, CDWordArray>(m_map, key); }
void CKeyedDWordArrayMap::DeleteAll() { DeleteArrays<decltype(m_map), ULONGLONG, CDWordArray>(m_map); }
bool CKeyedDWordArrayMap::CollectValues(ULONGLONG key, CMap<DWORD, DWORD, DWORD, DWORD>& values, bool clear) const {
  if (clear) values.RemoveAll();
  if (const CDWordArray* stored = Lookup(key))
    for (INT_PTR i = 0; i < stored->GetSize(); ++i) values.SetAt(stored->GetAt(i), 0);
  return true;
}

// CKeyedStringArrayMap: the underlying map holds untyped pointers.

bool CKeyedStringArrayMap::Add(const CString& key, const CString& value) {
  if (CStringArray* values = Lookup(key)) {
    values->Add(value);
    return true;
  }
  CStringArray one;
  one.Add(value);
  return Set(key, one);
}
CStringArray* CKeyedStringArrayMap::Lookup(const CString& key) const {
  void* values = nullptr;
  return m_map.Lookup(key, values) ? static_cast<CStringArray*>(values) : nullptr;
}
bool CKeyedStringArrayMap::Get(const CString& key, CStringArray& values) const {
  values.RemoveAll();
  if (const CStringArray* stored = Lookup(key)) values.Append(*stored);
  return values.GetSize() > 0;
}
void CKeyedStringArrayMap::GetNext(POSITION& pos, CString& key, CStringArray& values) const {
  values.RemoveAll();
  void* stored = nullptr;
  m_map.GetNextAssoc(pos, key, stored);
  if (stored) values.Append(*static_cast<CStringArray*>(stored));
}
bool CKeyedStringArrayMap::Set(const CString& key, const CStringArray& values) {
  Remove(key);
  CStringArray* copy = new CStringArray;
  copy->Copy(values);
  m_map.SetAt(key, copy);
  return true;
}
void CKeyedStringArrayMap::Remove(const CString& key) {
  void* old = nullptr;
  if (m_map.Lookup(key, old)) {
    delete static_cast<CStringArray*>(old);
    m_map.RemoveKey(key);
  }
}
void CKeyedStringArrayMap::DeleteAll() {
  POSITION pos = m_map.GetStartPosition();
  while (pos) {
    CString key;
    void* values = nullptr;
    m_map.GetNextAssoc(pos, key, values);
    delete static_cast<CStringArray*>(values);
  }
  m_map.RemoveAll();
}

// CKeyedStringArrayMapW

bool CKeyedStringArrayMapW::Add(const CStringW& key, const CStringW& value) {
  return AddValue<decltype(m_map), LPCWSTR, CStringWArray>(m_map, key, value);
}
CStringWArray* CKeyedStringArrayMapW::Lookup(const CStringW& key) const {
  return LookupArray<decltype(m_map), LPCWSTR, CStringWArray>(m_map, key);
}
bool CKeyedStringArrayMapW::Get(const CStringW& key, CStringWArray& values) const {
  values.RemoveAll();
  if (const CStringWArray* stored = Lookup(key)) values.Append(*stored);
  return values.GetSize() > 0;
}
void CKeyedStringArrayMapW::GetNext(POSITION& pos, CStringW& key, CStringWArray& values) const {
  NextEntry(m_map, pos, key, values);
}
bool CKeyedStringArrayMapW::Set(const CStringW& key, const CStringWArray& values) {
  return SetArray<decltype(m_map), LPCWSTR, CStringWArray>(m_map, key, values);
}
void CKeyedStringArrayMapW::Remove(const CStringW& key) {
  RemoveArray<decltype(m_map), LPCWSTR, CStringWArray>(m_map, key);
}
void CKeyedStringArrayMapW::DeleteAll() { DeleteArrays<decltype(m_map), CStringW, CStringWArray>(m_map); }

// CKeyedArrayMapW

bool CKeyedArrayMapW::Add(const CStringW& key, DWORD value) {
  return AddValue<decltype(m_map), LPCWSTR, CDWordArray>(m_map, key, value);
}
CDWordArray* CKeyedArrayMapW::Lookup(const CStringW& key) const {
  return LookupArray<decltype(m_map), LPCWSTR, CDWordArray>(m_map, key);
}
bool CKeyedArrayMapW::Get(const CStringW& key, CDWordArray& values) const {
  values.RemoveAll();
  if (const CDWordArray* stored = Lookup(key)) values.Append(*stored);
  return values.GetSize() > 0;
}
void CKeyedArrayMapW::GetNext(POSITION& pos, CStringW& key, CDWordArray& values) const {
  NextEntry(m_map, pos, key, values);
}
bool CKeyedArrayMapW::Set(const CStringW& key, const CDWordArray& values) {
  return SetArray<decltype(m_map), LPCWSTR, CDWordArray>(m_map, key, values);
}
void CKeyedArrayMapW::Remove(const CStringW& key) { RemoveArray<decltype(m_map), LPCWSTR, CDWordArray>(m_map, key); }
void CKeyedArrayMapW::DeleteAll() { DeleteArrays<decltype(m_map), CStringW, CDWordArray>(m_map); }

void CopyStringMapW(CMapStringWToStringW& target, const CMapStringWToStringW& source) {
  if (&target == &source) return;
  target.RemoveAll();
  POSITION pos = source.GetStartPosition();
  while (pos) {
    CStringW key, value;
    source.GetNextAssoc(pos, key, value);
    target.SetAt(key, value);
  }
}
