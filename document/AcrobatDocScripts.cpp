// Form fields copied and the digital ID logged in and out by scripts the host runs in the document.
#include "document/AcrobatDoc.h"
#include "document/FormField.h"
#include "foundation/Escaping.h"

namespace {

const char kPpkHandler[] = "var ppklite = security.getHandler( security.PPKLiteHandler, true );\n";
const char kPpkLogout[] = "if (ppklite != null && ppklite.isLoggedIn) { ppklite.logout(); }\n";

}  // namespace

bool CAcrobatDoc::DuplicateFormFields(const CStringArray& fieldNames, int page) {
  if (!IsAcroForm()) return true;
  if (PermRequestForm(4) != 0) return false;
  CString script("var f;");
  for (INT_PTR i = 0; i < fieldNames.GetSize(); ++i) {
    CString line;
    line.Format("f=this.getField(\"%s\");if(f!=null){var fn=this.addField(f.name,f.type,%d,f.rect); \n",
                ScriptStringEscape(fieldNames[i]).GetString(), page);
    script += line;
    script += "fn.borderStyle=f.borderStyle; fn.display=f.display; fn.readonly=f.readonly; fn.defaultValue = "
              "f.defaultValue; fn.required=f.required;\n";
    script += "fn.textSize = f.textSize; fn.textColor=f.textColor; fn.textFont=f.textFont; fn.userName = "
              "f.userName; }\n";
  }
  return RunFormsTableScript(m_pdDoc, script.GetString());
}

bool CAcrobatDoc::SyncAnnotScan() { return RunFormsTableScript(m_pdDoc, "this.syncAnnotScan();"); }

bool CAcrobatDoc::LoginDigitalId(const CStringW& certificateHash) {
  CStringW script = CStringW(CString(kPpkHandler));
  if (certificateHash.IsEmpty()) {
    script += u"ppklite.login({ oParams:{ oEndUserSignCert: {},cMsg : \"Select your Digital ID\" },bUI : true\t} );\n";
  } else {
    script += u"var hash = \"" + ScriptStringEscapeW(certificateHash) + u"\";\n";
    script += CStringW(CString(kPpkLogout));
    script += u"var cert1 = null;\n"
              u"count = ppklite.digitalIDs.certs.length;\n"
              u"for (var i = 0; i < count; i++) { \n"
              u"if (ppklite.digitalIDs.certs[i].SHA1Hash == hash)\n"
              u"{ cert1 = ppklite.digitalIDs.certs[i]; }\n"
              u"}"
              u"ppklite.login({ oParams:{ oEndUserSignCert: cert1,cMsg : \"Select your Digital ID\" },bUI : true\t} );\n";
  }
  return ExecuteJavaScriptW(script) == kAVCommandDone;
}

bool CAcrobatDoc::LogoutDigitalId() {
  return ExecuteJavaScriptW(CStringW(CString(kPpkHandler) + kPpkLogout)) == kAVCommandDone;
}

bool LoginDigitalId(const CStringW& certificateHash) {
  CAcrobatDoc active(true);
  return active.LoginDigitalId(certificateHash);
}

bool LogoutDigitalId() {
  CAcrobatDoc active(true);
  return active.LogoutDigitalId();
}

namespace {

const char16_t kSignLogout[] = u"if (ppklite.isLoggedIn) ppklite.logout();\n";
const char16_t kSignPick[] =
    u"ppklite.login({ oParams:{ oEndUserSignCert: {},cMsg : \"Select your Digital ID\" },bUI : true\t} );\n";
const char16_t kSignLoginIfNeeded[] =
    u"if (ppklite.isLoggedIn == false) {"
    u"ppklite.login({oParams: { oEndUserSignCert: {},cMsg : \"Select Digital ID\" }, bUI : true\t} );\n"
    u"}";
const char16_t kSignInfo[] = u"var s = { reason: \"I am the author of this document\", mdp: \"allowNone\"}; ";
const char16_t kSignFieldLoop[] =
    u"for (var i = 0; i < this.numFields; i++) {\n"
    u"var f = this.getField(this.getNthFieldName(i));\n"
    u"if (f != null && f.type == \"signature\") f.signatureSign({ oSig: ppklite,\toInfo : s,\tbUI : false, cLegalAttest "
    u": \"Certified\"\t});";
const char16_t kSignHiddenField[] =
    u"var aRect = this.getPageBox( {nPage: this.numPages-1} );\n"
    u"var f = this.addField(\"_Signature\", \"signature\", this.numPages-1, aRect );\n"
    u"f.display = display.hidden; \n"
    u"f.signatureSign({oSig: ppklite,\toInfo : s,\tbUI : false, cLegalAttest : \"Certified\"\t});";

CStringW Handler() { return CStringW(CString(kPpkHandler)); }

}  // namespace

bool GetDigitalIdInfo(CStringW& loginName, CStringW& hash, CStringW& validityEnd) {
  loginName.Empty();
  hash.Empty();
  CAcrobatDoc active(true);
  active.ExecuteJavaScriptW(Handler() + kSignLogout + kSignPick +
                            u"var cert = ppklite.digitalIDs.oEndUserSignCert;\n"
                            u"global.vexo_digsig_loginname = ppklite.loginName;\n"
                            u"global.vexo_digsig_sha1hash = cert.SHA1Hash;\n"
                            u"global.vexo_digsig_validityend = cert.validityEnd;");
  CStringW text;
  active.RunScriptW(u"event.value = global.vexo_digsig_loginname + \"^\" + global.vexo_digsig_sha1hash + \"^\" + "
                    u"global.vexo_digsig_validityend;",
                    text);
  CStringWArray parts;
  int start = 0;
  for (int at; (at = text.Find(u'^', start)) >= 0; start = at + 1) parts.Add(text.Mid(start, at - start));
  parts.Add(text.Mid(start));
  if (parts.GetSize() >= 3) {
    loginName = parts[0];
    hash = parts[1];
    validityEnd = parts[2];
  }
  return !hash.IsEmpty();
}

bool CAcrobatDoc::SignDocument(bool addHiddenField, CStringW& message) {
  message.Empty();
  if (!m_pdDoc) return false;
  CStringW name;
  GetFileTitle(name, true);
  auto fail = [&](const char16_t* format) {
    message.Format(format, name.GetString());
    return false;
  };
  if (PermRequestForm(PDPermReqOprFillIn) != 0)
    return fail(u"Document security settings do not permit document signing: %s.");
  CStringW script = Handler() + kSignLoginIfNeeded + kSignInfo;
  if (HasSignatureFields()) {
    script += CStringW(kSignFieldLoop) + u"}";
  } else if (addHiddenField) {
    script += kSignHiddenField;
  } else {
    return fail(u"Document does not have signature fields to sign: %s");
  }
  ExecuteJavaScriptW(script);
  // The certification forbids filling in: that, not the command's status, shows that it took effect.
  if (PermRequestForm(PDPermReqOprFillIn) != 0) return true;
  return fail(u"Document was not signed: %s");
}

bool CAcrobatDoc::CertifySignatureFields() {
  if (!HasSignatureFields() || PermRequestDoc(PDPermReqOprModify) != 0) return false;
  // Judged as SignDocument judges: a finished command that leaves filling in allowed certified nothing.
  const ASUns16 status = ExecuteJavaScriptW(Handler() + kSignPick + kSignInfo + kSignFieldLoop + u" }\n");
  return status == kAVCommandDone && PermRequestForm(PDPermReqOprFillIn) != 0;
}
