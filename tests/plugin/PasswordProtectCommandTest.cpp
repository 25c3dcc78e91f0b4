// The password-protect menu command on real files: the dialogs answered as a user would, every output
// checked with qpdf, and bad inputs left byte-identical with their problem records.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ListViewRows.h"
#include "PluginHost.h"
#include "TempTree.h"
#include "host/api/pdf/DocHandles.h"
#include "host/ui/UiSession.h"
#include "plugin/PasswordProtectCommand.h"
#include "plugin/QuorvantaApp.h"
#include "resources/SecurityDialogIds.h"
#include "resources/resource.h"
#include "testkit/PasswordProtectAnswers.h"
#include "tests/host/PdfFiles.h"

namespace {

namespace fs = std::filesystem;

// Real PDFs of different producers (cairo, gropdf, Ghostscript, LibreOffice, pdfTeX, ReportLab).
const char* const kProducers[] = {"cairo_truetype_links.pdf", "groff_ms_gropdf.pdf", "gs_type1_custom_encoding.pdf",
                                  "lo_form_pdfa2b.pdf",       "pdftex_hyperref_labels.pdf", "rl_outlines_labels.pdf"};

// The tests queue their dialog answers first and then run the menu command, or fill
// gPasswordProtectSettings by hand and call PasswordProtectFiles directly. Those settings belong
// to the process and outlive a test, so SetUp puts them into a known state.
class PasswordProtectCommandTest : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    Load();
    gPasswordProtectSettings.Reset();
    gPasswordProtectSettings.FileMapping.RemoveAll();
    gPasswordProtectSettings.UseFileMapping = false;
    // Method 3 gives the AESv3 encryption with R = 6 that the first test looks for in qpdf's
    // output.
    gPasswordProtectSettings.EncryptionMethod = 3;
  }

  // A writable copy of a test PDF (the committed ones are read-only).
  std::string CopyPdf(const std::string& name, const std::string& relative) {
    const std::string target = m_tree.Linux(relative);
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(qvtest::DataPath("pdf/" + name), target, fs::copy_options::overwrite_existing);
    // copy_file carries the source's permissions over, so without this the copy would be read-only
    // and the command would refuse to save it.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    return target;
  }

  // The settings dialog's answer for one run (the input folder's is AnswerInputFolder).
  void AnswerSettings(const std::string& open, const std::string& perm, bool useTable = false) {
    // The answer runs later, inside Run, when the arguments of this call are gone, so the lambda
    // captures by value. An empty password leaves its half of the dialog as it is, and useTable
    // has an effect only together with an open password.
    QvUiQueueDialogAnswer(std::to_string(IDD_SECURITY_SETTINGS), [=](HWND h) {
      if (!open.empty()) {
        RequireOpenPassword(h, open);
        QvUiSetCheck(h, IDC_USE_LOOKUP_TABLE, useTable);
      }
      if (!perm.empty()) RestrictPermissions(h, perm);
      QvUiClick(h, IDOK);
    });
  }
  // The dialogs run inside this call, so every answer has to be queued before it. A failed
  // assertion here leaves only this helper, and the test goes on after it.
  void Run() {
    std::string error;
    ASSERT_TRUE(host::ui::ExecuteMenuItemByName("ZNDK:QuorvantaPasswordProtect", &error)) << error;
  }
  std::vector<std::string> AlertTexts() {
    std::vector<std::string> texts;
    for (const QvUiRecord& r : Records("alert")) texts.push_back(r.text);
    return texts;
  }

  // Returns -1 whenever qpdf exits with anything but 0, which is how the tests recognise a
  // rejected password. A file qpdf merely warns about would give -1 too, since its exit status is
  // then 3.
  static int Pages(const std::string& file, const std::string& password) {
    qvtest::ProgramRun run = qvtest::RunProgram({"qpdf", "--show-npages", "--password=" + password, file});
    return run.exitCode == 0 ? std::stoi(run.output) : -1;
  }

  qvtest::TempTree m_tree;
};

const char kConfirm[] =
    "Press OK button to start password-protecting files.\nAll input PDF files will be modified. Make sure to "
    "keep backup copies of the original files.";

