// Password security put on real documents and saved: each encryption method as qpdf reads it back, the
// file-name lookup for the open password, trimming and cutting of passwords, the cases that install
// nothing, older hosts, and stored passwords that cannot be opened.
#include "document/AcrobatDoc.h"

#include <cstdlib>
#include <cstring>

#include "DocumentHost.h"
#include "foundation/SecuritySettings.h"
#include "host/api/core/HostFacts.h"
#include "host/api/pdf/SecurityRecords.h"

namespace {

class AcrobatDocSecurity : public DocumentHost {
 protected:
  void SetUp() override { Copy("rl_report_multiline.pdf", "report.final.pdf"); }
  void TearDown() override { host::Facts().majorVersion = 11; }

  // Print and copy withheld, everything else allowed; open password "user", permissions password "owner".
  static void Restrict(CSecuritySettings& s, LONG method) {
    s.EncryptionMethod = method;
    s.PasswordProtect = true;
    s.Password = "user";
    s.PermPassword = "owner";
    s.AllowAll = false;
    s.CanPrint = false;
    s.HiResPrinting = false;
    s.CanCopy = false;
  }

  // The security data the next save of the document will write, as the host holds it.
  static const StdSecurityDataRec* Pending(const CAcrobatDoc& doc) { return host::PendingSecurityData(doc.m_pdDoc); }

  static std::string ShowEncryption(const std::string& path, const std::string& password) {
    return qvtest::RunProgram({"qpdf", "--show-encryption", "--password=" + password, path}).output;
  }
  static std::string EncryptJson(const std::string& path, const std::string& password) {
    return qvtest::RunProgram({"qpdf", "--json", "--json-key=encrypt", "--password=" + password, path}).output;
  }
  static bool RequiresPassword(const std::string& path) {
    return qvtest::RunProgram({"qpdf", "--requires-password", path}).exitCode == 0;
  }
};

struct MethodCase {
  LONG method;
  const char* revision;  // as qpdf shows it
  const char* cipher;
  const char* bits;
};

TEST_F(AcrobatDocSecurity, EachMethodIsSavedWithItsKeyLengthAndPermissions) {
  const MethodCase cases[] = {
      {1, "R = 3", "\"method\": \"RC4\"", "\"bits\": 128"},
      {2, "R = 4", "\"method\": \"AESv2\"", "\"bits\": 128"},
      {3, "R = 6", "\"method\": \"AESv3\"", "\"bits\": 256"},  // the host writes revision 5 as 6
      {0, "R = 4", "\"method\": \"AESv2\"", "\"bits\": 128"},  // the host's defaults, key length 16
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string out = "out" + std::to_string(c.method) + ".pdf";
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("report.final.pdf")));
    CSecuritySettings settings;
    Restrict(settings, c.method);
    ASSERT_TRUE(doc.ApplySecurity(settings));
    const StdSecurityDataRec* data = Pending(doc);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->permissionBits, settings.GetPermissionBits());
    if (c.method == 0) {
      EXPECT_EQ(data->keyBytes, 16);
      EXPECT_EQ(data->revision, 4);  // left as the host made it
    }
    EXPECT_NE(PDDocGetFlags(doc.m_pdDoc) & PDDocRequiresFullSave, 0);
    ASSERT_TRUE(doc.SaveWithParamsW(W(out), false));
    doc.Close();

    const std::string shown = ShowEncryption(L(out), "owner");
    EXPECT_NE(shown.find(c.revision), std::string::npos) << shown;
    EXPECT_NE(shown.find("print low resolution: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("extract for any purpose: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify other: allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify annotations: allowed"), std::string::npos) << shown;
    const std::string json = EncryptJson(L(out), "owner");
    EXPECT_NE(json.find(c.cipher), std::string::npos) << json;
    EXPECT_NE(json.find(c.bits), std::string::npos) << json;
    EXPECT_NE(ShowEncryption(L(out), "user").find("Supplied password is user password"), std::string::npos);

    EXPECT_TRUE(RequiresPassword(L(out)));
    EXPECT_TRUE(qvtest::QpdfCheck(L(out), "user"));
    CAcrobatDoc reopened;
    EXPECT_FALSE(reopened.OpenW(W(out)));  // no password procedure: the file does not open
  }
}

TEST_F(AcrobatDocSecurity, FileNameLookupGivesTheOpenPassword) {
  CSecuritySettings settings;
  Restrict(settings, 2);
  settings.UseFileMapping = true;
  settings.FileMapping.SetAt("report.final.pdf", "mapped");
  settings.FileMapping.SetAt("other.pdf", "not this one");
  {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("report.final.pdf")));
    ASSERT_TRUE(doc.ApplySecurity(settings));
    ASSERT_TRUE(doc.SaveAsW(W("mapped.pdf")));
  }
  EXPECT_TRUE(qvtest::QpdfCheck(L("mapped.pdf"), "mapped"));
  EXPECT_NE(ShowEncryption(L("mapped.pdf"), "mapped").find("Supplied password is user password"), std::string::npos);
  EXPECT_NE(ShowEncryption(L("mapped.pdf"), "user").find("Incorrect password"), std::string::npos);
  EXPECT_NE(ShowEncryption(L("mapped.pdf"), "owner").find("Supplied password is owner password"), std::string::npos);

  // A name that is not in the table keeps the settings' password; names are compared in lower case.
  Copy("rl_report_multiline.pdf", "Unlisted.PDF");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("Unlisted.PDF")));
  ASSERT_TRUE(doc.ApplySecurity(settings));
  EXPECT_STREQ(Pending(doc)->openPassword, "user");
}

