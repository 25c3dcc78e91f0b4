#include "document/TextSimilarity.h"

#include <cmath>

#include "foundation/MD5Hashing.h"
#include "foundation/TextFile.h"
#include "platform/win/Windows.h"

namespace {

const UINT kCountBuckets = 2048;

double Ratio(double numerator, double denominator) { return denominator == 0.0 ? 0.0 : numerator / denominator; }

}  // namespace

void CSimilarityResult::Clear() {
  Similarity = 0.0;
  Shared = 0;
  Difference = 0;
  Union = 0;
  Missing.RemoveAll();
  Extra.RemoveAll();
}

CTextSimilarity::CTextSimilarity(int measure) : m_measure(measure) {}

bool CTextSimilarity::AddText(const CStringW& text) {
  m_text = text;
  if (m_measure == ChecksumEquality) return AddChecksum(text);
  if (m_tokenizer == TokenizeWords) return AddWords(text);
  if (m_tokenizer == TokenizeNGrams) return AddCharacterNGrams(text, m_ngramLength);
  return false;
}

bool CTextSimilarity::AddChecksum(const CStringW& text) {
  m_squaredNorm = 1.0;
  m_size = 1;
  GetMD5HashW(text, m_checksum);
  return true;
}

bool CTextSimilarity::AddWords(const CStringW& text) {
  Clear();
  const int length = text.GetLength();
  for (int i = 0; i < length;) {
    while (i < length && iswspace(text[i])) ++i;
    const int start = i;
    while (i < length && !iswspace(text[i])) ++i;
    if (i > start) AddToken(text.GetString() + start, i - start);
  }
  m_size = GetSize();
  m_squaredNorm = SquaredNorm();
  return true;
}

bool CTextSimilarity::AddCharacterNGrams(const CStringW& text, int length) {
  Clear();
  if (length >= 1)
    for (int i = 0; i + length <= text.GetLength(); ++i) AddToken(text.GetString() + i, length);
  m_size = GetSize();
  m_squaredNorm = SquaredNorm();
  return true;
}

bool CTextSimilarity::AddToken(LPCWSTR characters, int count) {
  if (m_kind == KindBits)
    m_bits.SetWordN(characters, count);
  else if (m_kind == KindCounts)
    ++m_counts[CStringW(characters, count)];
  return true;
}

void CTextSimilarity::Clear() {
  m_size = 0;
  m_bits.ClearAll();
  m_counts.RemoveAll();
  m_counts.InitHashTable(kCountBuckets);
  m_checksum.Empty();
}

int CTextSimilarity::GetSize() const {
  if (m_kind == KindBits) return static_cast<int>(m_bits.CountSetBits());
  if (m_kind == KindCounts) return static_cast<int>(m_counts.GetCount());
  return 0;
}

double CTextSimilarity::SumOfSquaredCounts() const {
  double sum = 0.0;
  for (const auto* pair = m_counts.PGetFirstAssoc(); pair; pair = m_counts.PGetNextAssoc(pair))
    sum += static_cast<double>(pair->value) * pair->value;
  return sum;
}

double CTextSimilarity::SquaredNorm() const {
  if (m_kind == KindBits) return m_size;
  if (m_kind == KindCounts) return SumOfSquaredCounts();
  return 0.0;
}

bool CTextSimilarity::ContainsToken(LPCWSTR characters, int count, int& tokenCount) const {
  tokenCount = 0;
  if (m_kind == KindBits) {
    if (!m_bits.TestWordN(characters, count)) return false;
    tokenCount = 1;
    return true;
  }
  if (m_kind == KindCounts) return m_counts.Lookup(CStringW(characters, count), tokenCount) != FALSE;
  return false;
}

