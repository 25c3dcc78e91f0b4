// Operations on the standard controls, through window messages on the control models.
#include <gtest/gtest.h>

#include <string>

#include "foundation/DialogControls.h"
#include "platform/mfc/ui/ControlModels.h"

namespace {

class DialogControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QvRegisterControlClasses();
    m_parent = CreateWindowExA(0, "Static", "dialog", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(m_parent); }

  CWnd* Make(const char* cls, const char* text, DWORD style, int id) {
    HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 100, m_parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    return CWnd::FromHandle(h);
  }

  HWND m_parent = nullptr;
};

TEST_F(DialogControlsTest, CombosCarryItemData) {
  CWnd* combo = Make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST, 100);
  EXPECT_FALSE(SelectComboItemByData(*combo, 5));  // empty: nothing to select
  EXPECT_EQ(GetSelectedComboItemData(*combo, 77), 77u);
  FillPageSubsetCombo(*combo);
  EXPECT_EQ(combo->SendMessage(CB_GETCOUNT), 3);
  EXPECT_EQ(GetSelectedComboItemData(*combo, 77), 77u);  // nothing selected yet
  EXPECT_TRUE(SelectComboItemByData(*combo, 2));
  EXPECT_EQ(GetSelectedComboItemData(*combo, 77), 2u);
  EXPECT_FALSE(SelectComboItemByData(*combo, 9));
  EXPECT_EQ(combo->SendMessage(CB_GETCURSEL), 0);
  CWnd* fonts = Make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST, 101);
  FillFontCombo(*fonts);
  EXPECT_EQ(fonts->SendMessage(CB_GETCOUNT), 18);
  EXPECT_EQ(fonts->SendMessage(CB_GETCURSEL), 0);
  CWnd* standard = Make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST, 103);
  FillStandardFontCombo(*standard);
  EXPECT_EQ(standard->SendMessage(CB_GETCOUNT), 14);
  EXPECT_EQ(standard->SendMessage(CB_GETCURSEL), 0);
  EXPECT_EQ(standard->SendMessage(CB_GETITEMDATA, 6), 6);
  char face[64] = {0};
  standard->SendMessage(CB_GETLBTEXT, 6, reinterpret_cast<LPARAM>(face));
  EXPECT_STREQ(face, "Arial Italic");
  EXPECT_TRUE(SelectComboItemByData(*standard, 13));
  EXPECT_EQ(standard->SendMessage(CB_GETCURSEL), 13);
}

TEST_F(DialogControlsTest, ListViewTextsAndSelection) {
  CWnd* list = Make(WC_LISTVIEWA, "", LVS_REPORT, 102);
  EXPECT_EQ(InsertListColumnW(*list, 0, u"Name", 120), 0);
  EXPECT_EQ(InsertListColumnW(*list, 1, u"Size", 60), 1);
  for (int i = 0; i < 3; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<WCHAR*>(i == 1 ? u"abc" : u"other");
    list->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_TRUE(SetListItemTextW(*list, 1, 1, u"12 kB"));
  EXPECT_TRUE(SetListItemTextAndImageW(*list, 2, 0, u"\u00e9t\u00e9", 1));
  CStringW text;
  GetListItemTextW(*list, 1, 0, text);
  EXPECT_EQ(text.GetLength(), 3);
  EXPECT_EQ(std::u16string(text.GetString()), u"abc");
  GetListItemTextW(*list, 1, 1, text);
  EXPECT_EQ(std::u16string(text.GetString()), u"12 kB");
  EXPECT_EQ(FindListItemByText(*list, u"abc"), 1);
  EXPECT_EQ(FindListItemByText(*list, u"\u00e9t\u00e9"), 2);
  EXPECT_EQ(FindListItemByText(*list, u"none"), -1);
  EXPECT_EQ(SelectListItem(*list, 2), 2);
  EXPECT_EQ(list->SendMessage(LVM_GETSELECTEDCOUNT), 1);
  EXPECT_EQ(list->SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(list->SendMessage(LVM_GETSELECTIONMARK), 2);
  BeginControlUpdate(*list);
  EXPECT_NE(list->GetStyle() & 0x2000, 0u);
  EndControlUpdate(*list);
  EXPECT_EQ(list->GetStyle() & 0x2000, 0u);
}

TEST_F(DialogControlsTest, RichEditRangesKeepTheCaretAndTheUndo) {
  CWnd* edit = Make(RICHEDIT_CLASSA, "", ES_MULTILINE, 103);
  SetRichEditTextW(*edit, u"Hello world");
  EXPECT_TRUE(edit->SendMessage(EM_CANUNDO));
  CHARRANGE caret{3, 3};
  edit->SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  CStringW text;
  GetRichEditTextW(*edit, text);
  EXPECT_EQ(std::u16string(text.GetString()), u"Hello world");
  GetRichEditTextRangeW(*edit, text, 6, 11);
  EXPECT_EQ(std::u16string(text.GetString()), u"world");
  CHARRANGE now{};
  edit->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&now));
  EXPECT_EQ(now.cpMin, 3);
  EXPECT_EQ(now.cpMax, 3);
  SetRichEditTextRangeW(*edit, u"there", 6, 11);
  GetRichEditTextW(*edit, text);
  EXPECT_EQ(std::u16string(text.GetString()), u"Hello there");
  FINDTEXTEXW find{};
  EXPECT_TRUE(FindRichEditTextW(*edit, u"there", find, 0, -1));
  EXPECT_EQ(find.chrgText.cpMin, 6);
  EXPECT_FALSE(FindRichEditTextW(*edit, u"absent", find, 0, -1));
  ReplaceRichEditSelectionW(*edit, u"+");
  GetRichEditTextW(*edit, text);
  EXPECT_EQ(std::u16string(text.GetString()), u"Hel+lo there");
  SetRichEditTextWithFont(*edit, u"plain", "Courier New", 10);
  GetRichEditTextW(*edit, text);
  EXPECT_EQ(std::u16string(text.GetString()), u"plain");
}

