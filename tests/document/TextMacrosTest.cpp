// Macros in texts expanded from a real document (file name, pages, labels, the clock, information entries)
// and the escapes of custom property names decoded.
#include "document/TextMacros.h"

#include <string>

#include "DocumentHost.h"
#include "document/AcrobatDoc.h"
#include "platform/win/WinTime.h"

namespace {

class TextMacros : public DocumentHost {
 protected:
  void SetUp() override { QvSetClock([] { return QvTicksFromUtc(2025, 7, 4, 13, 2, 3); }); }
  void TearDown() override { QvSetClock(nullptr); }
};

std::u16string Expanded(const CAcrobatDoc& doc, const char16_t* text, int page, const char16_t* autoValue,
                        bool* found = nullptr) {
  CStringW s(text);
  const bool result = doc.ExpandMacros(s, page, CStringW(autoValue));
  if (found != nullptr) *found = result;
  return s.Std();
}

TEST_F(TextMacros, MacrosTakeTheirValuesFromTheDocument) {
  Copy("rl_outlines_labels.pdf", "Annual.Report.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("Annual.Report.pdf")));
  struct Case {
    const char16_t* text;
    int page;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"{FileName}|{FILENAME}|{filename}", 0, u"Annual.Report.pdf|Annual.Report.pdf|Annual.Report.pdf"},
      {u"{filenamenoext}", 0, u"Annual.Report"},
      {u"{file name}", 0, u"{file name}"},
      {u"{page4}", 8, u"0009"},
      {u"{page}", 0, u"1"},
      {u"{page6}-{page}-{page}", 41, u"000042-42-42"},
      {u"{label}", 1, u"ii"},
      {u"{label}", 6, u"A-1"},
      {u"[{label}]", 99, u"[]"},  // no such page: an empty label
      {u"{NumPages} pages", 3, u"7 pages"},
      {u"{auto}/{AUTO}", 0, u"x7/x7"},
      {u"{year}-{month} {date} {time}", 0, u"2025-July 07/04/25 09:02:03"},
      {u"{Producer}", 0, u"ReportLab PDF Library - www.reportlab.com"},
      {u"{NoSuchEntry} {}", 0, u"{NoSuchEntry} {}"},
      {u"{page}{page4}", 2, u"30003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(CStringW(c.text)).GetString());
    EXPECT_EQ(c.expected, Expanded(doc, c.text, c.page, u"x7"));
  }
}

TEST_F(TextMacros, InformationEntriesAndTheShortForm) {
  Copy("rl_report_multiline.pdf", "report.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("report.pdf")));
  CStringW text(u"{Reviewer}: {ReviewStatus} ({Department}) p{page} {label}");
  EXPECT_TRUE(doc.ExpandMacros(text));
  EXPECT_EQ(u"\u0418\u0440\u0438\u043d\u0430 \u041f\u0435\u0442\u0440\u043e\u0432\u0430: Approved "
            u"(Research & Development) p1 ",
            text.Std());

  bool found = true;
  EXPECT_EQ(u"no macros here", Expanded(doc, u"no macros here", 0, u"", &found));
  EXPECT_FALSE(found);
  // A value that holds a later macro is expanded again by it.
  ASSERT_NO_FATAL_FAILURE(PDDocSetInfo(doc.m_pdDoc, "Subject", "see {page}", 10));
  EXPECT_EQ(u"see 3 3", Expanded(doc, u"{Subject} {page}", 2, u""));
  // An entry that is present but empty leaves the macro.
  PDDocSetInfo(doc.m_pdDoc, "Empty", "", 0);
  EXPECT_EQ(u"{Empty}", Expanded(doc, u"{Empty}", 0, u""));

  CAcrobatDoc none;
  CStringW untouched(u"{page}");
  EXPECT_FALSE(none.ExpandMacros(untouched));
  EXPECT_EQ(u"{page}", untouched.Std());
}

TEST_F(TextMacros, LongInformationEntriesAreReadWhole) {
  Copy("rl_report_multiline.pdf", "long.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("long.pdf")));
  std::string value;
  for (int i = 0; value.size() < 5000; ++i) value += "keyword" + std::to_string(i) + ";";
  PDDocSetInfo(doc.m_pdDoc, "Keywords", value.c_str(), static_cast<ASInt32>(value.size()));
  CStringW read;
  ASSERT_TRUE(doc.GetInfoText("Keywords", read));
  EXPECT_EQ(value, std::string(CString(read).GetString()));
  EXPECT_FALSE(doc.GetInfoText("Missing", read));
  EXPECT_TRUE(read.IsEmpty());
}

TEST(HexEscapes, DecodeEscapedNames) {
  struct Case {
    std::u16string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"\u21820041", u"A"},
      {u"My\u21820020Name", u"My Name"},
      {u"\u2182004a\u2182004B", u"JK"},
      {u"x\u2182041", u"x041"},  // three characters left: the marker is dropped
      {u"\u2182", u""},
      {u"ab\u218241zz", u"abA"},  // the digits at the start count
      {u"\u2182zzzzok", u"ok"},   // no digits: 0, which is left out
      {u"\u218200E9", u"\u00e9"},
      {u"\u2182E9\u2182", u"E9"},
      {u"\u218220ac!", u"\u20ac!"},
      {u"plain", u"plain"},
  };
  for (const Case& c : cases) {
    CStringW out(u"kept:");
    DecodeHexEscapes(CStringW(c.input.c_str()), out);
    EXPECT_EQ(u"kept:" + c.expected, out.Std()) << CString(CStringW(c.input.c_str())).GetString();
  }
}

}  // namespace