TEST_F(PasswordProtectCommandTest, EveryFileOfTheFolderOpensOnlyWithTheChosenPasswords) {
  std::vector<std::string> files;
  std::vector<int> pages;
  for (const char* name : kProducers) {
    // The size is read before the new entry is added, so files 0, 2 and 4 go to "in/" and files 1,
    // 3 and 5 to "in/sub/". The run must therefore descend into subfolders to reach all six.
    files.push_back(CopyPdf(name, std::string("in/") + (files.size() % 2 ? "sub/" : "") + name));
    // Counted before the files are encrypted, to be compared afterwards with the count seen
    // through the new password.
    pages.push_back(Pages(files.back(), ""));
  }
  AnswerInputFolder(m_tree.Linux("in"));
  AnswerSettings("Open-Pass 1", "Owner#Pass");
  // This button answers the confirmation. The closing note is an alert as well, but needs no
  // queued answer.
  QvUiQueueButton(IDOK);
  Run();

  auto alerts = Records("alert");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].text, kConfirm);
  EXPECT_EQ(alerts[1].text, "6 out of 6 documents have been successfully processed.");
  // No answer left over means that each dialog expected above did appear.
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    // With --requires-password, qpdf exits with 0 when the file cannot be opened without a
    // password.
    EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", files[i]}).exitCode, 0);
    EXPECT_EQ(Pages(files[i], "wrong"), -1);
    EXPECT_EQ(Pages(files[i], "Open-Pass 1"), pages[i]);
    qvtest::ProgramRun shown = qvtest::RunProgram({"qpdf", "--show-encryption", "--password=Open-Pass 1", files[i]});
    // The line break belongs to the search text so that the number has to end after the 6.
    EXPECT_NE(shown.output.find("R = 6\n"), std::string::npos) << shown.output;
    for (const char* line : {"Supplied password is user password", "file encryption method: AESv3",
                             "print low resolution: allowed", "print high resolution: not allowed",
                             "modify forms: allowed", "modify other: not allowed", "modify annotations: not allowed",
                             "extract for any purpose: not allowed"})
      EXPECT_NE(shown.output.find(line), std::string::npos) << line << "\n" << shown.output;
    // qpdf tells which of the two passwords it was given, so this check and the one for the user
    // password would notice if they were swapped.
    qvtest::ProgramRun owner = qvtest::RunProgram({"qpdf", "--show-encryption", "--password=Owner#Pass", files[i]});
    EXPECT_NE(owner.output.find("Supplied password is owner password"), std::string::npos) << owner.output;
  }
  // The confirmed choices became the process-wide settings.
  EXPECT_STREQ(gPasswordProtectSettings.Password.GetString(), "Open-Pass 1");
  EXPECT_EQ(gPasswordProtectSettings.EncryptionMethod, 3);
  EXPECT_TRUE(Records("messagebox").empty());
}

TEST_F(PasswordProtectCommandTest, ListedFilesGetTheirOwnOpenPassword) {
  const std::string a = CopyPdf("rl_outlines_labels.pdf", "in/Alpha.pdf");
  const std::string b = CopyPdf("groff_ms_gropdf.pdf", "in/beta.pdf");
  const std::string c = CopyPdf("cairo_truetype_links.pdf", "in/gamma.pdf");
  // The text typed below replaces the whole table, so this entry must not survive as the password
  // of Alpha.pdf.
  gPasswordProtectSettings.FileMapping.SetAt("alpha.pdf", "stale");
  AnswerInputFolder(m_tree.Linux("in"));
  // Answers are matched by dialog id, so this one can be queued ahead of the settings dialog that
  // opens the table editor.
  QvUiQueueDialogAnswer(std::to_string(IDD_EDIT_LOOKUP_TABLE), [](HWND h) {
    // Doubled quotes inside a quoted field stand for one, so the first password is a"b, and the
    // quoted comma belongs to the second. The name is typed in capitals while the file is
    // Alpha.pdf, so the match has to ignore case.
    QvUiType(h, IDC_LOOKUP_TABLE_TEXT, "ALPHA.PDF, \"a\"\"b\"\r\nbeta.pdf, \"c,d\"\r\n");
    QvUiClick(h, IDOK);
  });
  QvUiQueueDialogAnswer(std::to_string(IDD_SECURITY_SETTINGS), [](HWND h) {
    RequireOpenPassword(h, "global");
    QvUiSetCheck(h, IDC_USE_LOOKUP_TABLE, true);
    // The click opens the table editor as a modal dialog, and its queued answer has run by the
    // time the click returns.
    QvUiClick(h, IDC_EDIT_LOOKUP_TABLE);
    QvUiClick(h, IDOK);
  });
  QvUiQueueButton(IDOK);
  Run();
  EXPECT_EQ(AlertTexts().back(), "3 out of 3 documents have been successfully processed.");
  EXPECT_GT(Pages(a, "a\"b"), 0);
  EXPECT_EQ(Pages(a, "global"), -1);
  EXPECT_GT(Pages(b, "c,d"), 0);
  EXPECT_EQ(Pages(b, "global"), -1);
  // gamma.pdf is not in the table, so it gets the general password.
  EXPECT_GT(Pages(c, "global"), 0);
}

