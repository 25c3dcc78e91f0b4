// Work handed to the host: its "JavaScript", "BatesCmd", "WatermarkCmd", "ReduceFileSize" and
// "PaperCapture" commands and the forms table's script call, on real files checked by qpdf and pdftotext.
#include "document/AcrobatDoc.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/CommandInputs.h"
#include "document/HostCommandSettings.h"
#include "foundation/FileNames.h"
#include "foundation/CabinetAccess.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/api/commands/CommandHandles.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/DocHandles.h"
#include "page/WaterBackParams.h"
#include "platform/win/Utf.h"

namespace {

using host::api::JavaScriptCommandAnswer;
using host::api::RecordedScripts;

// A stand-in for a host command that keeps a copy of the parameters it ran with.
ASCab g_recorded = nullptr;
// Work procedure that RecordCommand puts in place of a real command. It must duplicate the
// "Params" cabinet, because the tests read g_recorded after the call that ran the command has
// returned. The copy belongs to g_recorded: the next run or TearDown destroys it.
AVCommandStatus RecordParams(AVCommand cmd) {
  // One test may run a recorded command several times, and each run replaces the copy before it.
  // Cabinet pointers taken from an earlier recording must not be used after the next run.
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

// Fixture that starts each test with a fresh copy of report.pdf open in m_doc. The registered
// commands, the script answer and the recorded scripts are shared by the whole process, so they
// are put back around each test.
class HostCommands : public DocumentHost {
 protected:
  void SetUp() override {
    Copy("rl_report_multiline.pdf", "report.pdf");
    ASSERT_TRUE(m_doc.OpenW(W("report.pdf")));
    // The tests count recorded scripts exactly, so none may be left over from an earlier test.
    host::api::ResetJavaScriptCommand();
  }
  void TearDown() override {
    m_doc.Close();
    host::api::ResetJavaScriptCommand();
    host::api::RegisterBuiltInCommands();  // the real commands again over any recorder
    if (g_recorded) ASCabDestroy(g_recorded);
    // Set to null so that RecordParams in a later test does not destroy the same cabinet again.
    g_recorded = nullptr;
  }
  // Registers RecordParams under the name of a built-in command. Everything in the record but size
  // and Work stays zero, and the recorder stays in force until TearDown registers the built-in
  // commands again.
  void RecordCommand(const char* name) {
    AVCommandHandlerRec record{};
    record.size = sizeof record;
    record.Work = &RecordParams;
    host::api::RegisterHandlerRecord(name, record);
  }
  // The document saved and read back as text by pdftotext.
  std::string SavedText(const std::string& name) {
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. After a failed save the text is still read, and the caller's checks run on
    // whatever came out.
    EXPECT_TRUE(m_doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(L(name)));
    return qvtest::RunProgram({"pdftotext", "-layout", L(name), "-"}).output;
  }

  // Open from SetUp to TearDown. Stamps and certifications made through it stay in memory until it
  // is closed, so a test that needs an unmarked document reopens it or opens its own.
  CAcrobatDoc m_doc;
};

// Runs each prepared answer through all three ways of running a script: ExecuteJavaScript gives
// the raw command status, RunScript a bool, and RunScriptW a bool and the result text.
TEST_F(HostCommands, ScriptsAreRecordedAndAnsweredAsTheHostSays) {
  // The answer to prepare (status, raise, result) and what the document should make of it. A raise
  // of 0 raises nothing. In the last case the raise outweighs both the done status and the result
  // "x": the command status is 4, the bool false and the text empty.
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
    // Starts with a text of its own to show that RunScriptW overwrites it even when the script
    // fails.
    CStringW result(u"stale");
    // The wide script reaches the host as UTF-16BE and is recorded as what it says.
    EXPECT_EQ(m_doc.RunScriptW(u"app.alert(\"\u00e9\u20ac\");", result), c.runScript);
    EXPECT_EQ(std::u16string(result.GetString()), c.resultText);
    // A script is recorded whatever the answer, so there are three records also when the command
    // ends in error or raises.
    ASSERT_EQ(RecordedScripts().size(), 3u);
    EXPECT_EQ(RecordedScripts()[0].script, "this.a = 1;");
    EXPECT_EQ(RecordedScripts()[1].script, "this.b = 2;");
    // The same text in UTF-8: U+00E9 is C3 A9 and U+20AC is E2 82 AC.
    EXPECT_EQ(RecordedScripts()[2].script, "app.alert(\"\xC3\xA9\xE2\x82\xAC\");");
    EXPECT_EQ(RecordedScripts()[2].document, m_tree.Windows("report.pdf"));
  }
  // Nothing to run: nothing reaches the host.
  host::api::ResetJavaScriptCommand();
  CStringW result(u"stale");
  // A null script returns false before anything is recorded, and the wide form still empties its
  // result.
  EXPECT_FALSE(m_doc.RunScript(nullptr));
  EXPECT_FALSE(m_doc.RunScriptW(nullptr, result));
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_EQ(m_doc.ExecuteJavaScript(""), 4);  // an empty script still runs the command
  // The one record comes from the empty script; the two null calls left none.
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
  // Compares only the start of the script: the handler line and the 40 characters after it. Those
  // are the hash line (23 with its line break) and the first 17 of the logout line, which shows
  // that the logout comes before the new login.
  EXPECT_EQ(RecordedScripts()[1].script.substr(0, handler.size() + 40),
            (handler + "var hash = \"AB\\\"12\\\\\";\n" + logout).substr(0, handler.size() + 40));
  // With an id given, the login names a certificate, where the empty id above passes {} and lets
  // the user choose.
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
  // The reset above put back the default answer, which is an error, so success has to be set again
  // before the form's scripts run.
  JavaScriptCommandAnswer().status = kAVCommandDone;
  EXPECT_TRUE(form.DuplicateFormFields(names, 3));
  // With no names there is no field to copy, yet a document with a form still runs the script's
  // bare opening, "var f;".
  EXPECT_TRUE(form.DuplicateFormFields(CStringArray(), 0));
  EXPECT_TRUE(form.SyncAnnotScan());
  ASSERT_EQ(RecordedScripts().size(), 3u);
  // rfind with position 0 is a test for a prefix: it gives 0 only if the script starts with this
  // text. The second argument, 3, arrives unchanged as the page in addField.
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

// Pages 0 to 2 count from zero and include both ends, so a start number of 7 gives 7, 8 and 9,
// padded to four digits. Page index 1 therefore reads back as INV-0008/Q.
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
  // Cuts the tag from the last "<word" before the number up to its closing ">", so that sscanf
  // reads the box of this word and not of another.
  const std::string line = box.substr(box.rfind("<word", word), word - box.rfind("<word", word));
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin, &xMax, &yMax), 4);
  // The box is in points on a page of 595.276 by 841.89. The right edge should be at 565.276, give
  // or take 2.
  EXPECT_NEAR(xMax, 595.276 - 30, 2);
  // pdftotext measures y from the top of the page, so low on the page means a large yMin: more
  // than 791.89.
  EXPECT_GT(yMin, 841.89 - 30 - 20);
}

