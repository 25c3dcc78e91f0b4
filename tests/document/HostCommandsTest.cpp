// Work handed to the host: its "JavaScript", "BatesCmd", "WatermarkCmd", "ReduceFileSize" and
// "PaperCapture" commands and the forms table's script call, on real files checked by qpdf and pdftotext.
#include "document/AcrobatDoc.h"

#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/HostCommandSettings.h"
#include "foundation/CabinetAccess.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/api/commands/CommandHandles.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/DocHandles.h"
#include "platform/win/Utf.h"

namespace {

using host::api::JavaScriptCommandAnswer;
using host::api::RecordedScripts;

// A stand-in for a host command that keeps a copy of the parameters it ran with.
ASCab g_recorded = nullptr;
AVCommandStatus RecordParams(AVCommand cmd) {
  if (g_recorded) ASCabDestroy(g_recorded);
  g_recorded = ASCabDup(cmd->Cab("Params"));
  return kAVCommandDone;
}

std::string CabText(ASCab cab, const char* key) {
  ASText text = cab ? ASCabGetText(cab, key) : nullptr;
  return text ? QvUtf16ToUtf8(host::TextValue(text)) : std::string("<none>");
}

std::string AtomAt(ASCab cab, const char* key) {
  const char* text = ASAtomGetString(ASCabGetAtom(cab, key, ASAtomNull));
  return text ? text : "<none>";
}

class HostCommands : public DocumentHost {
 protected:
  void SetUp() override {
    Copy("rl_report_multiline.pdf", "report.pdf");
    ASSERT_TRUE(m_doc.OpenW(W("report.pdf")));
    host::api::ResetJavaScriptCommand();
  }
  void TearDown() override {
    m_doc.Close();
    host::api::ResetJavaScriptCommand();
    host::api::RegisterBuiltInCommands();  // the real commands again over any recorder
    if (g_recorded) ASCabDestroy(g_recorded);
    g_recorded = nullptr;
  }
  void RecordCommand(const char* name) {
    AVCommandHandlerRec record{};
    record.size = sizeof record;
    record.Work = &RecordParams;
    host::api::RegisterHandlerRecord(name, record);
  }
  // The document saved and read back as text by pdftotext.
  std::string SavedText(const std::string& name) {
    EXPECT_TRUE(m_doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(L(name)));
    return qvtest::RunProgram({"pdftotext", "-layout", L(name), "-"}).output;
  }

