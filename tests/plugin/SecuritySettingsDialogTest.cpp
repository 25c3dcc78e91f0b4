// The security settings dialog: what OK stores for the user's choices, what it refuses, what the controls
// show for a record, and the lookup-table button.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PluginHost.h"
#include "plugin/DlgSecuritySettings.h"
#include "resources/SecurityDialogIds.h"

namespace {

class SecuritySettingsDialogTest : public PluginHost {};

// The user's actions on the dialog, then OK; the driver ends with Cancel when OK did not close it.
struct Choices {
  bool requireOpen = false;
  std::string open, openRepeat;
  bool useTable = false;
  bool restrict = false;
  std::string perm, permRepeat;
  std::string changes = "All";
  std::string printing = "High Resolution";
  bool copy = true;
};

void Fill(HWND h, const Choices& c) {
  QvUiSetCheck(h, IDC_REQUIRE_OPEN_PASSWORD, true);
  QvUiType(h, IDC_OPEN_PASSWORD, c.open);
  QvUiType(h, IDC_OPEN_PASSWORD_REPEAT, c.openRepeat);
  QvUiSetCheck(h, IDC_USE_LOOKUP_TABLE, c.useTable);
  QvUiSetCheck(h, IDC_REQUIRE_OPEN_PASSWORD, c.requireOpen);  // unticking leaves the lookup box as it is
  QvUiSetCheck(h, IDC_RESTRICT_PERMISSIONS, true);
  QvUiType(h, IDC_PERM_PASSWORD, c.perm);
  QvUiType(h, IDC_PERM_PASSWORD_REPEAT, c.permRepeat);
  QvUiSelectText(h, IDC_ALLOW_CHANGES, c.changes);
  QvUiSelectText(h, IDC_ALLOW_PRINTING, c.printing);
  QvUiSetCheck(h, IDC_ALLOW_COPYING, c.copy);
  QvUiSetCheck(h, IDC_RESTRICT_PERMISSIONS, c.restrict);
}

INT_PTR RunWith(CDlgSecuritySettings& dlg, const Choices& c) {
  QvUiSetDialogDriver(IDD_SECURITY_SETTINGS, [&](HWND h) {
    Fill(h, c);
    QvUiClick(h, IDOK);
    if (IsWindow(h) && IsWindowVisible(h)) QvUiClick(h, IDCANCEL);
  });
  return dlg.DoModal();
}

TEST_F(SecuritySettingsDialogTest, OkStoresTheChoices) {
  struct Case {
    const char* what;
    Choices choices;
    std::function<void(const CSecuritySettings&)> check;
  };
  Choices restrictOnly;
  restrictOnly.restrict = true;
  restrictOnly.perm = restrictOnly.permRepeat = "owner";
  restrictOnly.changes = "Filling Forms and Signing Only";
  restrictOnly.copy = false;

  Choices trimmed;
  trimmed.requireOpen = true;
  trimmed.open = "  open pw ";
  trimmed.openRepeat = "open pw";
  trimmed.useTable = true;

  Choices tableWithoutOpen = restrictOnly;
  tableWithoutOpen.open = tableWithoutOpen.openRepeat = "typed then switched off";
  tableWithoutOpen.useTable = true;

  Choices allChangesNoPrinting;
  allChangesNoPrinting.restrict = true;
  allChangesNoPrinting.perm = allChangesNoPrinting.permRepeat = "owner";
  allChangesNoPrinting.changes = "All";
  allChangesNoPrinting.printing = "None";

  Choices allAllowed = allChangesNoPrinting;
  allAllowed.printing = "High Resolution";

  Choices lowResNoChanges = allChangesNoPrinting;
  lowResNoChanges.requireOpen = true;
  lowResNoChanges.open = lowResNoChanges.openRepeat = "user";
  lowResNoChanges.changes = "None";
  lowResNoChanges.printing = "Low Resolution (150 dpi)";

  const Case cases[] = {
      {"restrict only", restrictOnly,
       [](const CSecuritySettings& s) {
         EXPECT_TRUE(s.PasswordProtect);
         EXPECT_STREQ(s.Password.GetString(), "");
         EXPECT_STREQ(s.PermPassword.GetString(), "owner");
         EXPECT_TRUE(s.CanPrint && s.HiResPrinting && s.CanFillForms && s.CanExtractPages);
         EXPECT_FALSE(s.CanEdit || s.CanEditNotes || s.CanAssemble || s.CanCreateTemplates || s.AllowAll || s.CanCopy);
         EXPECT_FALSE(s.UseFileMapping);
       }},
      {"passwords trimmed", trimmed,
       [](const CSecuritySettings& s) {
         EXPECT_STREQ(s.Password.GetString(), "open pw");
         EXPECT_STREQ(s.PermPassword.GetString(), "");
         EXPECT_TRUE(s.UseFileMapping);
         EXPECT_TRUE(s.AllowAll);
         EXPECT_EQ(s.GetPermissionBits(), 0xFFFFFFFFu);
       }},
      // The lookup box stays ticked (greyed) after the open password is switched off: the table must not
      // give the listed files an open password then.
      {"table without open password", tableWithoutOpen,
       [](const CSecuritySettings& s) {
         EXPECT_FALSE(s.UseFileMapping);
         EXPECT_STREQ(s.Password.GetString(), "");
       }},
      // "All" changes must not lift the printing restriction chosen beside it.
      {"all changes, no printing", allChangesNoPrinting,
       [](const CSecuritySettings& s) {
         EXPECT_FALSE(s.AllowAll);
         EXPECT_FALSE(s.CanPrint);
         EXPECT_TRUE(s.CanEdit && s.CanEditNotes && s.CanAssemble && s.CanCreateTemplates && s.CanFillForms);
         EXPECT_EQ(s.GetPermissionBits() & 0x4u, 0u);
       }},
      {"everything allowed", allAllowed,
       [](const CSecuritySettings& s) { EXPECT_EQ(s.GetPermissionBits(), 0xFFFFFFFFu); }},
      {"low resolution, no changes", lowResNoChanges,
       [](const CSecuritySettings& s) {
         EXPECT_STREQ(s.Password.GetString(), "user");
         EXPECT_TRUE(s.CanPrint);
         EXPECT_FALSE(s.HiResPrinting || s.CanFillForms || s.CanEdit || s.AllowAll);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgSecuritySettings dlg;
    dlg.m_settings.EncryptionMethod = 3;
    EXPECT_EQ(RunWith(dlg, c.choices), IDOK);
    c.check(dlg.m_settings);
    EXPECT_EQ(dlg.m_settings.EncryptionMethod, 3);  // not the dialog's to change
    EXPECT_TRUE(Records("messagebox").empty());
    QvUiReset();
  }
}

TEST_F(SecuritySettingsDialogTest, RefusalsKeepTheDialogOpenAndTheRecordUnchanged) {
  struct Case {
    Choices choices;
    const char* message;
  };
  Choices openDiffers;
  openDiffers.requireOpen = true;
  openDiffers.open = "a";
  openDiffers.openRepeat = "b";
  Choices openEmpty;
  openEmpty.requireOpen = true;
  openEmpty.open = openEmpty.openRepeat = "   ";
  Choices permDiffers;
  permDiffers.restrict = true;
  permDiffers.perm = "a";
  permDiffers.permRepeat = "A";
  Choices permEmpty;
  permEmpty.restrict = true;
  const Case cases[] = {
      {openDiffers, "Document \"open\" passwords do not match. Please verify and try again."},
      {openEmpty, "Please specify a document \"open\" password."},
      {permDiffers, "Document \"access permissions\" passwords do not match. Please verify and try again."},
      {permEmpty, "Please specify a document \"access permissions\" password."},
      {Choices(), "Please specify security settings."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CDlgSecuritySettings dlg;
    dlg.m_settings.PasswordProtect = true;
    dlg.m_settings.Password = "kept";
    dlg.m_settings.CanPrint = false;
    EXPECT_EQ(RunWith(dlg, c.choices), IDCANCEL);
    auto boxes = Records("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_STREQ(dlg.m_settings.Password.GetString(), "kept");
    EXPECT_FALSE(dlg.m_settings.CanPrint);
    QvUiReset();
  }
}

struct Shown {
  bool requireOpen, restrict, useTable, copy;
  std::string open, perm, changes, printing;
  bool openEnabled, permEnabled, tableBoxEnabled, tableButtonEnabled, listsEnabled;
};

Shown ShowRecord(const std::function<void(CSecuritySettings&)>& set) {
  CDlgSecuritySettings dlg;
  set(dlg.m_settings);
  Shown s{};
  QvUiSetDialogDriver(IDD_SECURITY_SETTINGS, [&](HWND h) {
    auto checked = [&](int id) { return SendMessageA(GetDlgItem(h, id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
    auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; };
    s = {checked(IDC_REQUIRE_OPEN_PASSWORD), checked(IDC_RESTRICT_PERMISSIONS), checked(IDC_USE_LOOKUP_TABLE),
         checked(IDC_ALLOW_COPYING), QvUiText(h, IDC_OPEN_PASSWORD_REPEAT), QvUiText(h, IDC_PERM_PASSWORD_REPEAT),
         QvUiText(h, IDC_ALLOW_CHANGES), QvUiText(h, IDC_ALLOW_PRINTING), enabled(IDC_OPEN_PASSWORD),
         enabled(IDC_PERM_PASSWORD), enabled(IDC_USE_LOOKUP_TABLE), enabled(IDC_EDIT_LOOKUP_TABLE),
         enabled(IDC_ALLOW_CHANGES) && enabled(IDC_ALLOW_PRINTING)};
    QvUiClick(h, IDCANCEL);
  });
  dlg.DoModal();
  return s;
}

TEST_F(SecuritySettingsDialogTest, InitialisationShowsTheRecord) {
  Shown both = ShowRecord([](CSecuritySettings& s) {
    s.Password = "user";
    s.PermPassword = "owner";
    s.UseFileMapping = true;
    s.CanCopy = false;
    s.CanPrint = true;
    s.HiResPrinting = false;
    s.AllowAll = false;
    s.CanEdit = false;
    s.CanFillForms = true;
  });
  EXPECT_TRUE(both.requireOpen && both.restrict && both.useTable);
  EXPECT_FALSE(both.copy);
  EXPECT_EQ(both.open, "user");
  EXPECT_EQ(both.perm, "owner");
  EXPECT_EQ(both.changes, "Filling Forms and Signing Only");
  EXPECT_EQ(both.printing, "Low Resolution (150 dpi)");
  EXPECT_TRUE(both.openEnabled && both.permEnabled && both.tableBoxEnabled && both.tableButtonEnabled &&
              both.listsEnabled);

  // A table switched on without an open password shows unticked, and nothing of it can be used.
  Shown none = ShowRecord([](CSecuritySettings& s) {
    s.UseFileMapping = true;
    s.CanPrint = false;
    s.AllowAll = false;
    s.CanEdit = false;
    s.CanFillForms = false;
  });
  EXPECT_FALSE(none.requireOpen || none.restrict || none.useTable);
  EXPECT_FALSE(none.openEnabled || none.permEnabled || none.tableBoxEnabled || none.tableButtonEnabled ||
               none.listsEnabled);
  EXPECT_EQ(none.changes, "None");
  EXPECT_EQ(none.printing, "None");

  Shown reset = ShowRecord([](CSecuritySettings& s) { s.Reset(); });
  EXPECT_EQ(reset.changes, "All");
  EXPECT_EQ(reset.printing, "High Resolution");
}

TEST_F(SecuritySettingsDialogTest, EditTableChangesTheRecordOnlyWhenConfirmedAndHelpOpensTheTopic) {
  CDlgSecuritySettings dlg;
  dlg.m_settings.Password = "global";
  dlg.m_settings.UseFileMapping = true;
  dlg.m_settings.FileMapping.SetAt("old.pdf", "old");
  QvUiQueueDialogAnswer("122", [](HWND h) {
    QvUiType(h, IDC_LOOKUP_TABLE_TEXT, "ignored.pdf, x");
    QvUiClick(h, IDCANCEL);
  });
  QvUiQueueDialogAnswer("122", [](HWND h) {
    QvUiType(h, IDC_LOOKUP_TABLE_TEXT, "New.PDF, pw1\r\n");
    QvUiClick(h, IDOK);
  });
  bool buttonWorked = false;
  QvClearHelpCalls();
  QvUiSetDialogDriver(IDD_SECURITY_SETTINGS, [&](HWND h) {
    buttonWorked = QvUiClick(h, IDC_EDIT_LOOKUP_TABLE) && QvUiClick(h, IDC_EDIT_LOOKUP_TABLE);
    QvUiClick(h, IDC_SECURITY_HELP);
    QvUiClick(h, IDC_SECURITY_LEARN_MORE);
    QvUiClick(h, IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_TRUE(buttonWorked);
  CString password;
  EXPECT_FALSE(dlg.m_settings.FileMapping.Lookup("old.pdf", password));
  EXPECT_FALSE(dlg.m_settings.FileMapping.Lookup("ignored.pdf", password));
  ASSERT_TRUE(dlg.m_settings.FileMapping.Lookup("new.pdf", password));
  EXPECT_STREQ(password.GetString(), "pw1");
  auto calls = QvHelpCalls();
  ASSERT_EQ(calls.size(), 2u);
  for (const QvHelpCall& call : calls) {
    EXPECT_EQ(call.command, static_cast<UINT>(HH_DISPLAY_TOPIC));
    EXPECT_EQ(call.topic, "SecuritySettings.htm");
  }
}

}  // namespace