TEST_F(HostCommands, BatesAndWatermarkParametersAreFiledWhereTheCommandsLookForThem) {
  RecordCommand("BatesCmd");
  CBatesSettings s;
  s.Prefix = u"P";
  s.NumDigits = 6;
  s.Alignment = 1;
  s.InFooter = 3;
  // Half of the 16-bit range. It is filed as 32768 / 65536, exactly 0.5, which is why Color1 below
  // can be compared without a tolerance.
  s.Color[0] = 0x8000;
  s.FontName = "Courier";
  s.StartPage = 2;
  s.EndPage = 5;
  EXPECT_EQ(m_doc.AddBatesNumbers(s), kAVCommandDone);
  ASSERT_NE(g_recorded, nullptr);
  // InFooter 3 leads to the FOOTER branch and Alignment 1 to CENTER. The last argument keeps the
  // lookup from creating missing cabinets, so that the null checks here and below mean something.
  ASCab field = GetCabAtPath(g_recorded, "HeadFoot/FOOTER/Foot/CENTER", false);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(CabText(field, "0BatesPrefix"), "P");
  EXPECT_EQ(ASCabGetInt(field, "0BatesNumDigits", 0), 6);
  EXPECT_EQ(AtomAt(field, "0FontName"), "Courier");
  EXPECT_EQ(ASCabGetInt(field, "0Style", 0), 6);
  ASCab headFoot = ASCabGetCab(g_recorded, "HeadFoot");
  EXPECT_DOUBLE_EQ(ASCabGetDouble(headFoot, "Color1", -1), 0.5);
  EXPECT_EQ(AtomAt(headFoot, "ColorSpace"), "DeviceRGB");
  // The range is filed as it was set, with no shift to page numbers that count from one.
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
  // The default is the opposite of the expected value, here and in the FROM_FILE check further
  // down, so that a missing key fails the test.
  EXPECT_TRUE(ASCabGetBool(nested, "FROM_FILE", false));
  EXPECT_EQ(AtomAt(nested, "COLORSPACE"), "DeviceRGB");
  EXPECT_NEAR(ASCabGetDouble(nested, "COLOR4", 0), 0.4, 1e-4);
  // The path is split after its last backslash: the name goes into one text and the folder, with
  // its trailing backslash, into the other.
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
  // Page indexes count from zero, so this range is the second page alone, the page that pdftotext
  // calls 2.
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

}