TEST_F(DialogControlsTest, NumbersAndFontsFromWindows) {
  CWnd* edit = Make(WC_EDITA, "42abc", 0, 104);
  EXPECT_EQ(GetWindowInt(edit, 0, 100, -1), 42);
  edit->SetWindowText("abc");
  EXPECT_EQ(GetWindowInt(edit, 0, 100, -1), 0);
  EXPECT_EQ(GetWindowInt(edit, 1, 100, -1), -1);
  SetWindowInt(edit, -17);
  CString text;
  edit->GetWindowText(text);
  EXPECT_STREQ(text.GetString(), "-17");
  EXPECT_EQ(GetWindowInt(nullptr, 0, 1, 5), 5);

  EXPECT_EQ(GetWindowFontHeight(edit), 0);  // no font yet
  CFont font;
  CreateBoldFont(edit, font, 0, "Tahoma");
  EXPECT_EQ(font.m_hObject, nullptr);
  CFont base;
  base.CreatePointFont(80, "Tahoma");
  LOGFONTA lf{};
  base.GetLogFont(&lf);
  lf.lfHeight = -11;
  CFont eleven;
  eleven.CreateFontIndirect(&lf);
  edit->SetFont(&eleven);
  EXPECT_EQ(GetWindowFontHeight(edit), -11);
  CreateBoldFont(edit, font, 1, "Tahoma");
  ASSERT_TRUE(font.GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, -10);
  EXPECT_EQ(lf.lfWeight, 700);
  CFont normal;
  CreateNormalFont(edit, normal, -2, "Arial");
  ASSERT_TRUE(normal.GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
}

TEST_F(DialogControlsTest, TooltipsAndRecreatedControls) {
  CWnd* button = Make(WC_BUTTONA, "Go", 0, 105);
  EXPECT_EQ(CreateToolTip(0, m_parent, "tip"), nullptr);
  EXPECT_EQ(CreateToolTip(999, m_parent, "tip"), nullptr);
  HWND tip = CreateToolTip(105, m_parent, "Runs it");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  DestroyWindow(tip);

  CWnd* list = Make(WC_LISTVIEWA, "", LVS_REPORT, 106);
  CWnd holder;
  ASSERT_TRUE(holder.SubclassWindow(list->m_hWnd));
  HWND old = holder.m_hWnd;
  RecreateControl(holder, CWnd::FromHandle(m_parent), 107);
  EXPECT_FALSE(IsWindow(old));
  ASSERT_TRUE(IsWindow(holder.m_hWnd));
  EXPECT_EQ(GetDlgCtrlID(holder.m_hWnd), 107);
  char cls[64] = {};
  GetClassNameA(holder.m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, WC_LISTVIEWA);
  EXPECT_NE(GetWindowLongA(holder.m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  (void)button;
}

}  // namespace
