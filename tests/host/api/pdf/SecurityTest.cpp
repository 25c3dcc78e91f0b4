// Password security: opening protected files, permissions from /P, the four methods written with
// chosen permissions and checked by qpdf, removing security, refusing changes the file forbids.
#include <cstring>

#include "tests/host/api/PdfSupport.h"

using namespace pdftest;
using namespace hostimpl;

namespace {

const char* g_password = nullptr;
int g_authCalls = 0;

ASBool Authorize(PDDoc doc) {
  ++g_authCalls;
  // A wrong candidate first, as a user would type it.
  PDDocAuthorize(doc, pdPermAll, const_cast<char*>("wrong"));
  return PDDocAuthorize(doc, pdPermAll, const_cast<char*>(g_password)) != 0;
}

void FillSecurity(StdSecurityData data, const char* user, const char* owner, ASUns32 perms) {
  if (user && *user) {
    data->setsOpenPassword = data->hasOpenPassword = 1;
    std::strncpy(data->openPassword, user, sizeof data->openPassword - 1);
  }
  if (owner && *owner) {
    data->setsPermissionsPassword = data->hasPermissionsPassword = 1;
    std::strncpy(data->permissionsPassword, owner, sizeof data->permissionsPassword - 1);
  }
  data->permissionBits = perms;
}

struct MethodCase {
  const char* name;
  ASInt32 keyLength, revision, method;
  const char* expectR;       // as qpdf --show-encryption prints it
  const char* expectMethod;  // stream method line; revisions 2 and 3 have none
};

const MethodCase kMethods[] = {
    {"RC4-40", 5, 2, stdEncryptMethodRC4, "R = 2", ""},
    {"RC4-128", 16, 3, stdEncryptMethodRC4, "R = 3", ""},
    {"AES-128", 16, 4, stdEncryptMethodAESV2, "R = 4", "stream encryption method: AESv2"},
    // Revision 5 in the record is written as revision 6.
    {"AES-256", 32, 5, stdEncryptMethodAESV3, "R = 6", "stream encryption method: AESv3"},
};

}  // namespace

TEST(PdfSecurity, FilesWithAnOpenPasswordNeedIt) {
  qvtest::TempTree tree;
  CopyFixture(tree, "qpdf_enc_aes_256.pdf");
  EXPECT_EQ(HostErrorOf([&] { Doc d(tree, "qpdf_enc_aes_256.pdf"); }), pdErrNeedPassword);
  g_password = "nope";
  EXPECT_EQ(HostErrorOf([&] { Doc d(tree, "qpdf_enc_aes_256.pdf", Authorize); }), pdErrNeedPassword);

  g_password = "user";
  g_authCalls = 0;
  Doc user(tree, "qpdf_enc_aes_256.pdf", Authorize);
  EXPECT_EQ(g_authCalls, 1);
  EXPECT_EQ(PDDocGetNumPages(user.doc), 3);
  // P -4 grants everything but changing security, which needs the owner.
  EXPECT_EQ(PDDocPermRequest(user.doc, PDPermReqObjDoc, PDPermReqOprModify, nullptr), PDPermReqGranted);
  EXPECT_NE(PDDocPermRequest(user.doc, PDPermReqObjDoc, PDPermReqOprSecure, nullptr), PDPermReqGranted);
  auto* data = static_cast<StdSecurityData>(PDDocGetSecurityData(user.doc));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->methodCode, stdEncryptMethodAESV3);
  EXPECT_EQ(data->revision, 6);
  EXPECT_EQ(data->permissionBits, 0xFFFFFFFCu);

  g_password = "owner";
  Doc owner(tree, "qpdf_enc_aes_256.pdf", Authorize);
  EXPECT_EQ(PDDocPermRequest(owner.doc, PDPermReqObjDoc, PDPermReqOprSecure, nullptr), PDPermReqGranted);
}