// The pixels of a page (1-based) at 72 dpi, pdftoppm's PPM body.
std::vector<unsigned char> PagePixels(const std::string& pdf, int page, int& width) {
  const std::string stem = pdf + ".p" + std::to_string(page);
  // With -singlefile the output is the stem plus ".pgm", without a page number, and -gray gives
  // one byte per pixel.
  qvtest::RunProgram({"pdftoppm", "-r", "72", "-gray", "-f", std::to_string(page), "-l", std::to_string(page),
                      "-singlefile", pdf, stem});
  std::ifstream in(stem + ".pgm", std::ios::binary);
  std::string magic;
  // If the picture was not made, height stays 0 and the function returns no pixels.
  int height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Skips the single whitespace byte between the header and the pixels. Without this, every pixel
  // would be read one place off.
  in.get();
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return pixels;
}

TEST_F(HostCommands, WatermarkFromAFileDrawsItsPageOverOrUnderThePagesOwn) {
  Copy("rl_invoice.pdf", "stamp dir/invoice.pdf");
  const std::string own = qvtest::RunProgram({"pdftotext", "-f", "2", "-l", "2", L("report.pdf"), "-"}).output;
  int width = 0;
  // The page before any stamp, drawn by the same program at the same size, so that pixels can be
  // compared index by index.
  const std::vector<unsigned char> before = PagePixels(L("report.pdf"), 2, width);
  // Each pass opens report.pdf afresh and saves under another name, so the stamp of the first pass
  // is not in the second.
  for (bool onTop : {true, false}) {
    SCOPED_TRACE(onTop ? "on top" : "behind");
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("report.pdf")));
    CWatermarkSettings w;
    w.SourceFile = W("stamp dir/invoice.pdf");
    w.SourcePage = 0;
    w.IsWatermark = onTop;
    w.Pages.FirstPage = 1;
    w.Pages.LastPage = 1;
    w.HorizAlign = 1;
    w.VertAlign = 1;
    w.Scale = 0.5;
    w.Opacity = 1.0;
    ASSERT_EQ(doc.ApplyWatermark(w), kAVCommandDone);
    const std::string name = onTop ? "over.pdf" : "under.pdf";
    ASSERT_TRUE(doc.SaveAsW(W(name)));
    doc.Close();
    EXPECT_TRUE(qvtest::QpdfCheck(L(name)));
    // The page keeps its text and shows the invoice's; the other pages show no invoice.
    const std::string second = qvtest::RunProgram({"pdftotext", "-f", "2", "-l", "2", L(name), "-"}).output;
    for (const char* line : {"Brightwater Test Supplies Ltd.", "Invoice No: INV-2024-0042"})
      EXPECT_NE(second.find(line), std::string::npos) << line;
    // Word by word: lines of the two pages at one height may be read interleaved.
    std::istringstream ownWords(own);
    for (std::string word; ownWords >> word;) {
      EXPECT_NE(second.find(word), std::string::npos) << word;
    }
    for (const char* page : {"1", "3"}) {
      const std::string other = qvtest::RunProgram({"pdftotext", "-f", page, "-l", page, L(name), "-"}).output;
      EXPECT_EQ(other.find("Brightwater"), std::string::npos) << page;
    }
    // Drawn: every dark pixel of the page stays dark (the invoice is white where it has nothing, so only
    // the drawing on top may cover), and the half-size invoice darkens pixels in the middle of the page.
    int w2 = 0;
    const std::vector<unsigned char> after = PagePixels(L(name), 2, w2);
    ASSERT_EQ(after.size(), before.size());
    size_t keptDark = 0, wasDark = 0, newDark = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] < 128) {
        ++wasDark;
        // The limit is looser than the 128 that made the pixel dark, to allow for small changes at
        // the edges of strokes: a pixel that goes from 120 to 150 still counts as kept.
        if (after[i] < 160) ++keptDark;
      } else if (after[i] < 128) {
        ++newDark;
      }
    }
    // Guards the checks below against blank pages, and against two empty pictures, whose sizes
    // would also be equal.
    ASSERT_GT(wasDark, 1000u);
    if (onTop) {
      // A stamp on top may cover a little of the page. Of 2000 dark pixels, more than 1940 must
      // remain.
      EXPECT_GT(keptDark, wasDark * 97 / 100);
    } else {
      EXPECT_EQ(keptDark, wasDark);  // nothing covers the page's own drawing
    }
    EXPECT_GT(newDark, 500u);
  }
}

