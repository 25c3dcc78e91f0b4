// The control models answer the raw control messages the system sends.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/mfc/ui/AfxUi.h"
#include "platform/mfc/ui/ControlModels.h"

namespace {

class ControlModelsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    QvRegisterControlClasses();
    parent = CreateWindowExA(0, "Static", "parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent);
    UiTest::TearDown();
  }
  HWND Make(const char* cls, DWORD style, int id) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  HWND parent = nullptr;
};

TEST_F(ControlModelsTest, ComboKeepsDataSortsAndFindsWithoutCase) {
  HWND combo = Make("ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 10);
  for (const char* s : {"pear", "Apple", "fig"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PEAR")), 2);
  EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 1, 77), TRUE);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 77);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  char16_t item[8] = {};
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item)), 5);
  EXPECT_EQ(std::u16string(item), u"Apple");
  EXPECT_EQ(QvUiText(parent, 10), "Apple");  // a drop-down list shows its selection
  CComboBox* object = static_cast<CComboBox*>(CWnd::FromHandle(combo));
  EXPECT_EQ(object->GetCount(), 3);
}

TEST_F(ControlModelsTest, ListViewCellsStatesAndSearch) {
  HWND list = Make("SysListView32", LVS_REPORT, 11);
  CListCtrl view;
  view.Attach(list);
  view.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
  view.InsertItem(0, "abc");
  view.InsertItem(1, "def");
  view.SetItemText(1, 2, "third column");
  LVITEMW item{};
  char16_t buffer[1025] = {};
  item.mask = LVIF_TEXT;
  item.iItem = 0;
  item.pszText = buffer;
  item.cchTextMax = 1025;
  EXPECT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(buffer).size(), 3u);
  EXPECT_STREQ(view.GetItemText(1, 2).GetString(), "third column");
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = u"DEF";
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);
  view.SetItemState(-1, 0, LVIS_SELECTED);
  view.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(view.GetSelectedCount(), 1u);
  POSITION pos = view.GetFirstSelectedItemPosition();
  EXPECT_EQ(view.GetNextSelectedItem(pos), 1);
  EXPECT_EQ(pos, nullptr);
  view.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(view.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
  view.Detach();
}

TEST_F(ControlModelsTest, RichEditRangesKeepTheSelectionAndUndo) {
  HWND edit = Make("RichEdit20W", ES_MULTILINE, 12);
  SETTEXTEX set{ST_KEEPUNDO | ST_SELECTION, 1200};
  CHARRANGE all{0, -1};
  SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  SendMessageA(edit, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(u"h\u00e9llo world"));
  CHARRANGE caret{2, 2};
  SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  // Read a range the way the system does: select it, read the selection, restore the caret.
  CHARRANGE saved{};
  SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&saved));
  CHARRANGE range{6, -1};
  SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  char16_t buffer[32] = {};
  GETTEXTEX get{sizeof buffer, GT_SELECTION, 1200, nullptr, nullptr};
  EXPECT_EQ(SendMessageA(edit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_EQ(std::u16string(buffer), u"world");
  SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&saved));
  CHARRANGE now{};
  SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&now));
  EXPECT_EQ(now.cpMin, 2);
  EXPECT_EQ(now.cpMax, 2);
  FINDTEXTEXW find{{0, -1}, u"WORLD", {0, 0}};
  EXPECT_EQ(SendMessageA(edit, EM_FINDTEXTEXW, FR_DOWN, reinterpret_cast<LPARAM>(&find)), 6);
  EXPECT_EQ(find.chrgText.cpMax, 11);
  EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessageA(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(GetWindowTextLengthW(edit), 0);
}

TEST_F(ControlModelsTest, SpinShowsItsPositionInTheBuddyAndProgressClamps) {
  HWND buddy = Make("Edit", 0, 13);
  HWND spin = Make("msctls_updown32", UDS_AUTOBUDDY | UDS_SETBUDDYINT, 14);
  EXPECT_EQ(SendMessageA(spin, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(buddy));
  SendMessageA(spin, UDM_SETRANGE32, 1, 50);
  SendMessageA(spin, UDM_SETPOS32, 0, 99);
  EXPECT_EQ(SendMessageA(spin, UDM_GETPOS32, 0, 0), 50);
  EXPECT_EQ(QvUiText(parent, 13), "50");
  HWND bar = Make("msctls_progress32", 0, 15);
  SendMessageA(bar, PBM_SETRANGE32, 0, 11);
  SendMessageA(bar, PBM_SETPOS, 20, 0);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 11);
}

