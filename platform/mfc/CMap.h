// The class library's hash map. Iteration (GetStartPosition, GetNextAssoc) follows the hash buckets, so its
// order is unspecified; the position returned already names the next entry, so the entry just returned may
// be removed during an iteration. The table starts with 17 buckets (InitHashTable changes that while the
// map is empty) and, unlike the class library's, grows when it fills so that large maps stay fast.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/mfc/CException.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CStringT.h"
#include "platform/mfc/CollectionHelpers.h"

// Chains separately allocated entries in buckets chosen by hash modulo table size. Each entry
// keeps its full hash, which lets Find and RemoveKey pass over entries with other hashes without
// comparing keys, and lets Grow and Following work without hashing again. New entries, those from
// SetAt and CopyFrom included, come in through operator[], which calls Insert only after Find has
// failed, so a key is held once. The table is allocated by the first insertion or by
// InitHashTable, and a null table reads as an empty map.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  class CPair {
   public:
    // Constant, because a changed key would no longer fit its bucket and stored hash.
    const KEY key;
    VALUE value;

   protected:
    explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
  };

 private:
  class CAssoc : public CPair {
   public:
    CAssoc(ARG_KEY keyval, UINT hash) : CPair(keyval), nHashValue(hash) {}
    CAssoc* pNext = nullptr;
    UINT nHashValue;
  };

 public:
  explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
  // Starting with the source's bucket count spares the copy from growing while it is filled.
  CMap(const CMap& other) : CObject(), m_nHashTableSize(other.m_nHashTableSize) { CopyFrom(other); }
  CMap& operator=(const CMap& other) {
    if (&other != this) {
      // The bucket count of this map is kept, and grows if the source's entries need it.
      RemoveAll();
      CopyFrom(other);
    }
    return *this;
  }
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0 ? TRUE : FALSE; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    const CAssoc* assoc = Find(key, HashKey<ARG_KEY>(key));
    if (!assoc) return FALSE;
    rValue = assoc->value;
    return TRUE;
  }
  const CPair* PLookup(ARG_KEY key) const { return Find(key, HashKey<ARG_KEY>(key)); }
  CPair* PLookup(ARG_KEY key) { return Find(key, HashKey<ARG_KEY>(key)); }

  // The value of the key, added (value-initialised) when the key is new.
  VALUE& operator[](ARG_KEY key) {
    const UINT hash = HashKey<ARG_KEY>(key);
    if (CAssoc* assoc = Find(key, hash)) return assoc->value;
    return Insert(key, hash)->value;
  }
  // Growth relinks entries without moving them in memory, so newValue may refer to a value already
  // in this map.
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

  BOOL RemoveKey(ARG_KEY key) {
    if (!m_pHashTable) return FALSE;
    const UINT hash = HashKey<ARG_KEY>(key);
    // link is the address of the pointer that leads to the entry, either the bucket or the
    // previous entry's pNext, so removing the first entry needs no special case.
    CAssoc** link = &m_pHashTable[hash % m_nHashTableSize];
    for (CAssoc* assoc = *link; assoc; link = &assoc->pNext, assoc = assoc->pNext) {
      if (assoc->nHashValue == hash && CompareElements<KEY, std::remove_reference_t<ARG_KEY>>(&assoc->key, &key)) {
        *link = assoc->pNext;
        delete assoc;
        --m_nCount;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    if (m_pHashTable) {
      for (UINT b = 0; b < m_nHashTableSize; ++b) {
        CAssoc* assoc = m_pHashTable[b];
        while (assoc) {
          CAssoc* next = assoc->pNext;
          delete assoc;
          assoc = next;
        }
      }
      delete[] m_pHashTable;
      // The bucket count stays, so the next insertion allocates a table of the same size.
      m_pHashTable = nullptr;
    }
    m_nCount = 0;
  }

  // The marker stands for the first entry, which Current looks up on the first GetNextAssoc. An
  // empty map gives null, so a loop on the position does not start.
  POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
  // Adding keys during an iteration may trigger Grow, which changes the order, so entries could
  // then be skipped or repeated.
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    const CAssoc* assoc = Current(rNextPosition);
    rKey = assoc->key;
    rValue = assoc->value;
    rNextPosition = reinterpret_cast<POSITION>(const_cast<CAssoc*>(Following(assoc)));
  }
  const CPair* PGetFirstAssoc() const { return First(); }
  CPair* PGetFirstAssoc() { return const_cast<CAssoc*>(First()); }
  const CPair* PGetNextAssoc(const CPair* pAssoc) const {
    return pAssoc ? Following(static_cast<const CAssoc*>(pAssoc)) : nullptr;
  }
  CPair* PGetNextAssoc(const CPair* pAssoc) {
    return pAssoc ? const_cast<CAssoc*>(Following(static_cast<const CAssoc*>(pAssoc))) : nullptr;
  }

  // Sets the number of buckets; ignored unless the map is empty.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
    // Zero is refused because hashes are taken modulo this size.
    if (m_nCount != 0 || hashSize == 0) return;
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    m_nHashTableSize = hashSize;
    if (bAllocNow) m_pHashTable = new CAssoc*[hashSize]();
  }

 private:
  CAssoc* Find(ARG_KEY key, UINT hash) const {
    if (!m_pHashTable) return nullptr;
    for (CAssoc* assoc = m_pHashTable[hash % m_nHashTableSize]; assoc; assoc = assoc->pNext)
      if (assoc->nHashValue == hash && CompareElements<KEY, std::remove_reference_t<ARG_KEY>>(&assoc->key, &key))
        return assoc;
    return nullptr;
  }
  // Does not look for duplicates: the caller must know that the key is absent.
  CAssoc* Insert(ARG_KEY key, UINT hash) {
    if (!m_pHashTable) m_pHashTable = new CAssoc*[m_nHashTableSize]();
    // Growth comes before the bucket is picked, since it frees the old table and changes the
    // modulus. With 17 buckets the 35th insertion finds 34 entries and first enlarges the table to
    // 69.
    if (static_cast<UINT>(m_nCount) >= m_nHashTableSize * 2) Grow();
    CAssoc* assoc = new CAssoc(key, hash);
    CAssoc*& bucket = m_pHashTable[hash % m_nHashTableSize];
    assoc->pNext = bucket;
    bucket = assoc;
    ++m_nCount;
    return assoc;
  }
  void Grow() {
    const UINT newSize = m_nHashTableSize * 4 + 1;
    // Allocated before anything changes, so a failure here leaves the map intact. Entries are then
    // relinked, not copied: a hash of 40 moves from bucket 6 (40 % 17) to bucket 40 (40 % 69).
    CAssoc** table = new CAssoc*[newSize]();
    for (UINT b = 0; b < m_nHashTableSize; ++b) {
      CAssoc* assoc = m_pHashTable[b];
      while (assoc) {
        CAssoc* next = assoc->pNext;
        CAssoc*& bucket = table[assoc->nHashValue % newSize];
        assoc->pNext = bucket;
        bucket = assoc;
        assoc = next;
      }
    }
    delete[] m_pHashTable;
    m_pHashTable = table;
    m_nHashTableSize = newSize;
  }
  const CAssoc* First() const {
    if (!m_pHashTable) return nullptr;
    for (UINT b = 0; b < m_nHashTableSize; ++b)
      if (m_pHashTable[b]) return m_pHashTable[b];
    return nullptr;
  }
  const CAssoc* Following(const CAssoc* assoc) const {
    if (assoc->pNext) return assoc->pNext;
    // The chain has ended, so the scan goes on after the entry's own bucket: with 17 buckets a
    // hash of 40 sits in bucket 6, and the search starts at 7.
    for (UINT b = assoc->nHashValue % m_nHashTableSize + 1; b < m_nHashTableSize; ++b)
      if (m_pHashTable[b]) return m_pHashTable[b];
    return nullptr;
  }
  const CAssoc* Current(POSITION pos) const {
    if (!pos) AfxThrowInvalidArgException();
    const CAssoc* assoc = pos == BEFORE_START_POSITION ? First() : reinterpret_cast<const CAssoc*>(pos);
    // Reached with the start marker when the map has been emptied since GetStartPosition.
    if (!assoc) AfxThrowInvalidArgException();
    return assoc;
  }
  void CopyFrom(const CMap& other) {
    for (const CAssoc* a = other.First(); a; a = other.Following(a)) SetAt(a->key, a->value);
  }

  CAssoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  INT_PTR m_nCount = 0;
};

class CMapStringToString : public CMap<CStringA, LPCSTR, CStringA, LPCSTR> {
 public:
  using CMap::CMap;
};
class CMapStringWToStringW : public CMap<CStringW, LPCWSTR, CStringW, LPCWSTR> {
 public:
  using CMap::CMap;
};
// The values are bare pointers, so removing an entry does not delete the object behind it.
class CMapStringToPtr : public CMap<CStringA, LPCSTR, void*, void*> {
 public:
  using CMap::CMap;
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
 public:
  using CMap::CMap;
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
 public:
  using CMap::CMap;
};
