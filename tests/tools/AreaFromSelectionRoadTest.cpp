// "Rename PDF Files..." answered from an answers file while a document view holds a text selection: the
// page-area component's editor takes its area from the selection ("Set From Selected Text"), measured on
// the page that holds it as that page is displayed, and the area reaches "AutoRenameFiles.cfg".
#include <gtest/gtest.h>

#include <string>

#include "../plugin/PluginHost.h"
#include "NamingPdf.h"
#include "TempTree.h"
#include "document/AcrobatDoc.h"
#include "foundation/CabFile.h"
#include "foundation/FileOperations.h"
#include "host/ui/AnswersFile.h"
#include "host/ui/PageViews.h"
#include "host/ui/UiSession.h"
#include "platform/hostapi/HostCalls.h"
#include "plugin/QuorvantaApp.h"
#include "tools/AutoRenameJob.h"

namespace {

class AreaFromSelectionRoadTest : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    Load();
    DeleteFileLong(SettingsPath());  // every test starts without the settings of an earlier run
  }
  static CString SettingsPath() { return GetQuorvantaApp()->m_settingsFolder + "AutoRenameFiles.cfg"; }
  // The settings the rename dialog left in "AutoRenameFiles.cfg"; the components' count is what was read.
  static CRenameSettings SavedSettings() {
    CRenameSettings settings;
    if (ASCab cab = LoadCabFromFile(SettingsPath())) {
      settings.Load(cab);
      ASCabDestroy(cab);
    }
    return settings;
  }
  // The rename dialog adds one page-area component, whose editor takes the sample PDF, presses "Set From
  // Selected Text" in points and OK; the file list that follows is not answered, which ends the command.
  void RunRename() {
    const std::string answers = "dialog 170\n  click 1020\n  click 1\nend\n"
                                "dialog 178\n  click 1257\n  click 1\nend\n"
                                "open " + m_tree.Linux("sample.pdf") + "\n"
                                "dialog 132\n  select 1114 \"Points\"\n  click 1205\n  click 1\nend\n";
    std::string error;
    ASSERT_TRUE(host::ui::LoadAnswersText(answers, &error)) << error;
    ASSERT_TRUE(host::ui::ExecuteMenuItemByName("ZNDK:QuorvantaAutoRename", &error)) << error;
    EXPECT_EQ(QvUiUnusedAnswers(), 0u);
  }
  static int Alerts(const std::string& text) {
    int n = 0;
    for (const QvUiRecord& r : Records("alert")) n += r.text == text;
    return n;
  }
  qvtest::TempTree m_tree;
};

TEST_F(AreaFromSelectionRoadTest, TheAreaIsTheSelectionsBoundsOnItsDisplayedPage) {
  namingtest::WriteNamingPdf(m_tree.Linux("sample.pdf"), {namingtest::TextPage(72, 700, "Sample page")});
  namingtest::WriteNamingPdf(m_tree.Linux("viewed.pdf"),
                             {namingtest::TextPage(72, 700, "Cover"), namingtest::TextPage(72, 72, "Invoice 42", 90)});
  CAcrobatDoc viewed;
  ASSERT_TRUE(viewed.OpenW(CStringW(m_tree.WindowsW("viewed.pdf").c_str())));
  AVDoc view = AVDocOpenFromPDDoc(viewed.m_pdDoc, nullptr);
  ASSERT_NE(view, nullptr);
  // The words at page x 72 to 144, y 70 to 84 of the second page, which is shown turned by 90: its bottom
  // edge is the displayed left edge and its left edge the displayed top.
  auto fx = [](double v) { return FloatToASFixed(v); };
  const ASFixedQuad words{{fx(72), fx(84)}, {fx(144), fx(84)}, {fx(72), fx(70)}, {fx(144), fx(70)}};
  host::ui::SetTextSelection(view, 1, {words}, false);
  RunRename();
  const CRenameSettings saved = SavedSettings();
  ASSERT_EQ(saved.components.GetSize(), 1);
  const CFileNamePart& area = saved.components[0];
  EXPECT_EQ(area.FileConstructionMode, kNamePartAreaText);
  EXPECT_EQ(area.PageNumber, 0);  // the sample page, which the selection does not change
  const double got[] = {ASFixedToFloat(area.PageRect.left), ASFixedToFloat(area.PageRect.top),
                        ASFixedToFloat(area.PageRect.right), ASFixedToFloat(area.PageRect.bottom)};
  const double displayed[] = {70, 72, 84, 144};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], displayed[i], 0.05) << i;
  AVDocClose(view, true);
}

// Without a selection the editor says so and the area stays as it was: all zero for a new component.
TEST_F(AreaFromSelectionRoadTest, WithoutASelectionTheAreaStays) {
  namingtest::WriteNamingPdf(m_tree.Linux("sample.pdf"), {namingtest::TextPage(72, 700, "Sample page")});
  CAcrobatDoc viewed;
  namingtest::WriteNamingPdf(m_tree.Linux("viewed.pdf"), {namingtest::TextPage(72, 700, "Cover")});
  ASSERT_TRUE(viewed.OpenW(CStringW(m_tree.WindowsW("viewed.pdf").c_str())));
  AVDoc view = AVDocOpenFromPDDoc(viewed.m_pdDoc, nullptr);
  ASSERT_NE(view, nullptr);
  RunRename();
  EXPECT_EQ(Alerts("No valid text selection is available. Close all dialogs and use \"Select Text\" tool to select "
                   "text in the document view and then try again."),
            1);
  const CRenameSettings saved = SavedSettings();
  ASSERT_EQ(saved.components.GetSize(), 1);
  EXPECT_EQ(saved.components[0].PageRect.right, 0);
  EXPECT_EQ(saved.components[0].PageRect.bottom, 0);
  AVDocClose(view, true);
}

}  // namespace
