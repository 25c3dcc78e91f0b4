// One text in a comparable form (hashed token bits, token counts, or a checksum of the whole text) and the
// comparison of two such objects by one of four measures, with the tokens one text has and the other lacks.
#pragma once

#include "document/XBitArray.h"
#include "platform/mfc/Mfc.h"

class CSimilarityResult {
 public:
  void Clear();

  double Similarity = 0.0;
  int Shared = 0;
  int Difference = 0;
  int Union = 0;
  int Measure = 0;
  int Tokenizer = 0;
  int Kind = 0;
  bool CollectDetails = false;
  CStringWArray Missing;  // tokens of the first object that the second lacks
  CStringWArray Extra;    // tokens of the second object that the first lacks
};

class CTextSimilarity {
 public:
  enum Kind { KindBits = 1, KindCounts = 2 };
  enum Tokenizer { TokenizeWords = 1, TokenizeNGrams = 2 };
  enum Measure { SharedOverUnion = 1, Cosine = 2, ChecksumEquality = 3, CosineOfSmallerCounts = 4 };

  explicit CTextSimilarity(int measure);
  ~CTextSimilarity() = default;
  CTextSimilarity(const CTextSimilarity&) = delete;
  CTextSimilarity& operator=(const CTextSimilarity&) = delete;

  // Kind, tokenizer and n-gram length are set before AddText.
  void SetKind(int kind) { m_kind = kind; }
  void SetTokenizer(int tokenizer) { m_tokenizer = tokenizer; }
  void SetNGramLength(int length) { m_ngramLength = length; }
  int GetKind() const { return m_kind; }
  int GetTokenizer() const { return m_tokenizer; }
  int GetMeasure() const { return m_measure; }
  const CStringW& GetText() const { return m_text; }

  bool AddText(const CStringW& text);
  bool AddChecksum(const CStringW& text);
  bool AddWords(const CStringW& text);
  bool AddCharacterNGrams(const CStringW& text, int length);
  bool AddToken(LPCWSTR characters, int count);
  void Clear();
  int GetSize() const;
  double SquaredNorm() const;
  double SumOfSquaredCounts() const;
  bool ContainsToken(LPCWSTR characters, int count, int& tokenCount) const;

  // False for objects of different kinds or tokenizers and for different checksums; a size difference
  // beyond `maxSizeDifference` is true with similarity 0.0; more than `maxMisses` tokens of the first
  // missing in the second stop the walk.
  static bool Compare(const CTextSimilarity& first, const CTextSimilarity& second, int maxSizeDifference, int maxMisses,
                      CSimilarityResult& result);
  // Appends every token of the object's counts that the other's counts lack.
  static void CollectMissing(const CTextSimilarity& object, const CTextSimilarity& other, CStringWArray& list);
  // "|missing|missing|   |extra": empty when both lists are.
  static void FormatReport(const CSimilarityResult& result, CStringW& text);

  void SaveText(const CStringW& path) const;
  // Exercises the hashing and counting paths; reports false.
  static bool SelfTest();

 private:
  int m_kind = KindCounts;
  int m_tokenizer = TokenizeWords;
  int m_measure;
  CStringW m_text;
  CXBitArray m_bits;
  CMap<CStringW, LPCWSTR, int, int> m_counts;
  CStringW m_checksum;
  int m_size = 0;
  int m_ngramLength = 0;
  double m_squaredNorm = 0.0;
};
