// Menu items and their title paths, the host product, alerts and PDF strings, against the host's menu bar.
#include <gtest/gtest.h>

#include <string>

#include "FoundationHost.h"
#include "foundation/ExtensionIdentifier.h"
#include "foundation/HostMenusViews.h"
#include "host/api/core/HostFacts.h"
#include "host/ui/Menus.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinUiAnswers.h"

namespace {

class HostMenusViewsTest : public FoundationHost {
 protected:
  void SetUp() override {
    host::ResetFacts();
    host::ui::ResetMenus();
    QvUiReset();
  }
  void TearDown() override {
    host::ResetFacts();
    host::ui::ResetMenus();
    QvUiReset();
  }
  static std::string LastAlert() {
    auto journal = QvUiJournal();
    return journal.empty() ? std::string() : journal.back().text;
  }
};

int g_runs = 0;
void CountRun(void*) { ++g_runs; }
ASBool Disabled(void*) { return false; }
std::vector<ASAtom> g_clientData;
void Record(void* data) { g_clientData.push_back(static_cast<ASAtom>(reinterpret_cast<uintptr_t>(data))); }

TEST_F(HostMenusViewsTest, BatchEditItemTellsTheEdition) {
  EXPECT_TRUE(HasBatchEditMenuItem());
  host::Facts().batchEdition = false;
  host::ui::ResetMenus();
  EXPECT_FALSE(HasBatchEditMenuItem());
  EXPECT_EQ(host::ui::OutstandingAcquisitions(), 0);
}

TEST_F(HostMenusViewsTest, TitlePathsDropAcceleratorMarks) {
  AVMenubar bar = AVAppGetMenubar();
  AVMenu extensions = AVMenubarAcquireMenuByName(bar, "Extensions");
  AVMenu tools = AVMenuNew("&Tools", "T:Menu", gExtensionID);
  AVMenuItem item = AVMenuItemNew("Save &As && More", "T:SaveAs", nullptr, false, 0, 0, nullptr, gExtensionID);
  AVMenuAddMenuItem(tools, item, APPEND_MENUITEM);
  AVMenuItem toolsItem = AVMenuItemNew("&Tools", "T:Tools", tools, false, 0, 0, nullptr, gExtensionID);
  AVMenuAddMenuItem(extensions, toolsItem, APPEND_MENUITEM);

  CString path, title;
  ASSERT_TRUE(GetMenuItemTitlePath("T:SaveAs", path));
  char extensionsTitle[256] = {};
  AVMenuGetTitle(extensions, extensionsTitle, sizeof extensionsTitle);
  std::string plainExtensions;
  for (const char* p = extensionsTitle; *p; ++p)
    if (*p != '&') plainExtensions += *p;
  EXPECT_EQ(std::string(path.GetString()), plainExtensions + ">Tools>Save As & More");
  GetMenuItemTitle("T:SaveAs", title);
  EXPECT_STREQ(title.GetString(), "Save &As && More");
  GetMenuItemTitle("T:None", title);
  EXPECT_TRUE(title.IsEmpty());
  EXPECT_FALSE(GetMenuItemTitlePath("T:None", path));

  // Executing by name: only an enabled item runs.
  g_runs = 0;
  AVMenuItemSetExecuteProc(item, &CountRun, nullptr);
  EXPECT_TRUE(ExecuteMenuItemByName("T:SaveAs"));
  AVMenuItemSetComputeEnabledProc(item, &Disabled, nullptr);
  EXPECT_FALSE(ExecuteMenuItemByName("T:SaveAs"));
  EXPECT_FALSE(ExecuteMenuItemByName("T:None"));
  EXPECT_EQ(g_runs, 1);

  // A procedure for the whole tree: each item gets its own name atom as client data.
  g_clientData.clear();
  SetMenuTreeItemProc(tools, &Record);
  EXPECT_TRUE(ExecuteMenuItemByName("T:Tools"));
  AVMenuItemSetComputeEnabledProc(item, nullptr, nullptr);
  EXPECT_TRUE(ExecuteMenuItemByName("T:SaveAs"));
  EXPECT_EQ(g_clientData, (std::vector<ASAtom>{ASAtomFromString("T:Tools"), ASAtomFromString("T:SaveAs")}));

  AVMenuItemRelease(item);
  AVMenuItemRelease(toolsItem);
  AVMenuRelease(tools);
  AVMenuRelease(extensions);
  EXPECT_EQ(host::ui::OutstandingAcquisitions(), 0);
}

TEST_F(HostMenusViewsTest, ProductNamesIgnoreCase) {
  EXPECT_TRUE(IsHostProductExchangePro());
  EXPECT_FALSE(IsHostProductExchange());
  host::Facts().product = "exchange";
  EXPECT_FALSE(IsHostProductExchangePro());
  EXPECT_TRUE(IsHostProductExchange());
}

TEST_F(HostMenusViewsTest, AlertsShowTheTextAndCutLongLists) {
  ShowTextAlert(u"Fertig: 3 Dateien \u00fcberpr\u00fcft");
  EXPECT_EQ(LastAlert(), "Fertig: 3 Dateien \u00fcberpr\u00fcft");
  CStringArray lines;
  for (const char* l : {"one", "two", "three", "four", "five"}) lines.Add(l);
  ShowListAlert("Header", lines, 3);
  EXPECT_EQ(LastAlert(), "Header\none\ntwo\nthree\n.................");
  ShowListAlert("Header", lines, 5);
  EXPECT_EQ(LastAlert(), "Header\none\ntwo\nthree\nfour\nfive\n");
}

TEST_F(HostMenusViewsTest, PdfTextNeedsItsTerminatorWithinTheLimit) {
  CString out;
  EXPECT_FALSE(PDFTextToHostString(nullptr, out));
  ASSERT_TRUE(PDFTextToHostString("Caf\xE9", out));  // PDFDocEncoding é
  EXPECT_STREQ(out.GetString(), "Caf\xC3\xA9");
  const char utf16[] = "\xFE\xFF\x00H\x00i\x00\x00";
  ASSERT_TRUE(PDFTextToHostString(utf16, out));
  EXPECT_STREQ(out.GetString(), "Hi");
  std::string longest(4027, 'a');
  EXPECT_TRUE(PDFTextToHostString(longest.c_str(), out));
  std::string tooLong(4028, 'a');  // no terminator within 4028 bytes
  EXPECT_FALSE(PDFTextToHostString(tooLong.c_str(), out));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_TRUE(HasUtf16Marker("\xFE\xFF"));
  EXPECT_FALSE(HasUtf16Marker("\xFF\xFE"));
  EXPECT_FALSE(HasUtf16Marker(nullptr));
}

TEST_F(HostMenusViewsTest, CosStringsBecomeNarrowAndWideStrings) {
  PDDoc pdDoc = PDDocCreate();
  CosDoc doc = PDDocGetCosDoc(pdDoc);
  CString narrow;
  CStringW wide;
  CosObj empty = CosNewString(doc, false, "", 0);
  EXPECT_FALSE(CosStringToString(empty, narrow));
  EXPECT_TRUE(narrow.IsEmpty());
  EXPECT_FALSE(CosStringToStringW(empty, wide));
  CosObj text = CosNewString(doc, false, "\xFE\xFF\x04\x1F\x00!", 6);
  ASSERT_TRUE(CosStringToString(text, narrow));
  EXPECT_STREQ(narrow.GetString(), "\xD0\x9F!");
  ASSERT_TRUE(CosStringToStringW(text, wide));
  EXPECT_EQ(std::u16string(wide.GetString()), u"\u041F!");
  PDDocClose(pdDoc);
}

}  // namespace
