// What password protection applies to a PDF document: encryption method, open and permissions passwords,
// permission flags (or allow-all), a per-file table of open passwords and fields for taking passwords from
// a data source, a text search or a page area. Saved into and loaded from a host cabinet.
//
// Stored passwords (the two passwords and the table's passwords) are written protected with the per-user
// data protection, as binary entries under their keys; plain host text of older files still loads. A
// protected value that cannot be opened (another user's, a lost key) loads as unavailable: the field stays
// empty, the value is saved back unchanged, and HasUnavailablePassword tells the commands to refuse to
// encrypt rather than use an empty password. Copies are made in memory: they need no key.
#pragma once

#include <map>
#include <string>

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CSecuritySettings {
 public:
  CSecuritySettings();
  ~CSecuritySettings() = default;
  CSecuritySettings(const CSecuritySettings&) = delete;
  CSecuritySettings& operator=(const CSecuritySettings&) = delete;

  // Passwords off and empty, every permission allowed; stored values that could not be opened are dropped,
  // since the caller now sets the passwords.
  void Reset();
  // False only when a password could not be protected (it is then not written at all); `problem` then
  // says why, naming the key file of the data protection.
  bool Save(ASCab cab, CString* problem = nullptr) const;
  bool Load(ASCab cab);
  // This record made equal to the source as a save and a load would make it, the passwords copied as
  // they are (neither protected nor opened).
  void Copy(const CSecuritySettings& source);

  DWORD GetPermissionBits() const;
  bool HasSecurity() const;
  // The table's password for the file name (compared in lower case); false, password unchanged, otherwise.
  bool LookupFileMapping(const CString& fileName, CString& password) const;
  // Stores the password under the lower-cased file name, replacing an earlier entry for it.
  void SetFileMapping(const CString& fileName, const CString& password);
  // A stored password could not be opened on loading and has not been replaced since.
  bool HasUnavailablePassword() const;
  // Why the first unavailable password could not be opened, naming the key file; empty when none was.
  CString GetUnavailableReason() const { return m_unavailableReason; }

  static const DWORD kBasePermissionBits = 0xFFFDF243;

  LONG EncryptionMethod;
  bool PasswordProtect;
  CString Password;
  CString PermPassword;
  bool UseDataSourceForOpenPassword;
  CString PasswordField;
  bool UseDataSourceForPermissionsPassword;
  CString PermPasswordField;
  bool CanCopy;
  bool CanEdit;
  bool CanEditNotes;
  bool CanPrint;
  bool CanFillForms;
  bool CanAssemble;
  bool CanCreateTemplates;
  bool AllowAll;
  bool HiResPrinting;
  bool CanExtractPages;
  CMapStringToString FileMapping;
  bool UseFileMapping;
  CString SearchRegex;
  CString SearchRegexFormat;
  bool SearchForPassword;
  LONG FirstPageToSearch;
  LONG LastPageToSearch;
  ASFixedRect ExtractionArea;
  bool ExtractPasswordFromPage;

 private:
  // Protected values kept as they were read because they could not be opened.
  std::string m_unavailablePassword;
  std::string m_unavailablePermPassword;
  std::map<std::string, std::string> m_unavailableMapping;  // table key -> protected value
  CString m_unavailableReason;

  // Writes every field; the secrets (both passwords and the table) only when asked.
  bool SaveFields(ASCab cab, bool secrets, CString* problem) const;
};
