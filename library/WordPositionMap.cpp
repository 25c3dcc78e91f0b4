#include "library/WordPositionMap.h"

#include "library/StopWords.h"

namespace {

const UINT kDefaultBuckets = 20480;
const INT_PTR kListBlock = 10;

}  // namespace

CWordPositionMap::CWordPositionMap(UINT buckets) { m_words.InitHashTable(buckets); }

CWordPositionMap::CWordPositionMap() { m_words.InitHashTable(kDefaultBuckets, FALSE); }

CWordPositionMap::~CWordPositionMap() { RemoveAll(); }

bool CWordPositionMap::AddWord(const CStringW& word, DWORD value) {
  CStringW trimmed = word;
  trimmed.Trim();
  EnsureStopWords();
  if (trimmed.IsEmpty() || IsStopWord(trimmed)) return false;
  CDWordArray*& list = m_words[trimmed];
  if (!list) {
    list = new CDWordArray;
    list->SetSize(0, kListBlock);
  }
  list->Add(value);
  m_totalLength += static_cast<ULONGLONG>(trimmed.GetLength());
  return true;
}

bool CWordPositionMap::Lookup(const CStringW& word, const CDWordArray*& list) const {
  CDWordArray* found = nullptr;
  if (!m_words.Lookup(word, found)) return false;
  list = found;
  return true;
}

bool CWordPositionMap::Contains(const CStringW& word) const { return m_words.PLookup(word) != nullptr; }

void CWordPositionMap::RemoveAll() {
  for (auto* pair = m_words.PGetFirstAssoc(); pair; pair = m_words.PGetNextAssoc(pair)) delete pair->value;
  m_words.RemoveAll();
  m_totalLength = 0;
}
