/*
 * Checks the measures that compare two texts by their tokens, along with the stop word list and
 * the map from words to values. Each side is given a measure, and where needed a tokenizer or
 * kind, before its text is added; Compare then fills a result that FormatReport can turn into one
 * line. Compare's two numbers limit how far the sizes may differ and how many misses are accepted.
 */
#include "document/TextSimilarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TempTree.h"
#include "library/StopWords.h"
#include "library/WordPositionMap.h"
#include "platform/win/Windows.h"

namespace {

std::string Utf8(const CStringW& text) { return QvUtf16ToUtf8(std::u16string(text.GetString(), text.GetLength())); }

TEST(TextSimilarity, SharedOverUnionOfWordCounts) {
  CTextSimilarity a(CTextSimilarity::SharedOverUnion);
  CTextSimilarity b(CTextSimilarity::SharedOverUnion);
  a.AddText(u"Word1 Word2");
  b.AddText(u"Word2\tWord3\n");
  CSimilarityResult r;
  // One word of three is shared, so 1 / 3, and the two unshared words make up Difference. Missing
  // lists what only the first side has, Extra what only the second has.
  ASSERT_TRUE(CTextSimilarity::Compare(a, b, 10, 1, r));
  EXPECT_EQ(r.Shared, 1);
  EXPECT_EQ(r.Union, 3);
  EXPECT_EQ(r.Difference, 2);
  EXPECT_DOUBLE_EQ(r.Similarity, 1.0 / 3.0);
  EXPECT_TRUE(r.CollectDetails);
  ASSERT_EQ(r.Missing.GetSize(), 1);
  EXPECT_EQ(Utf8(r.Missing[0]), "Word1");
  ASSERT_EQ(r.Extra.GetSize(), 1);
  EXPECT_EQ(Utf8(r.Extra[0]), "Word3");
  CStringW report;
  CTextSimilarity::FormatReport(r, report);
  EXPECT_EQ(Utf8(report), "|Word1|   |Word3");

  // No misses allowed: the first token missing in the other ends the comparison at 0.0.
  ASSERT_TRUE(CTextSimilarity::Compare(a, b, 10, 0, r));
  EXPECT_EQ(r.Similarity, 0.0);
  EXPECT_EQ(r.Shared, 0);
  // Sizes further apart than allowed: true, 0.0.
  CTextSimilarity longer(CTextSimilarity::SharedOverUnion);
  longer.AddText(u"Word1 Word2 Word3 Word4 Word5");
  // Sizes 2 and 5 differ by 3, over the limit of 2. The lists from the first comparison are gone
  // although r is reused.
  ASSERT_TRUE(CTextSimilarity::Compare(a, longer, 2, 10, r));
  EXPECT_EQ(r.Similarity, 0.0);
  EXPECT_TRUE(r.Missing.IsEmpty());
}

TEST(TextSimilarity, CosineMeasuresOfCounts) {
  CTextSimilarity a(CTextSimilarity::Cosine);
  CTextSimilarity b(CTextSimilarity::Cosine);
  a.AddText(u"x x y");  // x:2 y:1
  b.AddText(u"x y y");  // x:1 y:2
  CSimilarityResult r;
  ASSERT_TRUE(CTextSimilarity::Compare(a, b, 5, 5, r));
  EXPECT_DOUBLE_EQ(r.Similarity, 4.0 / 5.0);  // (2 + 2) / (sqrt 5 x sqrt 5)
  EXPECT_EQ(a.GetSize(), 2);
  EXPECT_DOUBLE_EQ(a.SquaredNorm(), 5.0);

  CTextSimilarity c(CTextSimilarity::CosineOfSmallerCounts);
  CTextSimilarity d(CTextSimilarity::CosineOfSmallerCounts);
  c.AddText(u"x x y");
  d.AddText(u"x y y");
  ASSERT_TRUE(CTextSimilarity::Compare(c, d, 5, 5, r));
  EXPECT_DOUBLE_EQ(r.Similarity, 2.0 / 5.0);  // (1 + 1) / 5

  // Stopped early: the counts walked so far.
  CTextSimilarity e(CTextSimilarity::Cosine);
  e.AddText(u"p q r");
  // The first miss is accepted and the second ends the walk, so Difference and Union stand at 2
  // and the third token is never counted. The result is still true.
  ASSERT_TRUE(CTextSimilarity::Compare(e, a, 5, 1, r));
  EXPECT_EQ(r.Similarity, 0.0);
  EXPECT_EQ(r.Difference, 2);
  EXPECT_EQ(r.Union, 2);

  int count = 0;
  // The length cuts the argument to its first character, so this looks up x and not xx.
  EXPECT_TRUE(a.ContainsToken(u"xx", 1, count));
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(a.ContainsToken(u"z", 1, count));
}

TEST(TextSimilarity, ChecksumsNGramsAndBits) {
  CTextSimilarity a(CTextSimilarity::ChecksumEquality);
  CTextSimilarity b(CTextSimilarity::ChecksumEquality);
  a.AddText(u"same text");
  b.AddText(u"same text");
  CSimilarityResult r;
  ASSERT_TRUE(CTextSimilarity::Compare(a, b, 0, 0, r));
  EXPECT_EQ(r.Similarity, 1.0);
  b.AddText(u"other text");
  // Unequal checksums make Compare return false, while the counting measures report texts with
  // nothing in common as true with 0.0.
  EXPECT_FALSE(CTextSimilarity::Compare(a, b, 0, 0, r));

  CTextSimilarity grams(CTextSimilarity::SharedOverUnion);
  grams.SetTokenizer(CTextSimilarity::TokenizeNGrams);
  grams.SetNGramLength(3);
  // Five characters give 5 - 3 + 1 = 3 overlapping pieces: abc, bcd and cde.
  grams.AddText(u"abcde");
  EXPECT_EQ(grams.GetSize(), 3);
  int count = 0;
  EXPECT_TRUE(grams.ContainsToken(u"cde", 3, count));
  CTextSimilarity words(CTextSimilarity::SharedOverUnion);
  words.AddText(u"abcde");
  EXPECT_FALSE(CTextSimilarity::Compare(grams, words, 10, 10, r)) << "different tokenizers";

  CTextSimilarity bitsA(CTextSimilarity::SharedOverUnion);
  CTextSimilarity bitsB(CTextSimilarity::SharedOverUnion);
  bitsA.SetKind(CTextSimilarity::KindBits);
  bitsB.SetKind(CTextSimilarity::KindBits);
  bitsA.AddText(u"one two three");
  bitsB.AddText(u"two three four five");
  EXPECT_FALSE(CTextSimilarity::Compare(bitsA, words, 10, 10, r)) << "different kinds";
  // Two and three are shared among five distinct words, which gives 2 / 5. Union is 3 here, so
  // with this kind it is not the divisor.
  ASSERT_TRUE(CTextSimilarity::Compare(bitsA, bitsB, 10, 10, r));
  EXPECT_EQ(r.Shared, 2);
  EXPECT_EQ(r.Union, 3);
  EXPECT_DOUBLE_EQ(r.Similarity, 2.0 / 5.0);
  EXPECT_TRUE(bitsA.ContainsToken(u"two", 3, count));
  EXPECT_EQ(count, 1);

  CStringW report;
  CSimilarityResult lists;
  lists.Missing.Add(CStringW(u"alpha"));
  lists.Missing.Add(CStringW(u"beta"));
  lists.Extra.Add(CStringW(u"gamma"));
  CTextSimilarity::FormatReport(lists, report);
  EXPECT_EQ(Utf8(report), "|alpha|beta|   |gamma");
  // The report still holds the previous line, so this also shows that it is cleared when there is
  // nothing to list.
  CTextSimilarity::FormatReport(CSimilarityResult(), report);
  EXPECT_TRUE(report.IsEmpty());
  EXPECT_FALSE(CTextSimilarity::SelfTest());

  qvtest::TempTree tree;
  words.SaveText(CStringW(tree.WindowsW("text.txt").c_str()));
  // The file starts with the UTF-8 byte order mark. The literal is split because a, b, c, d and e
  // are hex digits and would be read as part of the last escape.
  EXPECT_EQ(tree.Read("text.txt"), "\xEF\xBB\xBF" "abcde");
}

TEST(StopWords, TheBuiltInListInOrder) {
  // The table is shared by the whole process and can be emptied by a fingerprint setting, so it is
  // loaded here first.
  LoadStopWords();
  EXPECT_EQ(GetStopWordCount(), 122);
  EXPECT_EQ(GetLongestStopWord(), 8);  // although
  for (const char16_t* word : {u"a", u"able", u"the", u"twas", u"your", u"amongst"}) EXPECT_TRUE(IsStopWord(word));
  for (const char16_t* word : {u"The", u"", u"yours", u"zebra"}) EXPECT_FALSE(IsStopWord(word));
}

TEST(WordPositionMap, KeepsValuesPerWordAndRefusesStopWords) {
  CWordPositionMap map;
  EXPECT_FALSE(map.AddWord(u"the", 1));
  EXPECT_FALSE(map.AddWord(u"   ", 2));
  // Words are trimmed before they are stored, so both spellings share one entry that keeps its
  // values in the order added. The total length counts repeats: 6 + 6 + 7 = 19.
  EXPECT_TRUE(map.AddWord(u"  report\t", 3));
  EXPECT_TRUE(map.AddWord(u"report", 7));
  EXPECT_TRUE(map.AddWord(u"figures", 9));
  EXPECT_EQ(map.GetTotalLength(), 6u + 6u + 7u);
  const CDWordArray* list = nullptr;
  ASSERT_TRUE(map.Lookup(u"report", list));
  ASSERT_EQ(list->GetSize(), 2);
  EXPECT_EQ(list->GetAt(1), 7u);
  EXPECT_TRUE(map.Contains(u"figures"));
  EXPECT_FALSE(map.Contains(u"the"));
  map.RemoveAll();
  EXPECT_FALSE(map.Contains(u"report"));
  EXPECT_EQ(map.GetTotalLength(), 0u);
  CWordPositionMap sized(64);
  EXPECT_TRUE(sized.AddWord(u"word", 0));
}

}  // namespace
