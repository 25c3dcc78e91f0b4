// Dialogs from their templates, driven through their controls so that their own handlers run.
#include <gtest/gtest.h>

#include "ui/TestDialog.h"
#include "UiFixture.h"

class CNotice : public CDHtmlDialog {
 public:
  CNotice() : CDHtmlDialog(IDD_PROTECTED, IDR_PAGE) {}
  DECLARE_DHTML_EVENT_MAP()
};

BEGIN_DHTML_EVENT_MAP(CNotice)
  DHTML_EVENT_ONCLICK("ButtonOK", OnButtonOK)
  DHTML_EVENT_ONCLICK("ButtonCancel", OnButtonCancel)
END_DHTML_EVENT_MAP()

namespace {

class DialogTest : public UiTest {};

TEST_F(DialogTest, CheckBoxEnablesTheEditAndOkExchangesTheValues) {
  CTestDialog dlg;
  dlg.m_name = "initial";
  bool editWasDisabled = false;
  bool typingIntoDisabledEditRefused = false;
  QvUiSetDialogDriver(IDD_TEST, [&](HWND h) {
    editWasDisabled = !IsWindowEnabled(GetDlgItem(h, IDC_NAME));
    typingIntoDisabledEditRefused = !QvUiType(h, IDC_NAME, "ignored");
    EXPECT_TRUE(QvUiSetCheck(h, IDC_USE_NAME, true));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_NAME)));
    EXPECT_EQ(QvUiText(h, IDC_NAME), "initial");  // loaded by the data exchange
    EXPECT_TRUE(QvUiType(h, IDC_NAME, "Ann"));
    EXPECT_TRUE(QvUiType(h, IDC_COUNT, " 7 "));
    EXPECT_TRUE(QvUiSelectText(h, IDC_KIND, "fancy"));
    EXPECT_TRUE(QvUiClick(h, IDC_LARGE));
    EXPECT_TRUE(QvUiClick(h, IDOK));
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(editWasDisabled);
  EXPECT_TRUE(typingIntoDisabledEditRefused);
  EXPECT_EQ(dlg.m_useName, 1);
  EXPECT_STREQ(dlg.m_name.GetString(), "Ann");
  EXPECT_EQ(dlg.m_count, 7);
  EXPECT_EQ(dlg.m_kind, 1);
  EXPECT_EQ(dlg.m_size, 1);
  EXPECT_EQ(dlg.m_hWnd, nullptr);  // the window is gone after DoModal
  // Loading "initial" into the single-line edit reported a change, as the control does; then the typing.
  std::vector<std::string> expected = {"name-change", "use-name", "name-change", "kind 1"};
  EXPECT_EQ(dlg.m_events, expected);
  QvUiRecord shown = Last("dialog");
  EXPECT_EQ(shown.title, "Test Settings");
  EXPECT_EQ(shown.text, "100 CTestDialog");
  EXPECT_EQ(shown.answer, "IDOK");
}

TEST_F(DialogTest, ValidationFailureKeepsTheDialogOpenWithTheMessageAndFocus) {
  CTestDialog dlg;
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {{"42", "Please enter an integer between 1 and 10."},
                        {"0", "Please enter an integer between 1 and 10."},
                        {"abc", "Please enter an integer."},
                        {"3x", "Please enter an integer."},
                        {"99999999999", "Please enter an integer."}};
  QvUiSetDialogDriver(IDD_TEST, [&](HWND h) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      QvUiType(h, IDC_COUNT, c.typed);
      QvUiClick(h, IDOK);
      EXPECT_FALSE(QvDialogEnded(h, nullptr));
      QvUiRecord box = Last("messagebox");
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(box.detail, "ok, warning icon");
      EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_COUNT));
      DWORD start = 1;
      DWORD end = 0;
      SendMessageA(GetDlgItem(h, IDC_COUNT), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(start, 0u);
      EXPECT_EQ(end, std::string(c.typed).size());
    }
    QvUiType(h, IDC_COUNT, "10");
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_count, 10);
  EXPECT_EQ(Count("messagebox"), 5u);
}

TEST_F(DialogTest, DialogWithoutAnAnswerIsCancelledAndKeepsItsValues) {
  CTestDialog dlg;
  dlg.m_name = "kept";
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_STREQ(dlg.m_name.GetString(), "kept");
  EXPECT_EQ(Last("dialog").answer, "IDCANCEL (no answer: cancelled)");
}

