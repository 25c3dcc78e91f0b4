// The output-file naming record of merges and splits: defaults, deep copies, prefix names, suffix access,
// rules; and the file-to-password table's writing side.
#include <gtest/gtest.h>

#include <string>

#include "document/OutputNamingSettings.h"
#include "foundation/SecuritySettings.h"

namespace {

std::string U8(const CStringW& text) { return std::string(CString(text).GetString()); }

TEST(OutputNamingSettingsTest, DefaultsCopiesPrefixesAndSuffixes) {
  COutputNamingSettings settings;
  EXPECT_EQ(U8(settings.BaseFilename), "Doc");
  EXPECT_EQ(settings.FileAutoPrefix, 1);
  EXPECT_EQ(U8(settings.DescribePrefix()), "Input filename");
  EXPECT_TRUE(settings.OverwriteExistingFiles);
  EXPECT_TRUE(settings.UseBookmarkTitlesToNameFiles);
  EXPECT_EQ(settings.MaxLength, 100);

  for (int i = 0; i < 3; ++i) {
    CFileNamePart part;
    part.FileConstructionMode = kNamePartCustomText;
    part.CustomTextW = CStringW(std::to_string(i).c_str());
    settings.m_suffixes.Add(part);
  }
  CFileRenameRule a, b;
  a.SetCleanupRule(3);
  b.SetCleanupRule(5);
  settings.m_rules.Add(a);
  settings.m_rules.Add(b);
  COutputNamingSettings copy;
  copy = settings;
  copy.m_suffixes[0].CustomTextW = u"changed";
  copy.m_rules.RemoveAt(0);
  EXPECT_EQ(U8(settings.m_suffixes[0].CustomTextW), "0");
  EXPECT_EQ(settings.m_rules.GetSize(), 2);
  EXPECT_EQ(copy.m_suffixes.GetSize(), 3);

  CFileNamePart part;
  EXPECT_TRUE(settings.GetSuffix(2, part));
  EXPECT_EQ(U8(part.CustomTextW), "2");
  EXPECT_FALSE(settings.GetSuffix(3, part));
  EXPECT_FALSE(settings.GetSuffix(-1, part));

  CStringW name = u"a b  c";
  EXPECT_TRUE(ApplyRenameRules(settings, name));
  EXPECT_EQ(U8(name), "a_b_c");

  const struct {
    int prefix;
    const char* text;
  } names[] = {{0, "None"}, {11, "Today's date and time)"}, {16, "Auto-incrementing number (with leading zeroes)"},
               {17, "Unknown filename prefix"}, {-1, "Unknown filename prefix"}};
  for (const auto& n : names) {
    settings.FileAutoPrefix = n.prefix;
    EXPECT_EQ(U8(settings.DescribePrefix()), n.text);
  }
  settings.Reset();
  EXPECT_EQ(settings.m_suffixes.GetSize(), 0);
  EXPECT_EQ(settings.FileAutoPrefix, 1);
}

TEST(OutputNamingSettingsTest, FileMappingIsStoredUnderTheLowerCasedName) {
  CSecuritySettings settings;
  settings.SetFileMapping("Report.PDF", "first");
  settings.SetFileMapping("REPORT.pdf", "second");
  CString password;
  EXPECT_TRUE(settings.LookupFileMapping("report.pdf", password));
  EXPECT_EQ(std::string(password.GetString()), "second");
  EXPECT_EQ(settings.FileMapping.GetCount(), 1);
}

}  // namespace