TEST_F(AcrobatDocSecurity, PasswordsAreTrimmedAndCutToTheRecord) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("report.final.pdf")));
  CSecuritySettings settings;
  Restrict(settings, 3);
  const std::string longPassword = std::string(254, 'a') + "\xc3\xa9" + std::string(44, 'b');  // 300 bytes
  settings.Password = CString(("  " + longPassword + "  ").c_str());
  settings.PermPassword = " \towner \r\n";
  ASSERT_TRUE(doc.ApplySecurity(settings));
  const StdSecurityDataRec* data = Pending(doc);
  ASSERT_NE(data, nullptr);
  // 255 bytes would split the two-byte letter: the cut comes before it.
  EXPECT_EQ(std::string(data->openPassword), std::string(254, 'a'));
  EXPECT_STREQ(data->permissionsPassword, "owner");
  EXPECT_EQ(data->keyBytes, 32);
  EXPECT_EQ(data->methodCode, stdEncryptMethodAESV3);
  EXPECT_EQ(data->encryptionVersion, 5);

  settings.Password = std::string(300, 'c').c_str();
  ASSERT_TRUE(doc.ApplySecurity(settings));
  EXPECT_EQ(std::string(Pending(doc)->openPassword), std::string(255, 'c'));
}

TEST_F(AcrobatDocSecurity, OnlyAPermissionsPassword) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("report.final.pdf")));
  CSecuritySettings settings;
  Restrict(settings, 1);
  settings.Password = "   ";  // spaces only: no open password
  ASSERT_TRUE(doc.ApplySecurity(settings));
  const StdSecurityDataRec* data = Pending(doc);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->setsOpenPassword, 0);
  EXPECT_EQ(data->hasOpenPassword, 0);
  EXPECT_EQ(data->setsPermissionsPassword, 1);
  EXPECT_EQ(data->hasPermissionsPassword, 1);
  ASSERT_TRUE(doc.SaveAsW(W("owner-only.pdf")));
  doc.Close();
  EXPECT_FALSE(RequiresPassword(L("owner-only.pdf")));
  EXPECT_NE(ShowEncryption(L("owner-only.pdf"), "owner").find("print low resolution: not allowed"), std::string::npos);
}

TEST_F(AcrobatDocSecurity, SettingsThatInstallNothing) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("report.final.pdf")));

  CSecuritySettings none;  // every permission, no passwords
  EXPECT_TRUE(doc.ApplySecurity(none));  // nothing asked: success
  EXPECT_EQ(Pending(doc), nullptr);

  CSecuritySettings unprotected;
  Restrict(unprotected, 2);
  unprotected.PasswordProtect = false;  // restrictions without passwords
  EXPECT_FALSE(doc.ApplySecurity(unprotected));
  EXPECT_EQ(Pending(doc), nullptr);

  CSecuritySettings blank;
  Restrict(blank, 2);
  blank.Password = "  ";
  blank.PermPassword = "\t";
  EXPECT_FALSE(doc.ApplySecurity(blank));
  EXPECT_EQ(Pending(doc), nullptr);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.m_arrMessages.GetSize(), 0);

  CAcrobatDoc empty;
  CSecuritySettings settings;
  Restrict(settings, 2);
  EXPECT_FALSE(empty.ApplySecurity(settings));  // the host raises on no document
}

TEST_F(AcrobatDocSecurity, HostsBeforeVersion9UseTheLegacyRecord) {
  host::Facts().majorVersion = 8;
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("report.final.pdf")));
  CSecuritySettings settings;
  Restrict(settings, 3);
  ASSERT_TRUE(doc.ApplySecurity(settings));
  const StdSecurityDataRec* data = Pending(doc);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->keyBytes, 16);
  EXPECT_EQ(data->methodCode, stdEncryptMethodAESV2);  // the host's own choice stays
  EXPECT_EQ(data->revision, 4);
  EXPECT_STREQ(data->openPassword, "user");
}

TEST_F(AcrobatDocSecurity, RestrictedInputRefusesNewSecurity) {
  Copy("qpdf_enc_owner_only_restricted.pdf", "restricted.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("restricted.pdf")));
  CSecuritySettings settings;
  Restrict(settings, 2);
  EXPECT_FALSE(doc.ApplySecurity(settings));  // only the owner changes security: the host raises
}

TEST_F(AcrobatDocSecurity, UnavailableStoredPasswordFailsWithAMessage) {
  CSecuritySettings stored;
  Restrict(stored, 3);
  ASCab cab = ASCabNew();
  stored.Save(cab);
  // Another user's key: the stored passwords cannot be opened.
  const std::string ownKey = std::getenv("QV_PROTECT_KEY");
  setenv("QV_PROTECT_KEY", L("other.key").c_str(), 1);
  CSecuritySettings loaded;
  loaded.Load(cab);
  setenv("QV_PROTECT_KEY", ownKey.c_str(), 1);
  ASCabDestroy(cab);
  ASSERT_TRUE(loaded.HasUnavailablePassword());

  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("report.final.pdf")));
  EXPECT_FALSE(doc.ApplySecurity(loaded));
  EXPECT_EQ(Pending(doc), nullptr);  // never encrypted with an empty password
  ASSERT_EQ(doc.m_arrMessages.GetSize(), 1);
  EXPECT_NE(doc.m_arrMessages.GetAt(0).Find(u"password"), -1);
  EXPECT_FALSE(doc.ApplySecurityLegacy(loaded));

  // Once the user gives passwords again, protection goes on.
  loaded.Password = "again";
  loaded.PermPassword = "owner";
  EXPECT_TRUE(doc.ApplySecurity(loaded));
  EXPECT_STREQ(Pending(doc)->openPassword, "again");
}

}  // namespace
