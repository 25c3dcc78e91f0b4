// Maps that keep, under each key, an array of values owned by the map: several values per key, added one
// at a time. An array is never shared; removing a key or clearing the map deletes its array.
#pragma once

#include "platform/mfc/Mfc.h"

class CKeyedDWordArrayMap {
 public:
  CKeyedDWordArrayMap() : m_map(10) {}
  ~CKeyedDWordArrayMap() { DeleteAll(); }
  CKeyedDWordArrayMap(const CKeyedDWordArrayMap&) = delete;
  CKeyedDWordArrayMap& operator=(const CKeyedDWordArrayMap&) = delete;

  bool Add(ULONGLONG key, DWORD value);
  CDWordArray* Lookup(ULONGLONG key) const;
  // The out array is emptied first only when `clear` is set.
  bool Get(ULONGLONG key, CDWordArray& values, bool clear) const;
  void GetNext(POSITION& pos, ULONGLONG& key, CDWordArray& values) const;
  POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
  INT_PTR GetCount() const { return m_map.GetCount(); }
  bool Set(ULONGLONG key, const CDWordArray& values);
  void Remove(ULONGLONG key);
  void DeleteAll();
  // The key's values as the keys of `values` (each with 0): the set of its values.
  bool CollectValues(ULONGLONG key, CMap<DWORD, DWORD, DWORD, DWORD>& values, bool clear) const;

 private:
  CMap<ULONGLONG, ULONGLONG, CDWordArray*, CDWordArray*> m_map;
};

class CKeyedStringArrayMap {
 public:
  CKeyedStringArrayMap() : m_map(10) {}
  ~CKeyedStringArrayMap() { DeleteAll(); }
  CKeyedStringArrayMap(const CKeyedStringArrayMap&) = delete;
  CKeyedStringArrayMap& operator=(const CKeyedStringArrayMap&) = delete;

  bool Add(const CString& key, const CString& value);
  CStringArray* Lookup(const CString& key) const;
  bool Get(const CString& key, CStringArray& values) const;
  void GetNext(POSITION& pos, CString& key, CStringArray& values) const;
  POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
  INT_PTR GetCount() const { return m_map.GetCount(); }
  bool Set(const CString& key, const CStringArray& values);
  void Remove(const CString& key);
  void DeleteAll();

 private:
  CMapStringToPtr m_map;
};

class CKeyedStringArrayMapW {
 public:
  CKeyedStringArrayMapW() = default;
  ~CKeyedStringArrayMapW() { DeleteAll(); }
  CKeyedStringArrayMapW(const CKeyedStringArrayMapW&) = delete;
  CKeyedStringArrayMapW& operator=(const CKeyedStringArrayMapW&) = delete;

  bool Add(const CStringW& key, const CStringW& value);
  CStringWArray* Lookup(const CStringW& key) const;
  bool Get(const CStringW& key, CStringWArray& values) const;
  void GetNext(POSITION& pos, CStringW& key, CStringWArray& values) const;
  POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
  INT_PTR GetCount() const { return m_map.GetCount(); }
  bool Set(const CStringW& key, const CStringWArray& values);
  void Remove(const CStringW& key);
  void DeleteAll();

 private:
  CMap<CStringW, LPCWSTR, CStringWArray*, CStringWArray*> m_map;
};

class CKeyedArrayMapW {
 public:
  CKeyedArrayMapW() = default;
  ~CKeyedArrayMapW() { DeleteAll(); }
  CKeyedArrayMapW(const CKeyedArrayMapW&) = delete;
  CKeyedArrayMapW& operator=(const CKeyedArrayMapW&) = delete;

  bool Add(const CStringW& key, DWORD value);
  CDWordArray* Lookup(const CStringW& key) const;
  bool Get(const CStringW& key, CDWordArray& values) const;
  void GetNext(POSITION& pos, CStringW& key, CDWordArray& values) const;
  POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
  INT_PTR GetCount() const { return m_map.GetCount(); }
  bool Set(const CStringW& key, const CDWordArray& values);
  void Remove(const CStringW& key);
  void DeleteAll();

 private:
  CMap<CStringW, LPCWSTR, CDWordArray*, CDWordArray*> m_map;
};

// Empties the target, then copies every entry of the source.
void CopyStringMapW(CMapStringWToStringW& target, const CMapStringWToStringW& source);