  CAcrobatDoc m_doc;
};

TEST_F(HostCommands, ScriptsAreRecordedAndAnsweredAsTheHostSays) {
  struct Case {
    const char* what;
    AVCommandStatus status;
    ASErrorCode raise;
    const char* result;
    ASUns16 commandStatus;
    bool runScript;
    std::u16string resultText;
  };
  const Case cases[] = {
      {"scripts off", kAVCommandInError, 0, "", 4, false, u""},
      {"done with a result", kAVCommandDone, 0, "42", 2, true, u"42"},
      {"done without a result", kAVCommandDone, 0, "", 2, true, u""},
      {"raises", kAVCommandDone, genErrGeneral, "x", 4, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::api::ResetJavaScriptCommand();
    JavaScriptCommandAnswer().status = c.status;
    JavaScriptCommandAnswer().raise = c.raise;
    JavaScriptCommandAnswer().result = c.result;
    EXPECT_EQ(m_doc.ExecuteJavaScript("this.a = 1;"), c.commandStatus);
    EXPECT_EQ(m_doc.RunScript("this.b = 2;"), c.runScript);
    CStringW result(u"stale");
    // The wide script reaches the host as UTF-16BE and is recorded as what it says.
    EXPECT_EQ(m_doc.RunScriptW(u"app.alert(\"\u00e9\u20ac\");", result), c.runScript);
    EXPECT_EQ(std::u16string(result.GetString()), c.resultText);
    ASSERT_EQ(RecordedScripts().size(), 3u);
    EXPECT_EQ(RecordedScripts()[0].script, "this.a = 1;");
    EXPECT_EQ(RecordedScripts()[1].script, "this.b = 2;");
    EXPECT_EQ(RecordedScripts()[2].script, "app.alert(\"\xC3\xA9\xE2\x82\xAC\");");
    EXPECT_EQ(RecordedScripts()[2].document, m_tree.Windows("report.pdf"));
  }
  // Nothing to run: nothing reaches the host.
  host::api::ResetJavaScriptCommand();
  CStringW result(u"stale");
  EXPECT_FALSE(m_doc.RunScript(nullptr));
  EXPECT_FALSE(m_doc.RunScriptW(nullptr, result));
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_EQ(m_doc.ExecuteJavaScript(""), 4);  // an empty script still runs the command
  ASSERT_EQ(RecordedScripts().size(), 1u);
  EXPECT_EQ(RecordedScripts()[0].script, "");
}

TEST_F(HostCommands, ScriptsBuiltForFieldsAndDigitalIdsQuoteTheirTexts) {
  JavaScriptCommandAnswer().status = kAVCommandDone;
  EXPECT_TRUE(m_doc.LoginDigitalId(CStringW()));
  EXPECT_TRUE(m_doc.LoginDigitalId(u"AB\"12\\"));
  EXPECT_TRUE(m_doc.LogoutDigitalId());
  ASSERT_EQ(RecordedScripts().size(), 3u);
  const std::string handler = "var ppklite = security.getHandler( security.PPKLiteHandler, true );\n";
  const std::string logout = "if (ppklite != null && ppklite.isLoggedIn) { ppklite.logout(); }\n";
  EXPECT_EQ(RecordedScripts()[0].script,
            handler + "ppklite.login({ oParams:{ oEndUserSignCert: {},cMsg : \"Select your Digital ID\" },bUI : true\t} );\n");
  EXPECT_EQ(RecordedScripts()[1].script.substr(0, handler.size() + 40),
            (handler + "var hash = \"AB\\\"12\\\\\";\n" + logout).substr(0, handler.size() + 40));
  EXPECT_NE(RecordedScripts()[1].script.find("oEndUserSignCert: cert1"), std::string::npos);
  EXPECT_EQ(RecordedScripts()[2].script, handler + logout);
  JavaScriptCommandAnswer().status = kAVCommandInError;
  EXPECT_FALSE(m_doc.LogoutDigitalId());

  // No form: nothing to copy, nothing run; a form: one script for every name, quoted as data.
  host::api::ResetJavaScriptCommand();
  CStringArray names;
  names.Add("a\"b");
  EXPECT_TRUE(m_doc.DuplicateFormFields(names, 1));
  EXPECT_TRUE(RecordedScripts().empty());
  CAcrobatDoc form;
  Copy("rl_acroform.pdf");
  ASSERT_TRUE(form.OpenW(W("rl_acroform.pdf")));
  JavaScriptCommandAnswer().status = kAVCommandDone;
  EXPECT_TRUE(form.DuplicateFormFields(names, 3));
  EXPECT_TRUE(form.DuplicateFormFields(CStringArray(), 0));
  EXPECT_TRUE(form.SyncAnnotScan());
  ASSERT_EQ(RecordedScripts().size(), 3u);
  EXPECT_EQ(RecordedScripts()[0].script.rfind(
                "var f;f=this.getField(\"a\\\"b\");if(f!=null){var fn=this.addField(f.name,f.type,3,f.rect); \n"
                "fn.borderStyle=f.borderStyle;",
                0),
            0u);
  EXPECT_EQ(RecordedScripts()[1].script, "var f;");
  EXPECT_EQ(RecordedScripts()[2].script, "this.syncAnnotScan();");
  JavaScriptCommandAnswer().status = kAVCommandInError;
  EXPECT_FALSE(form.SyncAnnotScan());
}

TEST_F(HostCommands, BatesNumbersAreDrawnInTheChosenCornerAndReadBack) {
  CBatesSettings s;
  s.Prefix = u"INV-";
  s.Suffix = u"/Q";
  s.StartNumber = 7;
  s.NumDigits = 4;
  s.StartPage = 0;
  s.EndPage = 2;
  s.BottomMargin = s.TopMargin = s.LeftMargin = s.RightMargin = 30;
  s.Alignment = 2;
  s.InFooter = 3;
  s.FontSize = 11;
  s.FontName = "Helvetica";
  s.FontType = "Type1";
  EXPECT_EQ(m_doc.AddBatesNumbers(s), kAVCommandDone);
  const std::string text = SavedText("bates.pdf");
  for (const char* number : {"INV-0007/Q", "INV-0008/Q", "INV-0009/Q"}) EXPECT_NE(text.find(number), std::string::npos) << number;
  CAcrobatDoc saved;
  ASSERT_TRUE(saved.OpenW(W("bates.pdf")));
  CStringW bates;
  ASSERT_TRUE(saved.GetBatesText(1, bates));
  EXPECT_EQ(std::u16string(bates.GetString()), u"INV-0008/Q");
  // Bottom right: the number ends near the right margin, low on the page.
  const std::string box = qvtest::RunProgram({"pdftotext", "-f", "1", "-l", "1", "-bbox", L("bates.pdf"), "-"}).output;
  const size_t word = box.find(">INV-0007/Q<");
  ASSERT_NE(word, std::string::npos);
  const std::string line = box.substr(box.rfind("<word", word), word - box.rfind("<word", word));
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin, &xMax, &yMax), 4);
  EXPECT_NEAR(xMax, 595.276 - 30, 2);
  EXPECT_GT(yMin, 841.89 - 30 - 20);
}

