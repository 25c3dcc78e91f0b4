// A table from words to lists of 32-bit values (such as positions) that refuses stop words.
#pragma once

#include "platform/mfc/Mfc.h"

class CWordPositionMap {
 public:
  // The table is made at once with the given bucket count; the default one makes 20,480 on first use.
  explicit CWordPositionMap(UINT buckets);
  CWordPositionMap();
  ~CWordPositionMap();
  CWordPositionMap(const CWordPositionMap&) = delete;
  CWordPositionMap& operator=(const CWordPositionMap&) = delete;

  // The word trimmed of white space; false for an empty word or a stop word.
  bool AddWord(const CStringW& word, DWORD value);
  // The word's list (owned by the map) or false.
  bool Lookup(const CStringW& word, const CDWordArray*& list) const;
  bool Contains(const CStringW& word) const;
  void RemoveAll();
  // Characters of all words added.
  ULONGLONG GetTotalLength() const { return m_totalLength; }

 private:
  CMap<CStringW, LPCWSTR, CDWordArray*, CDWordArray*> m_words;
  ULONGLONG m_totalLength = 0;
};