// The table starts switched on and lists this very file, so it would supply "from-table" if the
// command looked at the table without first asking whether an open password is wanted at all.
TEST_F(PasswordProtectCommandTest, TableSwitchedOffWithTheOpenPasswordGivesNoOpenPassword) {
  const std::string listed = CopyPdf("rl_outlines_labels.pdf", "in/listed.pdf");
  gPasswordProtectSettings.PasswordProtect = true;
  gPasswordProtectSettings.Password = "was-set";
  gPasswordProtectSettings.UseFileMapping = true;
  gPasswordProtectSettings.FileMapping.SetAt("listed.pdf", "from-table");
  AnswerInputFolder(m_tree.Linux("in"));
  QvUiQueueDialogAnswer(std::to_string(IDD_SECURITY_SETTINGS), [](HWND h) {
    // The lookup box shows ticked; the user switches the open password off and restricts printing only.
    QvUiSetCheck(h, IDC_REQUIRE_OPEN_PASSWORD, false);
    // The permissions are filled in step by step here because this test needs printing set to
    // "None".
    QvUiSetCheck(h, IDC_RESTRICT_PERMISSIONS, true);
    QvUiType(h, IDC_PERM_PASSWORD, "owner");
    QvUiType(h, IDC_PERM_PASSWORD_REPEAT, "owner");
    QvUiSelectText(h, IDC_ALLOW_PRINTING, "None");
    QvUiClick(h, IDOK);
  });
  QvUiQueueButton(IDOK);
  Run();
  EXPECT_EQ(AlertTexts().back(), "1 out of 1 documents have been successfully processed.");
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", listed}).exitCode, 3);  // encrypted, opens without one
  // No password is passed, so this also shows that the file can be read without one.
  qvtest::ProgramRun shown = qvtest::RunProgram({"qpdf", "--show-encryption", listed});
  EXPECT_NE(shown.output.find("print low resolution: not allowed"), std::string::npos) << shown.output;
}