TEST_F(HostCommands, WaterBackCommandStampsTextOrAFilePageAndReportsOnlyFailureAsFalse) {
  Copy("rl_invoice.pdf", "invoice.pdf");
  const std::string invoiceWord = "INVOICE";
  // The word must be readable in the source file itself, or looking for it on the stamped page
  // would prove nothing.
  ASSERT_NE(qvtest::RunProgram({"pdftotext", L("invoice.pdf"), "-"}).output.find(invoiceWord), std::string::npos);
  // Read with the same -layout option as SavedText uses, since the failing cases compare the two
  // texts as a whole.
  const std::string before = qvtest::RunProgram({"pdftotext", "-layout", L("report.pdf"), "-"}).output;
  struct Case {
    const char* text;
    const char* sourceFile;  // stamped from this file's first page when set
    bool expected;
    const char* seen;  // on page 2, never on page 1
  } const cases[] = {
      {"REVIEWED COPY", nullptr, true, "REVIEWED COPY"},
      {"", "invoice.pdf", true, "INVOICE"},
      {"", "absent.pdf", false, nullptr},
      {"", nullptr, false, nullptr},  // nothing to stamp
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(c.sourceFile ? c.sourceFile : ""));
    // Reopens the file so that no case sees the stamp of an earlier one. The cases that fail
    // expect the untouched text.
    m_doc.Close();
    ASSERT_TRUE(m_doc.OpenW(W("report.pdf")));
    CWaterBackParams params;
    params.SetDefaults();
    params.SetText(CStringW(c.text));
    params.SetPageRange(1, 1, true, true);
    // Set after SetDefaults so that this value is the one in force. A level stamp is read back by
    // pdftotext as one phrase.
    ASCabPutInt(params.GetCab(), "ROTATION", 0);
    if (c.sourceFile) {
      // The three entries belong together: the flag chooses a file over text, and name and folder
      // are given apart, as ApplyWatermark files them.
      ASCabPutBool(params.GetCab(), "FROM_FILE", true);
      PutCabStringW("WaterBackCmd_SRC_FILE", params.GetCab(), CStringW(c.sourceFile));
      PutCabStringW("WaterBackCmd_SRC_PARENT", params.GetCab(), GetFolderWithSlashW(W(c.sourceFile)));
    }
    EXPECT_EQ(m_doc.RunWaterBackCommand(params), c.expected);
    const std::string name = "waterback" + std::to_string(++n) + ".pdf";
    const std::string text = SavedText(name);
    // A case without an expected text is a failing one: the command returned false, and the saved
    // document must read just as before.
    if (!c.seen) {
      EXPECT_EQ(text, before);
      continue;
    }
    const std::string first = qvtest::RunProgram({"pdftotext", "-f", "1", "-l", "1", L(name), "-"}).output;
    const std::string second = qvtest::RunProgram({"pdftotext", "-f", "2", "-l", "2", L(name), "-"}).output;
    EXPECT_EQ(first.find(c.seen), std::string::npos);
    EXPECT_NE(second.find(c.seen), std::string::npos) << second;
  }
  // No document is open here, so the command must fail although its parameters hold a text to
  // stamp.
  CAcrobatDoc closed;
  CWaterBackParams params;
  params.SetDefaults();
  params.SetText(CStringW(u"x"));
  EXPECT_FALSE(closed.RunWaterBackCommand(params));
}