TEST(PdfSecurity, OwnerOnlyFileOpensWithItsRestrictions) {
  qvtest::TempTree tree;
  CopyFixture(tree, "qpdf_enc_owner_only_restricted.pdf");
  CopyFixture(tree, "rl_encrypted_rc4_128.pdf");
  Doc d(tree, "qpdf_enc_owner_only_restricted.pdf");
  struct {
    PDPermReqObj obj;
    PDPermReqOpr opr;
    bool granted;
  } cases[] = {
      {PDPermReqObjDoc, PDPermReqOprModify, false},     {PDPermReqObjDoc, PDPermReqOprSecure, false},
      {PDPermReqObjDoc, PDPermReqOprPrintLow, false},   {PDPermReqObjDoc, PDPermReqOprPrintHigh, false},
      {PDPermReqObjPage, PDPermReqOprDelete, false},    {PDPermReqObjPage, PDPermReqOprCopy, false},
      {PDPermReqObjForm, PDPermReqOprModify, false},    {PDPermReqObjDoc, PDPermReqOprFullSave, true},
      {PDPermReqObjDoc, PDPermReqOprAccessible, true},  {99, PDPermReqOprModify, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(PDDocPermRequest(d.doc, c.obj, c.opr, nullptr) == PDPermReqGranted, c.granted) << c.obj << "/" << c.opr;
  }
  EXPECT_EQ(HostErrorOf([&] { PDDocSetNewCryptHandler(d.doc, A("Standard")); }), pdErrPermissionDenied);
  EXPECT_EQ(HostErrorOf([&] { PDDocSetNewCryptHandler(d.doc, ASAtomNull); }), pdErrPermissionDenied);
  EXPECT_EQ(HostErrorOf([&] { PDDocDeletePages(d.doc, 0, 0, nullptr, nullptr); }), pdErrPermissionDenied);

  // ReportLab's own encryption (RC4-128, P -60): printing yes, copying and changing no.
  g_password = "user";
  Doc rl(tree, "rl_encrypted_rc4_128.pdf", Authorize);
  EXPECT_EQ(PDDocPermRequest(rl.doc, PDPermReqObjDoc, PDPermReqOprPrintLow, nullptr), PDPermReqGranted);
  EXPECT_NE(PDDocPermRequest(rl.doc, PDPermReqObjDoc, PDPermReqOprCopy, nullptr), PDPermReqGranted);
  EXPECT_NE(PDDocPermRequest(rl.doc, PDPermReqObjDoc, PDPermReqOprModify, nullptr), PDPermReqGranted);
}

TEST(PdfSecurity, EachMethodIsWrittenWithTheChosenPermissions) {
  const char* producers[] = {"rl_report_multiline.pdf", "cairo_truetype_links.pdf", "gs_type1_custom_encoding.pdf",
                             "lo_form_pdfa2b.pdf"};
  // Printing (low resolution only) and form filling; no copying, no changes.
  const ASUns32 perms = 0xFFFDF243u | pdPermPrint | pdPermFillForms;
  int n = 0;
  for (const auto& m : kMethods) {
    const char* file = producers[n++ % 4];
    SCOPED_TRACE(std::string(m.name) + " " + file);
    qvtest::TempTree tree;
    CopyFixture(tree, file);
    {
      Doc d(tree, file);
      PDDocSetNewCryptHandler(d.doc, A("Standard"));
      auto* data = static_cast<StdSecurityData>(PDDocNewSecurityData(d.doc));
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(data->size, sizeof(StdSecurityDataRec));
      FillSecurity(data, "user", "owner", perms);
      data->keyBytes = m.keyLength;
      data->revision = m.revision;
      data->methodCode = m.method;
      PDDocSetNewSecurityData(d.doc, data);
      PDDocSetInfo(d.doc, "Subject", "secured", 7);
      Path out(tree.WindowsW("secured.pdf"));
      PDDocSave(d.doc, PDSaveFull | PDSaveCollectGarbage, out.name, nullptr, nullptr, nullptr);
      // The version reported is the one written: AES-256 needs PDF 1.7, AES-128 1.6.
      ASInt16 major = 0, minor = 0;
      PDDocGetVersion(d.doc, &major, &minor);
      if (m.method == stdEncryptMethodAESV3) {
        EXPECT_EQ(minor, 7);
      }
      if (m.method == stdEncryptMethodAESV2) {
        EXPECT_GE(minor, 6);
      }
    }
    std::string out = tree.Linux("secured.pdf");
    EXPECT_TRUE(RequiresPassword(out));
    EXPECT_TRUE(QpdfCheck(out, "user"));
    std::string shown = ShowEncryption(out, "owner");
    EXPECT_NE(shown.find(m.expectR), std::string::npos) << shown;
    if (*m.expectMethod) {
      EXPECT_NE(shown.find(m.expectMethod), std::string::npos) << shown;
    } else {
      EXPECT_EQ(shown.find("stream encryption method"), std::string::npos) << shown;
    }
    EXPECT_NE(shown.find("modify other: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("extract for any purpose: not allowed"), std::string::npos) << shown;
    if (m.revision > 2) {
      EXPECT_NE(shown.find("print low resolution: allowed"), std::string::npos) << shown;
      EXPECT_NE(shown.find("print high resolution: not allowed"), std::string::npos) << shown;
      EXPECT_NE(shown.find("modify forms: allowed"), std::string::npos) << shown;
    }
    // And our own reading of it: needs the password, then shows the file's permissions.
    EXPECT_EQ(HostErrorOf([&] { Doc d(tree, "secured.pdf"); }), pdErrNeedPassword);
    g_password = "user";
    Doc back(tree, "secured.pdf", Authorize);
    char subject[32];
    PDDocGetInfo(back.doc, "Subject", subject, sizeof subject);
    EXPECT_STREQ(subject, "secured");
    EXPECT_NE(PDDocPermRequest(back.doc, PDPermReqObjDoc, PDPermReqOprModify, nullptr), PDPermReqGranted);
    EXPECT_EQ(PDDocPermRequest(back.doc, PDPermReqObjDoc, PDPermReqOprPrintLow, nullptr), PDPermReqGranted);
  }
}

TEST(PdfSecurity, NarrowPasswordsAreEncodedForEachRevision) {
  for (const auto& m : {kMethods[1], kMethods[3]}) {
    SCOPED_TRACE(m.name);
    qvtest::TempTree tree;
    CopyFixture(tree, "rl_report_multiline.pdf");
    {
      Doc d(tree, "rl_report_multiline.pdf");
      PDDocSetNewCryptHandler(d.doc, A("Standard"));
      auto* data = static_cast<StdSecurityData>(PDDocNewSecurityData(d.doc));
      FillSecurity(data, "Grüße", "Äpfel", pdPermAll);
      data->keyBytes = m.keyLength;
      data->revision = m.revision;
      data->methodCode = m.method;
      PDDocSetNewSecurityData(d.doc, data);
      Path out(tree.WindowsW("u.pdf"));
      PDDocSave(d.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
    }
    // qpdf's own check, with the password given as UTF-8 on its command line.
    EXPECT_TRUE(QpdfCheck(tree.Linux("u.pdf"), "Grüße"));
    g_password = "Äpfel";
    Doc back(tree, "u.pdf", Authorize);
    EXPECT_EQ(PDDocPermRequest(back.doc, PDPermReqObjDoc, PDPermReqOprSecure, nullptr), PDPermReqGranted);
  }
}

TEST(PdfSecurity, SecurityCanBeRemovedByTheOwner) {
  qvtest::TempTree tree;
  CopyFixture(tree, "qpdf_enc_rc4_40.pdf");
  g_password = "user";
  {
    Doc user(tree, "qpdf_enc_rc4_40.pdf", Authorize);
    EXPECT_EQ(HostErrorOf([&] { PDDocSetNewCryptHandler(user.doc, ASAtomNull); }), pdErrPermissionDenied);
    // The owner password given later lifts the restriction.
    EXPECT_EQ(PDDocAuthorize(user.doc, pdPermAll, const_cast<char*>("owner")), pdPermAll);
    PDDocSetNewCryptHandler(user.doc, ASAtomNull);
    EXPECT_EQ(PDDocGetSecurityData(user.doc), nullptr);
    Path out(tree.WindowsW("plain.pdf"));
    PDDocSave(user.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  }
  EXPECT_FALSE(RequiresPassword(tree.Linux("plain.pdf")));
  EXPECT_NE(ShowEncryption(tree.Linux("plain.pdf"), "").find("File is not encrypted"), std::string::npos);
  EXPECT_TRUE(QpdfCheck(tree.Linux("plain.pdf")));

  // Saving without a change keeps the file's encryption.
  {
    Doc user(tree, "qpdf_enc_rc4_40.pdf", Authorize);
    Path out(tree.WindowsW("kept.pdf"));
    PDDocSave(user.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  }
  EXPECT_TRUE(RequiresPassword(tree.Linux("kept.pdf")));
  EXPECT_TRUE(QpdfCheck(tree.Linux("kept.pdf"), "user"));
}

TEST(PdfSecurity, BadSecurityDataIsRefused) {
  PDDoc doc = PDDocCreate();
  EXPECT_EQ(HostErrorOf([&] { PDDocSetNewCryptHandler(doc, A("Custom")); }), pdErrBadSecurity);
  auto* data = static_cast<StdSecurityData>(PDDocNewSecurityData(doc));
  // The defaults: AES-128 (revision 4), every permission, no passwords.
  EXPECT_EQ(data->revision, 4);
  EXPECT_EQ(data->keyBytes, 16);
  EXPECT_EQ(data->methodCode, stdEncryptMethodAESV2);
  EXPECT_EQ(data->permissionBits, pdPermAll);
  EXPECT_FALSE(data->hasOpenPassword || data->hasPermissionsPassword);
  StdSecurityDataRec copy = *data;
  copy.size = 100;
  EXPECT_EQ(HostErrorOf([&] { PDDocSetNewSecurityData(doc, &copy); }), pdErrBadSecurity);
  copy = *data;
  copy.methodCode = 42;
  EXPECT_EQ(HostErrorOf([&] { PDDocSetNewSecurityData(doc, &copy); }), pdErrBadSecurity);
  PDDocClose(doc);
}