// Each bad input fails for a different reason at a different stage, next to one good file that
// must still be processed. Files that cannot be opened are reported as warnings, while refused
// security settings and failed saves are errors.
TEST_F(PasswordProtectCommandTest, BadInputsGetTheirProblemRecordsAndStayByteIdentical) {
  struct Bad {
    std::string path;
    std::string message;
    bool isError;
  };
  const std::string good = CopyPdf("lo_form_pdfa2b.pdf", "in/a_good.pdf");
  // The copies are made while this list is being built. e_text.pdf is only a path at this point
  // and is written afterwards.
  std::vector<Bad> bad = {
      {CopyPdf("qpdf_enc_aes_256.pdf", "in/b_protected.pdf"),
       "Cannot open input document. Document can be already password protected.", false},
      {CopyPdf("damaged_truncated.pdf", "in/c_damaged.pdf"),
       "Cannot open input document. The file is damaged and could not be repaired, or it is not a PDF file: " +
           hosttest::QpdfReadFailure(qvtest::DataPath("pdf/damaged_truncated.pdf")) + ".",
       false},
      {CopyPdf("damaged_broken_xref.pdf", "in/d_repairable.pdf"), "Cannot open input document. The file is damaged.",
       false},
      {m_tree.Linux("in/e_text.pdf"), "Cannot open input document. The file is not a PDF document.", false},
      {CopyPdf("rl_report_multiline.pdf", "in/f_readonly.pdf"),
       "An error occured while trying to save the document. The file is read-only.", true},
      {CopyPdf("qpdf_enc_owner_only_restricted.pdf", "in/g_restricted.pdf"),
       "Cannot apply security settings. Please check document access permissions.", true},
      {CopyPdf("rl_attachment.pdf", "in/locked/h_in_locked_folder.pdf"),
       "An error occured while trying to save the document. Its folder cannot be written.", true},
  };
  m_tree.Write("in/e_text.pdf", "just some text, no PDF at all\n");
  // Index 4 is f_readonly.pdf, so the order of the list matters here. The mode is set after
  // copying because CopyPdf adds write permission.
  chmod(bad[4].path.c_str(), 0444);
  // The file in this folder stays writable itself, but nothing new can be created beside it, which
  // makes the save fail for a different reason than the read-only file does.
  chmod(m_tree.Linux("in/locked").c_str(), 0555);
  std::vector<std::string> before;
  // Kept in the order of the bad list, so that one index serves both.
  for (const Bad& b : bad) before.push_back(qvtest::ReadBytes(b.path));

  AnswerInputFolder(m_tree.Linux("in"));
  AnswerSettings("user", "owner");
  QvUiQueueButton(IDOK);
  std::vector<ListRow> rows;
  std::string prompt;
  // The prompt and the rows are copied while the dialog is open, because its controls are gone
  // once the click on OK has closed it.
  QvUiQueueDialogAnswer("CDlgErrorReport", [&](HWND h) {
    prompt = QvUiText(h, IDC_PROBLEM_PROMPT);
    rows = ListRows(GetDlgItem(h, IDC_PROBLEM_LIST));
    QvUiClick(h, IDOK);
  });
  Run();
  // Restored before any assertion that could end the test, since files cannot be deleted from a
  // folder that denies writing.
  chmod(m_tree.Linux("in/locked").c_str(), 0755);

  // The eight documents are the good file and the seven bad ones.
  EXPECT_EQ(prompt, "1 out of 8 documents have been successfully processed.\nThe following errors and warnings were "
                    "encountered during the processing:");
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{kConfirm});  // no note: the results dialog instead
  EXPECT_GT(Pages(good, "user"), 0);
  ASSERT_EQ(rows.size(), bad.size());
  // Nine slots let the numbers 1 to 8 serve as indexes directly. Seven of them get used, and the
  // remaining number belongs to the good file.
  std::vector<bool> numbers(bad.size() + 2, false);
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(bad[i].path);
    EXPECT_EQ(qvtest::ReadBytes(bad[i].path), before[i]);
    // The leading backslash makes the comparison cover the whole file name and not just the end of
    // a longer one. Rows are looked up by name, so the test does not depend on their order.
    const std::string windowsName = "\\" + fs::path(bad[i].path).filename().string();
    const ListRow* row = nullptr;
    for (const ListRow& r : rows)
      if (r.text[1].size() > windowsName.size() &&
          r.text[1].compare(r.text[1].size() - windowsName.size(), windowsName.size(), windowsName) == 0)
        row = &r;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text[0], bad[i].message);
    EXPECT_EQ(row->text[1].rfind("Z:\\", 0), 0u) << row->text[1];
    // Image 1 marks an error and image 0 a warning.
    EXPECT_EQ(row->image, bad[i].isError ? 1 : 0);
    const int number = std::stoi(row->text[2]);
    ASSERT_TRUE(number >= 1 && number <= 8);
    // The number is a file's place among all eight inputs, so no two problems may share one.
    EXPECT_FALSE(numbers.at(number)) << "number used twice";
    numbers.at(number) = true;
  }
  // No temporary file stays behind.
  for (const auto& entry : fs::recursive_directory_iterator(m_tree.Linux("in")))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// Counts the host's document opens by file.
struct OpenCounter : host::DocumentFileObserver {
  // The host is given the address of this object, so it signs off again in its destructor and must
  // stay in place in between.
  OpenCounter() { host::AddDocumentFileObserver(this); }
  ~OpenCounter() override { host::RemoveDocumentFileObserver(this); }
  // Counts are kept under the Linux path, so lookups have to use that form and not the Windows
  // one.
  void Opening(const std::string& linuxPath, const std::u16string&) override { ++opens[linuxPath]; }
  void Closed(const std::string&) override {}
  std::map<std::string, int> opens;
};

