#include "foundation/EditDistance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int Distance(const char* a, const char* b, int limit) {
  return EditDistance(a, static_cast<int>(std::strlen(a)), b, static_cast<int>(std::strlen(b)), limit, nullptr);
}

TEST(EditDistance, CountsEditsAndStopsPastTheLimit) {
  struct Case {
    const char* a;
    const char* b;
    int limit;
    int expected;
  } cases[] = {
      {"flaw", "lawn", 10, 2}, {"flaw", "lawn", 0, 1},  // the first row's minimum already exceeds 0
      {"", "abc", 10, 3},      {"abc", "", 10, 3},      {"abc", "ABC", 10, 3},
      {"kitten", "sitting", 10, 3}, {"same", "same", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Distance(c.a, c.b, c.limit), c.expected) << c.a << " / " << c.b << " / " << c.limit;

  // The wide form counts UTF-16 units, and a caller's matrix is used as it is.
  const std::u16string a = u"caf\u00e9";
  const std::u16string b = u"cafe";
  int** matrix = AllocIntMatrix(5, 5);
  EXPECT_EQ(EditDistanceW(a.c_str(), 4, b.c_str(), 4, 10, matrix), 1);
  EXPECT_EQ(matrix[4][4], 1);
  FreeIntMatrix(matrix, 5, 5);
  EXPECT_EQ(Min3(3, -1, 2), -1);
}

TEST(Soundex, CodesNamesByTheirConsonants) {
  struct Case {
    const char* name;
    const char* code;
  } cases[] = {
      {"rabbit", "R130"}, {"robot", "R130"},    {"Rabbit", "R130"}, {"bushcraft", "B261"}, {"banana", "B550"},
      {"pfennig", "P520"}, {"gymkhana", "G525"}, {"lee", "L000"},    {"Tymczak", "T522"},   {"o'hara", "O600"},
  };
  for (const Case& c : cases) {
    CString code;
    EXPECT_TRUE(Soundex(c.name, code));
    EXPECT_EQ(code, c.code) << c.name;
  }
  CString code = "x";
  SoundexCode(nullptr, code);
  EXPECT_TRUE(code.IsEmpty());
  SoundexCode("", code);
  EXPECT_TRUE(code.IsEmpty());
}

}  // namespace