bool CTextSimilarity::Compare(const CTextSimilarity& a, const CTextSimilarity& b, int maxSizeDifference, int maxMisses,
                              CSimilarityResult& result) {
  result.Clear();
  result.CollectDetails = true;
  result.Measure = a.m_measure;
  result.Tokenizer = a.m_tokenizer;
  result.Kind = a.m_kind;
  if (a.m_kind != b.m_kind || a.m_tokenizer != b.m_tokenizer) return false;
  if (std::abs(a.m_size - b.m_size) > maxSizeDifference) return true;
  const int measure = a.m_measure;
  if (measure == ChecksumEquality) {
    if (a.m_checksum != b.m_checksum) return false;
    result.Similarity = 1.0;
    return true;
  }

  if (a.m_kind == KindBits) {
    if (measure != SharedOverUnion && measure != Cosine) return false;
    result.Shared = a.m_bits.CountCommonSetBits(b.m_bits);
    result.Union = a.m_size;
    result.Similarity = Ratio(result.Shared, static_cast<double>(a.m_size) + b.m_size - result.Shared);
    return true;
  }

  int shared = 0;
  int misses = 0;
  int walked = 0;
  double dot = 0.0;
  for (const auto* pair = a.m_counts.PGetFirstAssoc(); pair; pair = a.m_counts.PGetNextAssoc(pair)) {
    ++walked;
    int other = 0;
    if (b.m_counts.Lookup(pair->key, other)) {
      ++shared;
      if (measure == Cosine) dot += static_cast<double>(pair->value) * other;
      if (measure == CosineOfSmallerCounts) {
        const double smaller = pair->value < other ? pair->value : other;
        dot += smaller * smaller;
      }
      continue;
    }
    ++misses;
    result.Missing.Add(pair->key);
    if (misses > maxMisses) {
      if (measure == Cosine || measure == CosineOfSmallerCounts) {
        result.Shared = shared;
        result.Difference = misses;
        result.Union = walked;
      }
      return true;
    }
  }
  CollectMissing(b, a, result.Extra);
  const int sizeA = static_cast<int>(a.m_counts.GetCount());
  const int sizeB = static_cast<int>(b.m_counts.GetCount());
  result.Shared = shared;
  result.Difference = sizeA + sizeB - 2 * shared;
  result.Union = sizeA + sizeB - shared;
  if (measure == SharedOverUnion) {
    result.Similarity = Ratio(shared, result.Union);
    return true;
  }
  if (measure == Cosine || measure == CosineOfSmallerCounts) {
    const double norms = std::sqrt(a.m_squaredNorm) * std::sqrt(b.m_squaredNorm);
    result.Similarity = norms > 0.00001 ? dot / norms : 0.0;
    return true;
  }
  return false;
}

void CTextSimilarity::CollectMissing(const CTextSimilarity& object, const CTextSimilarity& other, CStringWArray& list) {
  for (const auto* pair = object.m_counts.PGetFirstAssoc(); pair; pair = object.m_counts.PGetNextAssoc(pair))
    if (!other.m_counts.PLookup(pair->key)) list.Add(pair->key);
}

void CTextSimilarity::FormatReport(const CSimilarityResult& result, CStringW& text) {
  text.Empty();
  if (result.Missing.IsEmpty() && result.Extra.IsEmpty()) return;
  for (INT_PTR i = 0; i < result.Missing.GetSize(); ++i) text += u"|" + result.Missing[i];
  text += u"|   ";
  for (INT_PTR i = 0; i < result.Extra.GetSize(); ++i) text += u"|" + result.Extra[i];
}

void CTextSimilarity::SaveText(const CStringW& path) const {
  CTextFileWrite file(path, TEXTFILE_UTF8, false);
  if (file.IsOpen()) file.WriteW(m_text.GetString(), m_text.GetLength());
}

bool CTextSimilarity::SelfTest() {
  CXBitArray bits;
  bits.SetWord(u"Word1");
  bits.SetWord(u"Word2");
  bits.TestWord(u"Word1");
  bits.TestWord(u"Word2");
  HashWord(u"Word1");
  HashWord(u"Word2");
  HashWord(u"Word3");
  HashWord(u"Word2 Word3");
  CTextSimilarity counts(CosineOfSmallerCounts);
  counts.AddText(u"Word1");
  return false;
}