// A file that fails is opened once: its problem names the host's reason for the failed open or save,
// kept by the document object, and the file keeps its bytes.
TEST_F(PasswordProtectCommandTest, AFileThatFailsIsOpenedOnceAndItsProblemNamesTheHostsReason) {
  m_tree.Write("in/cut.pdf", qvtest::ReadBytes(qvtest::DataPath("pdf/damaged_truncated.pdf")));
  // An encryption dictionary wrong about its key length: the content decrypts to bytes that do not decode.
  m_tree.Write("in/wrong-key.pdf", hosttest::PdfWithWrongKeyLength("BT /F1 24 Tf 20 100 Td (Hello) Tj ET"));
  m_tree.Write("in/loop.pdf", hosttest::PdfWithPageTreeLoop());
  // The files are added in this order and the problems are expected in the same order, so one
  // index fits the cases, the saved bytes and the problems.
  const struct {
    std::string name;
    std::string message;  // the whole message, or its start when it ends with "object "
  } cases[] = {
      {"cut.pdf", "Cannot open input document. The file is damaged and could not be repaired, or it is not a PDF "
                  "file: " + hosttest::QpdfReadFailure(m_tree.Linux("in/cut.pdf")) + "."},
      {"wrong-key.pdf", "An error occured while trying to save the document. The document could not be saved: the "
                        "content of page 1 cannot be decoded: error decoding stream data for object "},
      {"loop.pdf", "Cannot open input document. The file is damaged. The page tree of the document contains a cycle."},
  };
  // Calling PasswordProtectFiles directly skips the dialogs, so the test fills in the settings
  // itself.
  CStringWArray files;
  std::vector<std::string> before;
  for (const auto& c : cases) {
    files.Add(CStringW(m_tree.WindowsW("in/" + c.name).c_str()));
    before.push_back(m_tree.Read("in/" + c.name));
  }
  gPasswordProtectSettings.PasswordProtect = true;
  gPasswordProtectSettings.Password = "pw";
  CProblemDescriptionArray problems;
  OpenCounter counter;
  // The result is the number of files processed successfully.
  EXPECT_EQ(PasswordProtectFiles(files, problems, nullptr), 0);
  ASSERT_EQ(problems.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string message = problems[i].m_message.GetString();
    const std::string& expected = cases[i].message;
    // "object " is 7 characters long. An expected text ending in it is compared as a prefix only,
    // because the real message goes on with details that the test leaves open.
    if (expected.size() > 7 && expected.compare(expected.size() - 7, 7, "object ") == 0) {
      EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
    } else {
      EXPECT_EQ(message, expected);
    }
    // Opening the file a second time just to find out the reason would make this 2.
    EXPECT_EQ(counter.opens[m_tree.Linux("in/" + cases[i].name)], 1);
    EXPECT_EQ(m_tree.Read("in/" + cases[i].name), before[i]);
  }
  // The exact listing also shows that a failed save leaves no extra file in the folder.
  EXPECT_EQ(qvtest::Listing(m_tree.Linux("in")), (std::vector<std::string>{"cut.pdf", "loop.pdf", "wrong-key.pdf"}));
}