TEST_F(HostCommands, BatesAndWatermarkParametersAreFiledWhereTheCommandsLookForThem) {
  RecordCommand("BatesCmd");
  CBatesSettings s;
  s.Prefix = u"P";
  s.NumDigits = 6;
  s.Alignment = 1;
  s.InFooter = 3;
  s.Color[0] = 0x8000;
  s.FontName = "Courier";
  s.StartPage = 2;
  s.EndPage = 5;
  EXPECT_EQ(m_doc.AddBatesNumbers(s), kAVCommandDone);
  ASSERT_NE(g_recorded, nullptr);
  ASCab field = GetCabAtPath(g_recorded, "HeadFoot/FOOTER/Foot/CENTER", false);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(CabText(field, "0BatesPrefix"), "P");
  EXPECT_EQ(ASCabGetInt(field, "0BatesNumDigits", 0), 6);
  EXPECT_EQ(AtomAt(field, "0FontName"), "Courier");
  EXPECT_EQ(ASCabGetInt(field, "0Style", 0), 6);
  ASCab headFoot = ASCabGetCab(g_recorded, "HeadFoot");
  EXPECT_DOUBLE_EQ(ASCabGetDouble(headFoot, "Color1", -1), 0.5);
  EXPECT_EQ(AtomAt(headFoot, "ColorSpace"), "DeviceRGB");
  EXPECT_EQ(ASCabGetInt(ASCabGetCab(g_recorded, "HeadFootCmd"), "END", 0), 5);

  // An alignment outside 0..2 files no Bates field, but still the header/footer and range cabinets.
  s.Alignment = 5;
  EXPECT_EQ(m_doc.AddBatesNumbers(s), kAVCommandDone);
  EXPECT_EQ(GetCabAtPath(g_recorded, "HeadFoot/FOOTER", false), nullptr);
  EXPECT_NE(ASCabGetCab(g_recorded, "HeadFoot"), nullptr);
  EXPECT_NE(ASCabGetCab(g_recorded, "HeadFootCmd"), nullptr);

  RecordCommand("WatermarkCmd");
  CWatermarkSettings w;
  w.SourceFile = u"C:\\Stamps\\logo.pdf";
  w.TextColor.SetCMYK(0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(m_doc.ApplyWatermark(w), kAVCommandDone);
  ASCab nested = ASCabGetCab(g_recorded, "WaterBackCmd");
  ASSERT_NE(nested, nullptr);
  EXPECT_TRUE(ASCabGetBool(nested, "FROM_FILE", false));
  EXPECT_EQ(AtomAt(nested, "COLORSPACE"), "DeviceRGB");
  EXPECT_NEAR(ASCabGetDouble(nested, "COLOR4", 0), 0.4, 1e-4);
  EXPECT_EQ(CabText(g_recorded, "WaterBackCmd_SRC_FILE"), "logo.pdf");
  EXPECT_EQ(CabText(g_recorded, "WaterBackCmd_SRC_PARENT"), "C:\\Stamps\\");
  w.SourceFile.Empty();
  EXPECT_EQ(m_doc.ApplyWatermark(w), kAVCommandDone);
  EXPECT_FALSE(ASCabGetBool(ASCabGetCab(g_recorded, "WaterBackCmd"), "FROM_FILE", true));
  EXPECT_EQ(CabText(g_recorded, "WaterBackCmd_SRC_FILE"), "");
  EXPECT_EQ(CabText(g_recorded, "WaterBackCmd_SRC_PARENT"), "");
}

TEST_F(HostCommands, WatermarksStampTextOrAPageOfAnotherFile) {
  CWatermarkSettings w;
  w.Text = u"CONFIDENTIAL DRAFT";
  w.Pages.FirstPage = 1;
  w.Pages.LastPage = 1;
  w.HorizAlign = 1;
  w.VertAlign = 1;
  w.Opacity = 0.5;
  EXPECT_EQ(m_doc.ApplyWatermark(w), kAVCommandDone);
  std::string text = SavedText("marked.pdf");
  EXPECT_NE(text.find("CONFIDENTIAL DRAFT"), std::string::npos);
  const std::string first = qvtest::RunProgram({"pdftotext", "-f", "1", "-l", "1", L("marked.pdf"), "-"}).output;
  EXPECT_EQ(first.find("CONFIDENTIAL"), std::string::npos);  // page 2 only

  // Stamping a page of another file is not done on this host: the command fails and says so.
  Copy("rl_invoice.pdf", "stamp dir/invoice.pdf");
  w.Text.Empty();
  w.SourceFile = W("stamp dir/invoice.pdf");
  EXPECT_EQ(m_doc.ApplyWatermark(w), kAVCommandInError);
}

TEST_F(HostCommands, ReduceFileSizeMakesTheNextSaveUseObjectStreams) {
  CAcrobatDoc empty;
  EXPECT_EQ(empty.ReduceFileSize(), kAVCommandInError);
  EXPECT_EQ(m_doc.ReduceFileSize(), kAVCommandDone);
  ASSERT_TRUE(m_doc.SaveAsW(W("small.pdf")));
  EXPECT_TRUE(qvtest::QpdfCheck(L("small.pdf")));
  const std::string streams = qvtest::RunProgram({"qpdf", "--show-xref", L("small.pdf")}).output;
  EXPECT_NE(streams.find(": compressed"), std::string::npos);
  ASSERT_TRUE(m_doc.SaveAsW(W("again.pdf")));  // only the next save
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--show-xref", L("again.pdf")}).output.find(": compressed"), std::string::npos);
  // This host has no text recognition.
  EXPECT_EQ(m_doc.RunOcr(), kAVCommandInError);
}

TEST_F(HostCommands, ReleaseDocGivesUpOnlyWhatWasAcquired) {
  CAcrobatDoc attached(m_doc.m_pdDoc, true);
  attached.ReleaseDoc();
  EXPECT_FALSE(attached.m_bAcquired);
  ASSERT_TRUE(attached.Acquire());
  EXPECT_TRUE(attached.m_bAcquired);
  attached.ReleaseDoc();
  attached.ReleaseDoc();
  EXPECT_FALSE(attached.m_bAcquired);
  EXPECT_EQ(attached.m_pdDoc, m_doc.m_pdDoc);
  EXPECT_GT(PDDocGetNumPages(m_doc.m_pdDoc), 0);  // still open: released once
}

// What a certification by script leaves in the document: "Perms" "DocMDP" with permission level 1.
void Certify(PDDoc doc, const std::string&) {
  QPDF& qpdf = host::CheckDoc(doc)->document.Qpdf();
  qpdf.getRoot().replaceKey(
      "/Perms", QPDFObjectHandle::parse("<< /DocMDP << /Type /Sig /Reference [ << /Type /SigRef /TransformMethod /DocMDP "
                                        "/TransformParams << /Type /TransformParams /P 1 /V /1.2 >> >> ] >> >>"));
}

TEST_F(HostCommands, SigningSucceedsOnlyWhenTheDocumentEndsUpCertified) {
  CStringW message;
  EXPECT_FALSE(m_doc.SignDocument(false, message));
  EXPECT_EQ(std::u16string(message.GetString()), u"Document does not have signature fields to sign: report.pdf");
  EXPECT_TRUE(RecordedScripts().empty());
  // Scripts off: the hidden field's script is handed over, nothing is certified.
  EXPECT_FALSE(m_doc.SignDocument(true, message));
  EXPECT_EQ(std::u16string(message.GetString()), u"Document was not signed: report.pdf");
  ASSERT_EQ(RecordedScripts().size(), 1u);
  EXPECT_NE(RecordedScripts()[0].script.find("this.addField(\"_Signature\", \"signature\", this.numPages-1, aRect );"),
            std::string::npos);
  // A script that certifies: signed; afterwards the document refuses further signing.
  JavaScriptCommandAnswer().status = kAVCommandDone;
  JavaScriptCommandAnswer().effect = &Certify;
  EXPECT_TRUE(m_doc.SignDocument(true, message));
  EXPECT_TRUE(message.IsEmpty());
  EXPECT_FALSE(m_doc.SignDocument(true, message));
  EXPECT_EQ(std::u16string(message.GetString()), u"Document security settings do not permit document signing: report.pdf.");

  // Existing signature fields: a finished command alone certifies nothing.
  qvtest::WritePdfObjects(L("signable.pdf"),
                          [] {
                            std::vector<std::string> objects = qvtest::OnePageObjects("/AcroForm << /Fields [4 0 R] >>", "/Annots [4 0 R]");
                            objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig1) /Rect [0 0 0 0] /P 3 0 R >>");
                            return objects;
                          }());
  CAcrobatDoc signable;
  ASSERT_TRUE(signable.OpenW(W("signable.pdf")));
  JavaScriptCommandAnswer().effect = nullptr;
  EXPECT_FALSE(signable.CertifySignatureFields());
  JavaScriptCommandAnswer().effect = &Certify;
  EXPECT_TRUE(signable.CertifySignatureFields());
  EXPECT_FALSE(m_doc.CertifySignatureFields());  // no signature fields
}

}  // namespace