TEST_F(ControlModelsTest, MultiLineEditReportsNoChangeForProgramText) {
  class Watcher : public CWnd {
   public:
    int changes = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
      if (HIWORD(wParam) == EN_CHANGE) ++changes;
      return TRUE;
    }
  } watcher;
  watcher.SubclassWindow(parent);
  HWND single = Make("Edit", 0, 16);
  HWND multi = Make("Edit", ES_MULTILINE, 17);
  SetWindowTextA(single, "a");
  SetWindowTextA(multi, "b");
  EXPECT_EQ(watcher.changes, 1);
  QvUiType(parent, 17, "typed");
  EXPECT_EQ(watcher.changes, 2);
  SendMessageA(single, EM_LIMITTEXT, 3, 0);
  QvUiType(parent, 16, "abcdef");
  EXPECT_EQ(QvUiText(parent, 16), "abc");
  watcher.UnsubclassWindow();
}

TEST_F(ControlModelsTest, TemporaryObjectsHaveTheControlsClass) {
  HWND button = Make("Button", BS_AUTOCHECKBOX, 18);
  CButton* b = dynamic_cast<CButton*>(CWnd::FromHandle(button));
  ASSERT_NE(b, nullptr);
  b->SetCheck(BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent, 18), static_cast<UINT>(BST_CHECKED));
}

}  // namespace

namespace {

// A control class that handles its own click (as a link-like static does) keeps it from the parent.
class CClickableStatic : public CStatic {
 public:
  int clicks = 0;

 protected:
  afx_msg void OnClicked() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};

}  // namespace

BEGIN_MESSAGE_MAP(CClickableStatic, CStatic)
  ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

namespace {

TEST_F(ControlModelsTest, ReflectedNotificationsReachTheControlObject) {
  class Parent : public CWnd {
   public:
    int commands = 0;
    BOOL OnCmdMsg(UINT, int, void*, void*) override {
      ++commands;
      return TRUE;
    }
  } owner;
  owner.SubclassWindow(parent);
  HWND link = Make("Static", SS_NOTIFY, 19);
  HWND plain = Make("Static", SS_NOTIFY, 20);
  CClickableStatic clickable;
  clickable.SubclassWindow(link);
  EXPECT_TRUE(QvUiClick(parent, 19));
  EXPECT_TRUE(QvUiClick(parent, 20));
  EXPECT_EQ(clickable.clicks, 1);
  EXPECT_EQ(owner.commands, 1);  // only the plain static's click
  static_cast<void>(plain);
  clickable.UnsubclassWindow();
  owner.UnsubclassWindow();
}

}  // namespace

namespace {

class CTicking : public CWnd {
 public:
  std::vector<UINT_PTR> ticks;

 protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent) { ticks.push_back(nIDEvent); }
  DECLARE_MESSAGE_MAP()
};

}  // namespace

BEGIN_MESSAGE_MAP(CTicking, CWnd)
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

TEST_F(ControlModelsTest, TimersTickOnlyWhenFiredAndStopWhenKilled) {
  CTicking window;
  window.SubclassWindow(Make("Static", 0, 21));
  EXPECT_EQ(window.SetTimer(7, 500, nullptr), 7u);
  EXPECT_FALSE(QvFireTimer(window.m_hWnd, 8));
  EXPECT_TRUE(QvFireTimer(window.m_hWnd, 7));
  EXPECT_TRUE(window.KillTimer(7));
  EXPECT_FALSE(QvFireTimer(window.m_hWnd, 7));
  EXPECT_EQ(window.ticks, std::vector<UINT_PTR>{7});
  window.UnsubclassWindow();
}

}  // namespace