TEST_F(DialogTest, DriverThatLeavesTheDialogOpenEndsInCancel) {
  CTestDialog dlg;
  QvUiSetDialogDriver("CTestDialog", [](HWND h) { QvUiType(h, IDC_COUNT, "5"); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_count, 1);
  EXPECT_EQ(Last("dialog").answer, "IDCANCEL (driver left it open: cancelled)");
}

TEST_F(DialogTest, OneShotAnswersAreUsedInOrderBeforeTheStandingDriver) {
  QvUiQueueDialogAnswer("CTestDialog", [](HWND h) { QvUiClick(h, IDOK); });
  QvUiQueueDialogAnswer("100", [](HWND h) { QvUiClick(h, IDCANCEL); });
  QvUiSetDialogDriver(IDD_TEST, [](HWND h) {
    QvUiType(h, IDC_COUNT, "2");
    QvUiClick(h, IDOK);
  });
  CTestDialog a;
  CTestDialog b;
  CTestDialog c;
  EXPECT_EQ(a.DoModal(), IDOK);
  EXPECT_EQ(b.DoModal(), IDCANCEL);
  EXPECT_EQ(c.DoModal(), IDOK);
  EXPECT_EQ(c.m_count, 2);
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);
}

TEST_F(DialogTest, ControlNotificationsReachTheirHandlers) {
  CTestDialog dlg;
  QvUiSetDialogDriver(IDD_TEST, [](HWND h) {
    EXPECT_TRUE(QvUiDoubleClick(h, IDC_LIST, 1));
    EXPECT_TRUE(QvUiSelect(h, IDC_FILES, 1));
    EXPECT_FALSE(QvUiSelect(h, IDC_FILES, 5));
    EXPECT_FALSE(QvUiClick(h, 4242));
    QvUiClick(h, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  std::vector<std::string> expected = {"list beta", "files 1 b.pdf"};
  EXPECT_EQ(dlg.m_events, expected);
}

TEST_F(DialogTest, NestedDialogAndFileDialogRunInsideAHandler) {
  CTestDialog dlg;
  QvUiQueueFiles({"/tmp/in/Report.pdf"});
  QvUiSetDialogDriver(IDD_NESTED, [](HWND h) {
    EXPECT_EQ(QvUiText(h, IDC_NOTE), "note");
    QvUiType(h, IDC_NOTE, "changed");
    QvUiClick(h, IDOK);
  });
  QvUiSetDialogDriver(IDD_TEST, [](HWND h) {
    QvUiClick(h, IDC_MORE);
    QvUiSetCheck(h, IDC_USE_NAME, true);
    QvUiClick(h, IDC_BROWSE);
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nestedResult, IDOK);
  EXPECT_STREQ(dlg.m_name.GetString(), "Z:\\tmp\\in\\Report.pdf");
  EXPECT_EQ(Last("open").detail, "filter PDF Document (*.pdf)|*.pdf|All Files (*.*)|*.*| ext pdf folder ");
  EXPECT_EQ(Last("dialog").text, "100 CTestDialog");
  EXPECT_EQ(QvUiJournal().front().title, "Nested \"quoted\" — café");
  // The table of the dialog (its report list with a header) is journaled row by row; the nested dialog
  // has none.
  EXPECT_EQ(Last("dialog").rows, (std::vector<std::string>{"a.pdf", "b.pdf"}));
  EXPECT_TRUE(QvUiJournal().front().rows.empty());
}

TEST_F(DialogTest, ControlsCarryTheTemplatesFont) {
  CTestDialog dlg;
  LOGFONTA lf{};
  QvUiSetDialogDriver(IDD_TEST, [&](HWND h) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(h, IDC_NAME), WM_GETFONT, 0, 0));
    EXPECT_TRUE(QvGetFontRecord(font, &lf));
    CFont* object = CWnd::FromHandle(h)->GetFont();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_hObject, font);
  });
  dlg.DoModal();
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");
  EXPECT_EQ(lf.lfHeight, -11);  // 8 points at 96 dots per inch, as a character height
}

TEST_F(DialogTest, MissingTemplateFailsWithMinusOne) {
  CDialog dlg(4711);
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(Last("dialog").answer, "-1 (no template or control class)");
}

TEST_F(DialogTest, ModelessDialogIsHiddenByItsCancelButtonThroughTheQueue) {
  CDialog progress;
  QvUiSetDialogDriver(IDD_PROGRESS, [](HWND h) { PostMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0); });
  ASSERT_TRUE(progress.Create(IDD_PROGRESS));
  progress.ShowWindow(SW_SHOW);
  EXPECT_TRUE(progress.IsWindowVisible());
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_FALSE(progress.IsWindowVisible());
  EXPECT_TRUE(::IsWindow(progress.m_hWnd));  // hidden, not destroyed
  HWND h = progress.m_hWnd;
  progress.DestroyWindow();
  EXPECT_FALSE(::IsWindow(h));
}

TEST_F(DialogTest, HtmlDialogClicksReachItsEventMap) {
  QvUiSetDialogDriver("CNotice", [](HWND h) {
    EXPECT_FALSE(QvUiHtmlClick(h, "Nothing"));
    EXPECT_TRUE(QvUiHtmlClick(h, "ButtonCancel"));
  });
  CNotice notice;
  EXPECT_EQ(notice.DoModal(), IDCANCEL);
  QvUiRecord page = Last("html");
  EXPECT_EQ(page.title, "104");
  EXPECT_NE(page.text.find("Notice page"), std::string::npos);
}

}  // namespace