TEST_F(HostCommands, AWatermarkSourceThatCannotBeReadFailsTheCommandNamingIt) {
  // Has a PDF header but no objects, so the file is found and only reading it fails.
  m_tree.Write("damaged.pdf", "%PDF-1.4\nnot really a document\n");
  Copy("rl_invoice.pdf", "invoice.pdf");
  // The page is an index from zero while the report counts from one, so 4 is reported as page 5.
  struct Case {
    const char* file;
    int page;
    const char* says;
  } const cases[] = {
      {"absent.pdf", 0, "there is no such file"},
      {"damaged.pdf", 0, "not a readable PDF file"},
      {"invoice.pdf", 4, "has no page 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The command is built by hand because its reports are read from the command object, which
    // ApplyWatermark does not hand back.
    AVCommand cmd = AVCommandNew(ASAtomFromString("WatermarkCmd"));
    ASSERT_NE(cmd, nullptr);
    ASCab params = ASCabNew();
    ASCab nested = ASCabNew();
    ASCabPutBool(nested, "FROM_FILE", true);
    ASCabPutInt(nested, "SRCPAGE", c.page);
    // From here nested belongs to params, so only params is destroyed below.
    ASCabPutCab(params, "WaterBackCmd", nested);
    PutCabStringW("WaterBackCmd_SRC_FILE", params, CStringW(c.file));
    PutCabStringW("WaterBackCmd_SRC_PARENT", params, GetFolderWithSlashW(W(c.file)));
    AVCommandSetParams(cmd, params);
    ASCabDestroy(params);
    // The document must be attached before the command is executed.
    SetCommandInputs(cmd, m_doc.m_pdDoc, CString(m_tree.Windows("report.pdf").c_str()));
    EXPECT_EQ(AVCommandExecute(cmd), kAVCommandInError);
    ASSERT_EQ(cmd->Reports().size(), 1u);
    const std::string report = cmd->Reports()[0].message;
    EXPECT_NE(report.find(c.file), std::string::npos) << report;
    EXPECT_NE(report.find(c.says), std::string::npos) << report;
    AVCommandDestroy(cmd);
  }
  // The document is as it was.
  EXPECT_EQ(SavedText("unchanged.pdf"), qvtest::RunProgram({"pdftotext", "-layout", L("report.pdf"), "-"}).output);
}

TEST_F(HostCommands, ReduceFileSizeMakesTheNextSaveUseObjectStreams) {
  CAcrobatDoc empty;
  // Without an open document there is nothing to reduce, and the command ends in error.
  EXPECT_EQ(empty.ReduceFileSize(), kAVCommandInError);
  EXPECT_EQ(m_doc.ReduceFileSize(), kAVCommandDone);
  ASSERT_TRUE(m_doc.SaveAsW(W("small.pdf")));
  EXPECT_TRUE(qvtest::QpdfCheck(L("small.pdf")));
  const std::string streams = qvtest::RunProgram({"qpdf", "--show-xref", L("small.pdf")}).output;
  // qpdf lists an object that lies in an object stream as "compressed", so a single such entry
  // shows that the save used them.
  EXPECT_NE(streams.find(": compressed"), std::string::npos);
  ASSERT_TRUE(m_doc.SaveAsW(W("again.pdf")));  // only the next save
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--show-xref", L("again.pdf")}).output.find(": compressed"), std::string::npos);
  // This host has no text recognition.
  EXPECT_EQ(m_doc.RunOcr(), kAVCommandInError);
}

TEST_F(HostCommands, ReleaseDocGivesUpOnlyWhatWasAcquired) {
  // A second object on the PDDoc that m_doc has open. A release too many here would take the
  // document away from m_doc, which the page count at the end would show.
  CAcrobatDoc attached(m_doc.m_pdDoc, true);
  attached.ReleaseDoc();
  EXPECT_FALSE(attached.m_bAcquired);
  ASSERT_TRUE(attached.Acquire());
  EXPECT_TRUE(attached.m_bAcquired);
  attached.ReleaseDoc();
  // The first call cleared m_bAcquired, so this one must do nothing.
  attached.ReleaseDoc();
  EXPECT_FALSE(attached.m_bAcquired);
  // Releasing gives up the hold on the document but keeps the pointer, which is why Acquire above
  // could work after a release.
  EXPECT_EQ(attached.m_pdDoc, m_doc.m_pdDoc);
  EXPECT_GT(PDDocGetNumPages(m_doc.m_pdDoc), 0);  // still open: released once
}

// What a certification by script leaves in the document: "Perms" "DocMDP" with permission level 1.
void Certify(PDDoc doc, const std::string&) {
  // Works on the open document itself, so that the caller sees the certification as soon as the
  // script command returns, with no save or reopening.
  QPDF& qpdf = host::CheckDoc(doc)->document.Qpdf();
  qpdf.getRoot().replaceKey(
      "/Perms", QPDFObjectHandle::parse("<< /DocMDP << /Type /Sig /Reference [ << /Type /SigRef /TransformMethod /DocMDP "
                                        "/TransformParams << /Type /TransformParams /P 1 /V /1.2 >> >> ] >> >>"));
}

TEST_F(HostCommands, SigningSucceedsOnlyWhenTheDocumentEndsUpCertified) {
  CStringW message;
  // With false no field may be added, and the report has no signature fields. The call therefore
  // fails before any script is run.
  EXPECT_FALSE(m_doc.SignDocument(false, message));
  EXPECT_EQ(std::u16string(message.GetString()), u"Document does not have signature fields to sign: report.pdf");
  EXPECT_TRUE(RecordedScripts().empty());
  // Scripts off: the hidden field's script is handed over, nothing is certified.
  EXPECT_FALSE(m_doc.SignDocument(true, message));
  EXPECT_EQ(std::u16string(message.GetString()), u"Document was not signed: report.pdf");
  ASSERT_EQ(RecordedScripts().size(), 1u);
  // The script adds its own field on the last page; page numbers in scripts count from zero, hence
  // numPages-1.
  EXPECT_NE(RecordedScripts()[0].script.find("this.addField(\"_Signature\", \"signature\", this.numPages-1, aRect );"),
            std::string::npos);
  // A script that certifies: signed; afterwards the document refuses further signing.
  JavaScriptCommandAnswer().status = kAVCommandDone;
  JavaScriptCommandAnswer().effect = &Certify;
  // The message still holds the text of the failed attempt, so this also shows that success clears
  // it.
  EXPECT_TRUE(m_doc.SignDocument(true, message));
  EXPECT_TRUE(message.IsEmpty());
  // The "Perms" entry left by the first signing is still in the open document, and it alone
  // changes the outcome: the script would certify again if it were run.
  EXPECT_FALSE(m_doc.SignDocument(true, message));
  EXPECT_EQ(std::u16string(message.GetString()), u"Document security settings do not permit document signing: report.pdf.");

  // Existing signature fields: a finished command alone certifies nothing.
  qvtest::WritePdfObjects(L("signable.pdf"),
                          [] {
                            // One object is both the field and its widget, so 4 0 R stands in the
                            // form's fields and in the page's annotations. It gets the number 4
                            // because it follows the three objects of the one-page document.
                            std::vector<std::string> objects = qvtest::OnePageObjects("/AcroForm << /Fields [4 0 R] >>", "/Annots [4 0 R]");
                            objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig1) /Rect [0 0 0 0] /P 3 0 R >>");
                            return objects;
                          }());
  CAcrobatDoc signable;
  ASSERT_TRUE(signable.OpenW(W("signable.pdf")));
  // The status stays at done, so the command succeeds but changes nothing. The result must come
  // from the state of the document, not from the command status.
  JavaScriptCommandAnswer().effect = nullptr;
  EXPECT_FALSE(signable.CertifySignatureFields());
  JavaScriptCommandAnswer().effect = &Certify;
  EXPECT_TRUE(signable.CertifySignatureFields());
  EXPECT_FALSE(m_doc.CertifySignatureFields());  // no signature fields
}

}  // namespace
