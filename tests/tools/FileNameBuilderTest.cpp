// The file-name builder over real PDFs written by the tests: counters, letters, tokens, page-area text
// (also on a turned page), searches, rules, lookup tables, and names from document content that must stay
// inside the input's folder.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "NamingPdf.h"
#include "tools/FileNameBuilder.h"

namespace {

using namingtest::TextPage;
using namingtest::WriteNamingPdf;
using pagetest::Rect;

std::string U8(const CStringW& text) { return std::string(CString(text).GetString()); }

CFileNamePart Kind(int kind) {
  CFileNamePart part;
  part.FileConstructionMode = kind;
  return part;
}

CFileNamePart Custom(const char16_t* text) {
  CFileNamePart part = Kind(kNamePartCustomText);
  part.CustomTextW = text;
  return part;
}

CFileNamePart Number(int start, int step, int pad, bool space = false) {
  CFileNamePart part = Kind(kNamePartNumber);
  part.StartingNumber = start;
  part.IncrementBy = step;
  part.NumPadWithZeroes = pad;
  part.AddSpaceInFront = space;
  return part;
}

CFileNamePart Search(int kind, const char16_t* pattern, int page) {
  CFileNamePart part = Kind(kind);
  part.SearchQuery.Pattern = pattern;
  part.PageNumber = page;
  return part;
}

class FileNameBuilderTest : public PageHost {
 protected:
  // A PDF in the tree; its Windows path.
  CStringW Pdf(const std::string& name, const std::vector<pagetest::Page>& pages,
               const std::map<std::string, std::string>& info = {}) {
    std::filesystem::create_directories(std::filesystem::path(m_tree.Linux(name)).parent_path());
    WriteNamingPdf(m_tree.Linux(name), pages, info);
    return CStringW(m_tree.WindowsW(name).c_str());
  }
  std::string Build(int index, const CStringW& path, const CFileNamePartArray& parts) {
    CStringW name;
    BuildFilenameFromParts(index, path, parts, name, nullptr);
    return U8(name);
  }
  template <typename... Parts>
  std::string Build(int index, const CStringW& path, Parts... parts) {
    CFileNamePartArray list;
    (list.Add(parts), ...);
    return Build(index, path, list);
  }
};

TEST_F(FileNameBuilderTest, CountersLettersAndOriginalNameNeedNoDocument) {
  // The file does not exist: nothing here opens it.
  const CStringW missing(m_tree.WindowsW("Report.pdf").c_str());
  EXPECT_EQ(Build(2, missing, Kind(kNamePartOriginalName), Custom(u"_"), Number(1, 1, 3)), "Report_003");
  struct Case {
    CFileNamePart part;
    int index;
    const char* expected;
  };
  const Case cases[] = {
      {Number(1, 1, 50), 0, "0000000000000000000000000000000000000001"},
      {Number(1, 1, 0), 9, "10"},
      {Number(1, 1, -3), 9, "10"},
      {Number(5, 10, 4, true), 1, " 0015"},
      {Number(0, -2, 0), 3, "-6"},
      {Kind(kNamePartLetter), 0, "A"},
      {Kind(kNamePartLetter), 25, "Z"},
      {Kind(kNamePartLetter), 26, "AA"},
      {Kind(kNamePartLetter), 53, "BBB"},
      {Kind(kNamePartPageRange), 0, ""},
      {Custom(u"plain text"), 0, "plain text"},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(c.index, missing, c.part), c.expected) << c.expected;
}

TEST_F(FileNameBuilderTest, TokensComeFromTheDocumentAndTheClock) {
  const CStringW titled = Pdf("titled.pdf", {TextPage(72, 700, "x"), TextPage(72, 700, "y")},
                              {{"Title", "Quarterly"}, {"Author", "Ann"}});
  const CStringW untitled = Pdf("untitled.pdf", {TextPage(72, 700, "x")});
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char date[32];
  snprintf(date, sizeof date, "%d-%02d", local.tm_year + 1900, local.tm_mon + 1);
  EXPECT_EQ(Build(0, titled, Custom(u"<Year>-<month>")), date);
  EXPECT_EQ(Build(0, titled, Custom(u"<title> by <author>, <pagecount> pages<nope>")), "Quarterly by Ann, 2 pages");
  EXPECT_EQ(Build(0, titled, Custom(u"<title>/<title>")), "Quarterly/Quarterly");
  EXPECT_EQ(Build(0, untitled, Custom(u"[<title>]")), "[]");
  // A document that cannot be opened skips the component; the others still count.
  const CStringW missing(m_tree.WindowsW("gone.pdf").c_str());
  EXPECT_EQ(Build(0, missing, Custom(u"<title>"), Custom(u"rest")), "rest");
  EXPECT_EQ(U8(ExpandFilenameTokens(nullptr, 0, 1, u"<year>")), "<year>");
}

TEST_F(FileNameBuilderTest, PageAreaTextInViewSpaceAlsoOnATurnedPage) {
  // "INV-2024" near the top left of the page as displayed: page space y 742 on an upright letter page is view
  // y 50; on a page turned by 90 the displayed top left is page (0, 0).
  const CStringW upright = Pdf("upright.pdf", {pagetest::Page(pagetest::Line(1, 12, 72, 742, "INV-2024") +
                                                              pagetest::Line(1, 12, 72, 400, "elsewhere"))});
  const CStringW turned = Pdf("turned.pdf", {pagetest::Page("q 0 1 -1 0 0 0 cm " + pagetest::Line(1, 12, 72, -60, "INV-90") + "Q", 90)});
  CFileNamePart area = Kind(kNamePartAreaText);
  area.PageRect = Rect(60, 30, 300, 60);
  EXPECT_EQ(Build(0, upright, area), "INV-2024");
  EXPECT_EQ(Build(0, turned, area), "INV-90");
  area.PageNumber = 1;  // beyond the document
  EXPECT_EQ(Build(0, upright, area), "");
  area.PageNumber = -1;
  EXPECT_EQ(Build(0, upright, area), "");
}

TEST_F(FileNameBuilderTest, SearchesRulesAndLookupTables) {
  const CStringW invoice = Pdf("invoice.pdf", {TextPage(72, 700, "Invoice INV-2024 and INV-2025")});
  EXPECT_EQ(Build(0, invoice, Search(kNamePartSearchText, u"INV-\\d+", 0)), "INV-2024");
  EXPECT_EQ(Build(0, invoice, Search(kNamePartSearchText, u"INV-\\d+", 1)), "");  // page index = page count
  EXPECT_EQ(Build(0, invoice, Search(kNamePartSearchText, u"(unclosed", 0)), "");

  CFileNamePart rule = Search(kNamePartRule, u"Invoice", 0);
  rule.Childs.Add(Custom(u"child-"));
  rule.Childs.Add(Kind(kNamePartLetter));
  EXPECT_EQ(Build(1, invoice, Custom(u"x"), rule), "xchild-B");
  CFileNamePart miss = rule;
  miss.SearchQuery.Pattern = u"Receipt";
  EXPECT_EQ(Build(1, invoice, Custom(u"x"), miss), "x");
  CFileNamePart childless = Search(kNamePartRule, u"Invoice", 0);
  EXPECT_EQ(Build(1, invoice, Custom(u"x"), childless), "x");

  CFileNamePart lookup = Search(kNamePartLookup, u"\\d{3}", 0);
  lookup.LookupTable.LoadText(u"007,Bond\n");
  EXPECT_EQ(Build(0, invoice, lookup, Custom(u"007")), "007");  // placed first it sees an empty name
  EXPECT_EQ(Build(0, invoice, Custom(u"a007b007"), lookup), "aBondb007");
  EXPECT_EQ(Build(0, invoice, Custom(u"a123"), lookup), "a123");
  lookup.ReplaceMissingValues = true;
  lookup.MissingValuesText = u"none";
  EXPECT_EQ(Build(0, invoice, Custom(u"a123"), lookup), "anone");
}

TEST_F(FileNameBuilderTest, OutputPathKeepsFolderAndExtension) {
  const CStringW folder(m_tree.WindowsW("in\\").c_str());
  CStringW path, error;
  CFileNamePartArray parts;
  parts.Add(Custom(u"new"));
  ASSERT_TRUE(BuildOutputFilename(0, folder + u"noext", parts, false, path, error, nullptr, false));
  EXPECT_EQ(U8(path), U8(folder + u"new."));
  CFileNamePartArray nothing;
  nothing.Add(Kind(kNamePartPageRange));
  BuildOutputFilename(0, folder + u"a.pdf", nothing, false, path, error, nullptr, false);
  EXPECT_EQ(U8(path), U8(folder + u".pdf"));
  // Renaming now with an empty name refuses and says why.
  EXPECT_FALSE(BuildOutputFilename(0, folder + u"a.pdf", nothing, true, path, error, nullptr, false));
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_EQ(U8(error), "Filename is empty. Please verify settings and input document content.");
}

TEST_F(FileNameBuilderTest, NamesFromDocumentContentStayInsideTheFolder) {
  const char* titles[] = {"..", "../../escaped", "..\\..\\escaped", "C:\\Windows\\evil", "/etc/passwd",
                          "CON", "nul.txt", "Lpt1", "a\tb\x01" "c", "trailing. . ", "\\\\server\\share\\x"};
  int i = 0;
  for (const char* title : titles) {
    SCOPED_TRACE(title);
    const std::string name = "t" + std::to_string(i++) + ".pdf";
    const CStringW input = Pdf("in/" + name, {TextPage(72, 700, "x")}, {{"Title", title}});
    CFileNamePartArray parts;
    parts.Add(Custom(u"<title>"));
    CStringW path, error;
    ASSERT_TRUE(BuildOutputFilename(0, input, parts, false, path, error, nullptr, false));
    const CStringW folder(m_tree.WindowsW("in\\").c_str());
    ASSERT_EQ(U8(path.Left(folder.GetLength())), U8(folder));
    const CStringW rest = path.Mid(folder.GetLength());
    EXPECT_EQ(rest.Find(u'\\'), -1) << U8(rest);
    EXPECT_EQ(rest.Find(u'/'), -1) << U8(rest);
    EXPECT_EQ(rest.Find(u':'), -1) << U8(rest);
    EXPECT_NE(U8(rest), "..");
    EXPECT_NE(U8(rest), ".");
    EXPECT_EQ(U8(rest.Right(4)), ".pdf");
    CStringW base = rest.Left(rest.Find(u'.') < 0 ? rest.GetLength() : rest.Find(u'.'));
    base.MakeUpper();
    for (const char16_t* device : {u"CON", u"NUL", u"LPT1"}) EXPECT_NE(U8(base), U8(device)) << U8(rest);
  }
}

}  // namespace
