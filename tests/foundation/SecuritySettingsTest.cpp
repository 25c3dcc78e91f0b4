#include "foundation/SecuritySettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FoundationHost.h"
#include "TempTree.h"
#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "foundation/HostPaths.h"
#include "foundation/MachineFacts.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/PathMap.h"

namespace {

class SecuritySettings : public FoundationHost {
 protected:
  // A record saved into a fresh cabinet and loaded back into another record.
  static void SaveLoad(const CSecuritySettings& from, CSecuritySettings& to) {
    ASCab cab = ASCabNew();
    from.Save(cab);
    to.Load(cab);
    ASCabDestroy(cab);
  }
  static std::string ReadAll(const CString& windowsPath) {
    std::string linux;
    if (!QvWindowsToLinuxPathA(windowsPath.Std(), linux)) return std::string();
    FILE* f = fopen(linux.c_str(), "rb");
    if (!f) return std::string();
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
    return bytes;
  }
  qvtest::TempTree m_tree;
};

// The file holds the secret in no form: neither UTF-8 nor UTF-16 of either byte order.
bool HoldsText(const std::string& bytes, const std::string& text) {
  std::string le, be;
  for (char c : text) {
    le += c;
    le += '\0';
    be += '\0';
    be += c;
  }
  return bytes.find(text) != std::string::npos || bytes.find(le) != std::string::npos ||
         bytes.find(be) != std::string::npos;
}

void ExpectSame(const CSecuritySettings& a, const CSecuritySettings& b) {
  EXPECT_EQ(a.EncryptionMethod, b.EncryptionMethod);
  EXPECT_EQ(a.PasswordProtect, b.PasswordProtect);
  EXPECT_EQ(a.Password, b.Password);
  EXPECT_EQ(a.PermPassword, b.PermPassword);
  EXPECT_EQ(a.CanCopy, b.CanCopy);
  EXPECT_EQ(a.CanExtractPages, b.CanExtractPages);
  EXPECT_EQ(a.AllowAll, b.AllowAll);
  EXPECT_EQ(a.HiResPrinting, b.HiResPrinting);
  EXPECT_EQ(a.FileMapping.GetCount(), b.FileMapping.GetCount());
  EXPECT_EQ(a.UseFileMapping, b.UseFileMapping);
  EXPECT_EQ(a.SearchRegex, b.SearchRegex);
  EXPECT_EQ(a.FirstPageToSearch, b.FirstPageToSearch);
  EXPECT_EQ(a.LastPageToSearch, b.LastPageToSearch);
  EXPECT_EQ(a.ExtractionArea.left, b.ExtractionArea.left);
  EXPECT_EQ(a.ExtractionArea.bottom, b.ExtractionArea.bottom);
  EXPECT_EQ(a.GetPermissionBits(), b.GetPermissionBits());
}

TEST_F(SecuritySettings, ConstructedRecordSurvivesSaveAndLoad) {
  CSecuritySettings made, back;
  back.CanExtractPages = false;
  back.LastPageToSearch = 5;
  SaveLoad(made, back);
  ExpectSame(made, back);
  EXPECT_TRUE(back.CanExtractPages);
  EXPECT_EQ(-1, back.LastPageToSearch);
  EXPECT_FALSE(back.HasUnavailablePassword());
}

TEST_F(SecuritySettings, EmptyCabinetGivesTheLoadDefaults) {
  CSecuritySettings record;
  record.ExtractionArea = ASFixedRect{1, 2, 3, 4};
  ASCab cab = ASCabNew();
  record.Load(cab);
  ASCabDestroy(cab);
  EXPECT_FALSE(record.CanExtractPages);  // unlike a constructed record
  EXPECT_TRUE(record.CanCopy && record.CanEdit && record.CanPrint && record.HiResPrinting);
  EXPECT_FALSE(record.AllowAll);
  EXPECT_EQ(-1, record.LastPageToSearch);
  EXPECT_EQ(4, record.ExtractionArea.bottom);  // an absent area stays as it was
}

TEST_F(SecuritySettings, PermissionBitsAndHasSecurity) {
  CSecuritySettings record;
  EXPECT_FALSE(record.HasSecurity());
  EXPECT_EQ(0xFFFFFFFFu, record.GetPermissionBits());
  record.CanCopy = record.CanEdit = record.CanEditNotes = record.CanPrint = record.CanFillForms = record.CanAssemble =
      record.CanCreateTemplates = record.HiResPrinting = record.CanExtractPages = false;
  EXPECT_EQ(0xFFFDF243u, record.GetPermissionBits());
  record.CanPrint = true;
  EXPECT_EQ(0xFFFDF247u, record.GetPermissionBits());
  EXPECT_TRUE(record.HasSecurity());
  record.AllowAll = true;
  EXPECT_EQ(0xFFFFFFFFu, record.GetPermissionBits());
  record.PasswordProtect = true;
  EXPECT_FALSE(record.HasSecurity());  // nothing withheld and no password
  record.PermPassword = "p";
  EXPECT_TRUE(record.HasSecurity());
}

TEST_F(SecuritySettings, FileMappingIgnoresTheCaseOfTheFileName) {
  CSecuritySettings record;
  record.FileMapping.SetAt("report.pdf", "secret");
  record.FileMapping.SetAt("Upper.pdf", "never");
  CString password("global");
  EXPECT_TRUE(record.LookupFileMapping("REPORT.PDF", password));
  EXPECT_EQ(CString("secret"), password);
  password = "global";
  EXPECT_FALSE(record.LookupFileMapping("Upper.pdf", password));
  EXPECT_EQ(CString("global"), password);
}

TEST_F(SecuritySettings, PasswordsKeepTheirBlanksAndAreNeverStoredInTheClear) {
  CSecuritySettings record;
  record.PasswordProtect = true;
  record.Password = "  open sesame ";
  record.PermPassword = "\tOwnerPassword";
  record.FileMapping.SetAt("a.pdf", "MappedSecret");
  record.EncryptionMethod = 3;
  ASCab cab = ASCabNew();
  EXPECT_TRUE(record.Save(cab));
  EXPECT_EQ(kASValueBinary, ASCabGetType(cab, "Password"));
  const CString path(m_tree.Windows("settings.cfs").c_str());
  ASSERT_TRUE(SaveCabToFile(path, cab));
  ASCabDestroy(cab);
  const std::string bytes = ReadAll(path);
  ASSERT_FALSE(bytes.empty());
  for (const char* secret : {"open sesame", "OwnerPassword", "MappedSecret"}) EXPECT_FALSE(HoldsText(bytes, secret)) << secret;

  CSecuritySettings back;
  ASCab loaded = LoadCabFromFile(path);
  ASSERT_NE(nullptr, loaded);
  back.Load(loaded);
  ASCabDestroy(loaded);
  EXPECT_EQ(CString("  open sesame "), back.Password);
  EXPECT_EQ(CString("\tOwnerPassword"), back.PermPassword);
  CString mapped;
  EXPECT_TRUE(back.LookupFileMapping("A.pdf", mapped));
  EXPECT_EQ(CString("MappedSecret"), mapped);
  EXPECT_EQ(3, back.EncryptionMethod);

  CSecuritySettings copy;
  copy.Copy(back);
  EXPECT_EQ(CString("  open sesame "), copy.Password);
}

TEST_F(SecuritySettings, OlderPlainPasswordsLoadAndAreSavedProtected) {
  ASCab old = ASCabNew();
  ASCabPutBool(old, "PasswordProtect", true);
  PutCabString("Password", old, " PlainOpen");
  PutCabString("PermPassword", old, "PlainPerm");
  CMapStringToString map;
  map.SetAt("b.pdf", "PlainMapped");
  PutCabStringMap("FileMapping", old, map);
  const CString path(m_tree.Windows("old.cfs").c_str());
  ASSERT_TRUE(SaveCabToFile(path, old));
  ASCabDestroy(old);
  ASSERT_TRUE(HoldsText(ReadAll(path), "PlainPerm"));

  CSecuritySettings record;
  ASCab loaded = LoadCabFromFile(path);
  record.Load(loaded);
  ASCabDestroy(loaded);
  EXPECT_EQ(CString(" PlainOpen"), record.Password);
  EXPECT_EQ(CString("PlainPerm"), record.PermPassword);
  CString mapped;
  EXPECT_TRUE(record.LookupFileMapping("b.pdf", mapped));
  EXPECT_EQ(CString("PlainMapped"), mapped);

  ASCab fresh = ASCabNew();
  record.Save(fresh);
  ASSERT_TRUE(SaveCabToFile(path, fresh));
  ASCabDestroy(fresh);
  const std::string bytes = ReadAll(path);
  for (const char* secret : {"PlainOpen", "PlainPerm", "PlainMapped"}) EXPECT_FALSE(HoldsText(bytes, secret)) << secret;
}

TEST_F(SecuritySettings, ValuesThatCannotBeOpenedStayUnavailable) {
  CSecuritySettings record;
  record.PasswordProtect = true;
  record.Password = "mine";
  record.FileMapping.SetAt("c.pdf", "mapped");
  ASCab cab = ASCabNew();
  record.Save(cab);
  ASTArraySize size = 0;
  const void* bytes = ASCabGetBinary(cab, "Password", &size);
  ASSERT_NE(nullptr, bytes);
  const std::string blob(static_cast<const char*>(bytes), static_cast<size_t>(size));

  // Another user's key: nothing opens.
  const std::string ownKey = getenv("QV_PROTECT_KEY");
  setenv("QV_PROTECT_KEY", m_tree.Linux("other.key").c_str(), 1);
  CSecuritySettings other;
  other.Load(cab);
  EXPECT_TRUE(other.Password.IsEmpty());
  EXPECT_TRUE(other.FileMapping.IsEmpty());
  EXPECT_TRUE(other.HasUnavailablePassword());
  EXPECT_TRUE(other.HasSecurity() || other.PasswordProtect);
  EXPECT_NE(-1, other.GetUnavailableReason().Find(("the key file \"" + m_tree.Linux("other.key") + "\"").c_str()))
      << other.GetUnavailableReason();

  // Saved back unchanged, through a copy as well.
  CSecuritySettings copy;
  copy.Copy(other);
  EXPECT_TRUE(copy.HasUnavailablePassword());
  ASCab again = ASCabNew();
  copy.Save(again);
  ASTArraySize againSize = 0;
  const void* againBytes = ASCabGetBinary(again, "Password", &againSize);
  ASSERT_NE(nullptr, againBytes);
  EXPECT_EQ(blob, std::string(static_cast<const char*>(againBytes), static_cast<size_t>(againSize)));
  ASCabDestroy(again);

  // The user sets new passwords: nothing is unavailable any more.
  copy.Reset();
  copy.FileMapping.SetAt("c.pdf", "new");
  EXPECT_FALSE(copy.HasUnavailablePassword());

  setenv("QV_PROTECT_KEY", ownKey.c_str(), 1);
  CSecuritySettings mine;
  mine.Load(cab);
  EXPECT_EQ(CString("mine"), mine.Password);
  EXPECT_FALSE(mine.HasUnavailablePassword());
  ASCabDestroy(cab);
}

// A settings file whose table announces more items than it holds loads what it holds (a huge count
// used to hang the start-up).
TEST_F(SecuritySettings, TableCountsBeyondTheItemsHeldLoadWhatIsThere) {
  for (ASInt32 count : {0x7FFFFFFF, 0x7FFFFFFE, 5}) {
    ASCab cab = ASCabNew();
    ASCabPutBool(cab, "UseFileMapping", true);
    ASCab list = ASCabNew();
    ASCabPutInt(list, "NumItems", count);
    PutCabString("0", list, "a.pdf");
    PutCabString("1", list, "plain");
    ASCabPutCab(cab, "FileMapping", list);
    CSecuritySettings record;
    record.Load(cab);
    ASCabDestroy(cab);
    EXPECT_EQ(1, record.FileMapping.GetCount()) << count;
    CString password;
    EXPECT_TRUE(record.LookupFileMapping("a.pdf", password));
    EXPECT_EQ(CString("plain"), password);
  }
}

// The key file of the data protection cannot be made: a copy still holds the typed passwords (and makes
// no key), and a save says which key file failed and why instead of storing the passwords.
TEST_F(SecuritySettings, CopiesNeedNoKeyAndSavesNameTheKeyFileTheyCannotUse) {
  const std::string ownKey = getenv("QV_PROTECT_KEY");
  CSecuritySettings typed;
  typed.PasswordProtect = true;
  typed.Password = "open sesame";
  typed.PermPassword = "Owner-Pa55";
  typed.FileMapping.SetAt("a.pdf", "mapped");
  typed.EncryptionMethod = 3;

  setenv("QV_PROTECT_KEY", m_tree.Linux("fresh/protect.key").c_str(), 1);
  CSecuritySettings copy;
  copy.Copy(typed);
  EXPECT_FALSE(m_tree.Exists("fresh/protect.key"));

  m_tree.Write("blocker", "a file where the key's folder would be");
  const std::string key = m_tree.Linux("blocker/keys/protect.key");
  setenv("QV_PROTECT_KEY", key.c_str(), 1);
  CSecuritySettings second;
  second.Copy(typed);
  for (const CSecuritySettings* record : {&copy, &second}) {
    ExpectSame(typed, *record);
    CString mapped;
    EXPECT_TRUE(record->LookupFileMapping("a.pdf", mapped));
    EXPECT_EQ(CString("mapped"), mapped);
    EXPECT_FALSE(record->HasUnavailablePassword());
  }

  ASCab cab = ASCabNew();
  CString problem;
  EXPECT_FALSE(second.Save(cab, &problem));
  EXPECT_EQ(CString(("The passwords cannot be protected with the key file \"" + key +
                     "\": The system cannot find the path specified.").c_str()),
            problem);
  EXPECT_FALSE(ASCabKnown(cab, "Password"));  // neither in the clear nor as empty text
  EXPECT_FALSE(ASCabKnown(cab, "PermPassword"));
  EXPECT_EQ(3, ASCabGetInt(cab, "EncryptionMethod", 0));
  ASCabDestroy(cab);
  setenv("QV_PROTECT_KEY", ownKey.c_str(), 1);
}

TEST_F(SecuritySettings, SettingsFileKeepsOtherEntries) {
  CString folder;
  ASSERT_TRUE(GetAppDataFolder(folder));
  const CString path = folder + "\\Zendrik\\Quorvanta\\Quorvanta.cfs";
  ASSERT_TRUE(CreateParentFolder(path));

  // First run: no file yet, so a new cabinet is made.
  for (int run = 0; run < 2; ++run) {
    CCabFile settings;
    ASCab cab = settings.Load(path) ? settings.GetCab() : nullptr;
    ASCab created = nullptr;
    if (!cab) cab = created = ASCabNew();
    if (run == 0) PutCabString("OtherCommand", cab, "kept");
    CSecuritySettings security;
    security.PasswordProtect = true;
    security.Password = run == 0 ? "first" : "second";
    ASCab sub = ASCabNew();
    security.Save(sub);
    ASCabPutCab(cab, "PasswordProtectFiles", sub);
    ASCabPutBool(cab, "AllowLogging", run == 1);
    EXPECT_TRUE(SaveCabToFile(path, cab));
    if (created) ASCabDestroy(created);
  }
  std::string linux;
  ASSERT_TRUE(QvWindowsToLinuxPathA(path.Std(), linux));
  EXPECT_NE(std::string::npos, linux.find("/config/Zendrik/Quorvanta/Quorvanta.cfs"));

  CCabFile settings;
  ASSERT_TRUE(settings.Load(path));
  EXPECT_EQ(3, settings.GetNumEntries());
  CString other;
  EXPECT_TRUE(settings.GetString("OtherCommand", other));
  EXPECT_EQ(CString("kept"), other);
  EXPECT_TRUE(settings.GetBool("AllowLogging", false));
  CCabFile sub(true);
  ASSERT_TRUE(settings.GetCab("PasswordProtectFiles", sub));
  CSecuritySettings security;
  security.Load(sub.GetCab());
  EXPECT_EQ(CString("second"), security.Password);
}

}  // namespace
