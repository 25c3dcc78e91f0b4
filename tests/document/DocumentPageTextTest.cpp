// Page text of a document on real files: pattern matches in pages and in an area, text in an area, Bates
// forms, permissions, and page labels made from text, checked in the saved file with qpdf.
#include "document/AcrobatDoc.h"

#include "DocumentHost.h"
#include "document/PageText.h"
#include "document/TextSearchRule.h"

namespace {

class DocumentPageText : public DocumentHost {
 protected:
  static ASFixedRect ViewRect(int left, int top, int right, int bottom) {
    return ASFixedRect{Int32ToFixed(left), Int32ToFixed(top), Int32ToFixed(right), Int32ToFixed(bottom)};
  }
  static CSearchString Term(const char16_t* text, ULONGLONG data = 0) {
    CSearchString term;
    term.Text = text;
    term.UserData = data;
    return term;
  }
};

TEST_F(DocumentPageText, PatternMatchesInPagesAndInAnArea) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W(Copy("rl_invoice.pdf"))));
  CSearchStringArray terms;
  terms.Add(Term(u"\\d{4}-\\d\\d-\\d\\d", 7));
  terms.Add(Term(u"("));  // does not compile: left out
  terms.Add(Term(u"inv-\\d+-\\d+"));
  terms.Add(Term(u""));
  CSearchString cased = Term(u"inv-\\d+");
  cased.MatchCase = true;
  terms.Add(cased);

  CFindTextEntryWArray matches;
  ASSERT_TRUE(doc.FindTextMatches(0, 0, nullptr, false, terms, matches));
  ASSERT_EQ(matches.GetSize(), 3);
  EXPECT_EQ(matches[0].FoundText, u"2024-03-15");
  EXPECT_EQ(matches[1].FoundText, u"2024-04-14");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(matches[i].Page, 0);
    EXPECT_EQ(matches[i].TermIndex, 0);
    EXPECT_EQ(matches[i].TermData, 7u);
    EXPECT_EQ(matches[i].Source, u"\\d{4}-\\d\\d-\\d\\d");
  }
  EXPECT_EQ(matches[2].FoundText, u"INV-2024-0042");
  EXPECT_EQ(matches[2].TermIndex, 2);
  EXPECT_EQ(matches[2].RuleIndex, -1);

  // The box at the top right (x 340..540, 32..112 from the top of the A4 page) holds the number and the
  // due date; a strip of it holds the due date only.
  const ASFixedRect box = ViewRect(340, 32, 540, 112);
  ASSERT_TRUE(doc.FindTextMatches(0, 0, &box, false, terms, matches));
  EXPECT_EQ(matches.GetSize(), 3);
  const ASFixedRect due = ViewRect(340, 77, 540, 92);
  ASSERT_TRUE(doc.FindTextMatches(0, 0, &due, false, terms, matches));
  ASSERT_EQ(matches.GetSize(), 1);
  EXPECT_EQ(matches[0].FoundText, u"2024-04-14");

  EXPECT_TRUE(doc.FindTextMatches(1, 0, nullptr, false, terms, matches));
  EXPECT_EQ(matches.GetSize(), 0);
  EXPECT_TRUE(doc.FindTextMatches(0, 5, nullptr, false, terms, matches));  // missing pages skipped
  EXPECT_EQ(matches.GetSize(), 3);

  CStringW text;
  ASSERT_TRUE(doc.GetTextInAreaW(0, &due, text, false));
  EXPECT_NE(text.Find(u"2024-04-14"), -1);
  EXPECT_EQ(text.Find(u"2024-03-15"), -1);
  CString narrow;
  ASSERT_TRUE(doc.GetTextInArea(0, &box, narrow, false));
  EXPECT_NE(narrow.Find("INV-2024-0042"), -1);
  text = u"stale";
  EXPECT_FALSE(doc.GetTextInAreaW(1, &box, text, false));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(doc.GetTextInAreaW(-1, &box, text, false));
}

TEST_F(DocumentPageText, BatesNumbersAndPermissions) {
  CAcrobatDoc report;
  ASSERT_TRUE(report.OpenW(W(Copy("rl_report_multiline.pdf"))));
  CStringW bates = u"stale";
  EXPECT_FALSE(report.GetBatesText(2, bates));  // its numbers are plain text, not a Bates form
  EXPECT_TRUE(bates.IsEmpty());
  EXPECT_FALSE(report.GetBatesText(3, bates));
  EXPECT_TRUE(report.CanExtractText());
  EXPECT_TRUE(report.CanModifyDocument());

  CAcrobatDoc restricted;
  ASSERT_TRUE(restricted.OpenW(W(Copy("qpdf_enc_owner_only_restricted.pdf"))));
  EXPECT_FALSE(restricted.CanModifyDocument());
  EXPECT_FALSE(CanModifyDocumentFile(W("qpdf_enc_owner_only_restricted.pdf")));
  EXPECT_TRUE(CanModifyDocumentFile(W("rl_report_multiline.pdf")));
  EXPECT_FALSE(CanModifyDocumentFile(W("missing.pdf")));
  CAcrobatDoc none;
  EXPECT_FALSE(none.CanExtractText());
}

TEST_F(DocumentPageText, LabelsFromTextShowInTheSavedFile) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W(Copy("rl_report_multiline.pdf"))));
  CPageLabelRule rule;
  rule.Pattern = u"rpt00010[12]";
  rule.Area = ViewRect(470, 800, 530, 818);  // the Bates number at the bottom right
  rule.UseArea = 1;
  rule.Prefix = u"Bates ";
  rule.Suffix = u" – A";
  CStringWArray unmatched;
  ASSERT_TRUE(doc.LabelPagesFromText(rule, unmatched));
  ASSERT_EQ(unmatched.GetSize(), 1);
  EXPECT_EQ(unmatched[0], u"3");

  CStringW label;
  ASSERT_TRUE(doc.GetPageLabel(1, label));
  EXPECT_EQ(label, u"Bates RPT000102 – A");
  ASSERT_TRUE(doc.SaveAsW(W("labelled.pdf")));
  const qvtest::ProgramRun json = qvtest::RunProgram({"qpdf", "--json", "--json-key=pagelabels", L("labelled.pdf")});
  ASSERT_EQ(json.exitCode, 0) << json.output;
  EXPECT_NE(json.output.find("\"u:Bates RPT000101 – A\""), std::string::npos) << json.output;
  EXPECT_NE(json.output.find("\"u:Bates RPT000102 – A\""), std::string::npos) << json.output;
  EXPECT_NE(json.output.find("\"u:3\""), std::string::npos) << json.output;

  // An area over nothing: every page keeps its number and is listed as blank; RemoveSpaces and the
  // existing labels in front apply to the matches.
  rule.Area = ViewRect(5, 5, 20, 20);
  ASSERT_TRUE(doc.LabelPagesFromText(rule, unmatched));
  ASSERT_EQ(unmatched.GetSize(), 3);
  EXPECT_EQ(unmatched[2], u"3 (search area is blank)");
  rule.Area = ViewRect(470, 800, 530, 818);
  rule.Pattern = u"RPT\\d+";
  rule.RemoveSpaces = true;
  rule.KeepExistingLabels = true;
  ASSERT_TRUE(doc.LabelPagesFromText(rule, unmatched));
  EXPECT_EQ(unmatched.GetSize(), 0);
  ASSERT_TRUE(doc.GetPageLabel(2, label));
  EXPECT_EQ(label, u"3BatesRPT000103–A");
}

}  // namespace