// The missing file comes first, so the second problem also shows that a failure does not stop the
// run.
TEST_F(PasswordProtectCommandTest, ProblemRecordsNameTheFileItsNumberAndTheReason) {
  qvtest::TempTree tree;
  // The file has a PDF name but starts with a PostScript header, so it exists and still cannot be
  // opened as a PDF.
  tree.Write("x/note.pdf", "%!PS-Adobe-3.0\n");
  CStringWArray files;
  files.Add(CStringW(tree.WindowsW("x/missing.pdf").c_str()));
  files.Add(CStringW(tree.WindowsW("x/note.pdf").c_str()));
  gPasswordProtectSettings.PasswordProtect = true;
  gPasswordProtectSettings.Password = "pw";
  CProblemDescriptionArray problems;
  EXPECT_EQ(PasswordProtectFiles(files, problems, nullptr), 0);
  ASSERT_EQ(problems.GetSize(), 2);
  EXPECT_STREQ(problems[0].m_message.GetString(), "Cannot open input document. The file does not exist.");
  EXPECT_EQ(std::string(problems[1].m_fileName.GetString()), tree.Windows("x/note.pdf"));
  // Numbers start at 1 and follow the position in the list, so the second file gets 2.
  EXPECT_EQ(problems[1].m_fileNumber, 2);
  EXPECT_FALSE(problems[1].m_isError);

  // Settings that ask for no password: the file is saved as it was given, unprotected.
  const std::string plain = CopyPdf("rl_outlines_labels.pdf", "plain.pdf");
  // Reset switches the password off. The same call then counts the file as processed, although
  // there is nothing to protect it with.
  gPasswordProtectSettings.Reset();
  files.RemoveAll();
  files.Add(CStringW(m_tree.WindowsW("plain.pdf").c_str()));
  problems.RemoveAll();
  EXPECT_EQ(PasswordProtectFiles(files, problems, nullptr), 1);
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", plain}).exitCode, 2);  // not encrypted
}

TEST_F(PasswordProtectCommandTest, EachRefusalEndsTheCommandWithoutTouchingAFile) {
  const std::string file = CopyPdf("rl_outlines_labels.pdf", "in/a.pdf");
  const std::string original = qvtest::ReadBytes(file);
  gPasswordProtectSettings.Password = "before";
  gPasswordProtectSettings.PasswordProtect = true;

  // Cancel in the input dialog.
  QvUiQueueDialogAnswer("CDlgAddFiles", [](HWND h) { QvUiClick(h, IDCANCEL); });
  // The command ends at the first dialog, so no answer for the settings dialog is queued.
  Run();
  // Cancel in the settings dialog.
  AnswerInputFolder(m_tree.Linux("in"));
  QvUiQueueDialogAnswer(std::to_string(IDD_SECURITY_SETTINGS), [](HWND h) { QvUiClick(h, IDCANCEL); });
  Run();
  // A cancelled settings dialog must leave the process-wide settings as they were.
  EXPECT_STREQ(gPasswordProtectSettings.Password.GetString(), "before");
  // Settings confirmed, then the confirmation declined: the settings are kept, no file changes.
  AnswerInputFolder(m_tree.Linux("in"));
  // The empty second argument leaves the permissions alone, so only the open password changes.
  AnswerSettings("after", "");
  QvUiQueueButton(IDCANCEL);
  Run();
  EXPECT_STREQ(gPasswordProtectSettings.Password.GetString(), "after");
  EXPECT_EQ(qvtest::ReadBytes(file), original);
  // Three runs give a single confirmation, because the first two end before reaching it. The
  // declined run adds no closing note either.
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{kConfirm});
  EXPECT_TRUE(Records("dialog").size() >= 4u);
}

TEST_F(PasswordProtectCommandTest, ProgressWindowOnlyForMoreThanTenFiles) {
  // The two counts lie on either side of the limit: 10 files run without the window and 11 with
  // it.
  for (int count : {10, 11}) {
    SCOPED_TRACE(count);
    // A new tree for each round keeps the first round's files out of the second round's count.
    qvtest::TempTree tree;
    for (int i = 0; i < count; ++i) {
      const std::string target = tree.Linux("in/f" + std::to_string(100 + i) + ".pdf");
      fs::create_directories(fs::path(target).parent_path());
      fs::copy_file(qvtest::DataPath("pdf/qpdf_rotate_0_90_180_270.pdf"), target);
      fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    }
    int monitors = 0;
    // A driver may stay unused, which suits the round without the window, where a queued answer
    // would be left over.
    QvUiSetDialogDriver(IDD_PROGRESS_MONITOR, [&](HWND) { ++monitors; });
    AnswerInputFolder(tree.Linux("in"));
    AnswerSettings("pw", "");
    QvUiQueueButton(IDOK);
    Run();
    EXPECT_EQ(monitors, count > 10 ? 1 : 0);
    char expected[80];
    snprintf(expected, sizeof expected, "%d out of %d documents have been successfully processed.", count, count);
    EXPECT_EQ(AlertTexts().back(), expected);
    // The driver refers to this round's monitors variable, so it has to be dropped before that
    // goes out of scope.
    QvUiReset();
  }
}

}  // namespace
