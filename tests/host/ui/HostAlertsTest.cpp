// Host alerts and choosers: what they record and how they are answered.
#include <gtest/gtest.h>

#include <cstring>

#include "UiFixture.h"
#include "host/api/core/HostFileSys.h"
#include "host/api/HostImpl.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostText.h"

namespace {

class HostAlertsTest : public UiTest {};

TEST_F(HostAlertsTest, AlertsTakeQueuedButtonsAndOtherwiseTheSafeDefault) {
  hostimpl::AVAlertNote("Note text");  // one button: takes no answer
  QvUiQueueButton(IDOK);
  QvUiQueueButton(IDYES);
  EXPECT_EQ(hostimpl::AVAlertConfirm("Go on?"), 1);
  EXPECT_EQ(hostimpl::AVAlert(ALERT_QUESTION, "Replace?", "&Yes", "&No", nullptr, 0), 1);
  EXPECT_EQ(hostimpl::AVAlertConfirm("Again?"), 0);  // no answer: Cancel
  EXPECT_EQ(hostimpl::AVAlert(ALERT_QUESTION, "Replace?", "Yes", "No", nullptr, 0), 2);
  QvUiQueueButton(IDYES);
  EXPECT_EQ(hostimpl::AVAlertConfirm("Yes is no button here"), 0);
  std::vector<QvUiRecord> j = QvUiJournal();
  ASSERT_EQ(j.size(), 6u);
  EXPECT_EQ(j[0].text, "Note text");
  EXPECT_EQ(j[0].answer, "ok (only button)");
  EXPECT_EQ(j[1].answer, "ok");
  EXPECT_EQ(j[2].detail, "yes/no, question icon");
  EXPECT_EQ(j[3].answer, "cancel (default)");
  EXPECT_EQ(j[4].answer, "no (default)");
  EXPECT_EQ(j[5].answer, "cancel (no button yes: default)");
}

TEST_F(HostAlertsTest, OpenDialogRecordsFiltersAndAnswersWithPaths) {
  AVFileDescRec descs[2] = {};
  std::strcpy(descs[0].extension, "pdf");
  std::memcpy(descs[1].extension, "abcdefghijklmnopqrstuvwxyz012345", 32);  // no terminator
  AVFileFilterRec filter{host::NewText(u"PDF"), descs, 2};
  AVFileFilterRec* filters[1] = {&filter};
  AVOpenSaveDialogParamsRec params{};
  params.size = sizeof params;
  params.flags = kAVOpenSaveAllowForeignFileSystems | kAVOpenSaveAllowMultiple;
  params.windowTitle = host::NewText(u"Select PDF Files");
  params.fileFilters = filters;
  params.numFileFilters = 1;
  QvUiQueueFiles({"/tmp/a.pdf", "Z:\\tmp\\b.pdf"});
  ASFileSys fs = nullptr;
  ASPathName* paths = nullptr;
  AVArraySize count = 0;
  AVFilterIndex index = 5;
  ASSERT_TRUE(hostimpl::AVAppOpenDialog(&params, &fs, &paths, &count, &index));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(host::PathWindows(paths[0]), u"Z:\\tmp\\a.pdf");
  EXPECT_EQ(host::PathWindows(paths[1]), u"Z:\\tmp\\b.pdf");
  EXPECT_EQ(fs, host::DefaultFileSys());
  for (AVArraySize i = 0; i < count; ++i) host::ReleasePath(paths[i]);
  hostimpl::ASfree(paths);
  QvUiRecord r = Last("open");
  EXPECT_EQ(r.title, "Select PDF Files");
  EXPECT_EQ(r.detail, "filters PDF (pdf,abcdefghijklmnopqrstuvwxyz012345) multiple");
  EXPECT_FALSE(hostimpl::AVAppOpenDialog(&params, &fs, &paths, &count, &index));
  EXPECT_EQ(paths, nullptr);
  EXPECT_EQ(Last("open").answer, "cancel (default)");
  hostimpl::ASTextDestroy(params.windowTitle);
  hostimpl::ASTextDestroy(filter.filterDescription);
}

TEST_F(HostAlertsTest, ChooseFolderAnswersAFolderOrCancels) {
  AVOpenSaveDialogParamsRec params{};
  params.size = sizeof params;
  ASPathName chosen = nullptr;
  QvUiQueueFolder("/tmp/in");
  QvUiQueueFolder("");
  ASSERT_TRUE(hostimpl::AVAppChooseFolderDialog(&params, nullptr, &chosen));
  EXPECT_EQ(host::PathWindows(chosen), u"Z:\\tmp\\in");
  host::ReleasePath(chosen);
  EXPECT_FALSE(hostimpl::AVAppChooseFolderDialog(&params, nullptr, &chosen));
  EXPECT_EQ(chosen, nullptr);
  EXPECT_EQ(Last("folder").answer, "cancel");
}

}  // namespace
