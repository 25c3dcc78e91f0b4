// Whether a file begins like a PDF or PostScript file, read through the host's file system.
#include "foundation/FileChecksums.h"

#include <string>

#include <gtest/gtest.h>

#include "FoundationHost.h"
#include "TempTree.h"

namespace {

class FileTypes : public FoundationHost {};

TEST_F(FileTypes, PdfAndPostScriptAreKnownByTheirFirstBytes) {
  qvtest::TempTree tree;
  struct Case {
    std::string bytes;
    bool expected;
  };
  const Case cases[] = {
      {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", true},
      {"%!PS-Adobe-3.0\n", true},
      {"%XRXbegin: 001.0300\n", true},
      {"%PDF-2.0\n", false},
      {" %PDF-1.4\n", false},
      {"\xEF\xBB\xBF%PDF-1.4\n", false},
      {std::string("%PDF\0-1.4", 9), false},  // a zero byte ends the text
      {"", false},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "file" + std::to_string(i++);
    tree.Write(name, c.bytes);
    EXPECT_EQ(IsPdfOrPostScriptFileW(CStringW(tree.WindowsW(name).c_str())), c.expected) << c.bytes;
  }
  EXPECT_FALSE(IsPdfOrPostScriptFileW(CStringW(tree.WindowsW("missing").c_str())));
}

}  // namespace
