// Form fields copied and the digital ID logged in and out by scripts the host runs in the document.
#include "document/AcrobatDoc.h"
#include "document/FormField.h"
#include "foundation/CabinetAccess.h"
#include "foundation/DateTimeText.h"
#include "foundation/Escaping.h"
#include "foundation/FixedGeometry.h"
#include "foundation/HostPaths.h"
#include "search/TextSearchRule.h"

#include <ctime>
#include "platform/hostapi/HostFrame.h"

namespace {

const char kPpkHandler[] = "var ppklite = security.getHandler( security.PPKLiteHandler, true );\n";
const char kPpkLogout[] = "if (ppklite != null && ppklite.isLoggedIn) { ppklite.logout(); }\n";

// Whole points, to the nearest.
int RoundedPoints(ASFixed value) { return static_cast<int>((static_cast<long long>(value) + 0x8000) >> 16); }

// The corner of the match's box an offset starts from (0 top left, 1 top right, 2 bottom left, 3 bottom
// right; top left for any other value).
void AnchorPoint(const ASFixedRect& box, int anchor, ASFixed& x, ASFixed& y) {
  x = anchor == 1 || anchor == 3 ? box.right : box.left;
  y = anchor == 2 || anchor == 3 ? box.bottom : box.top;
}

CStringW TodayByLocale() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  const bool known = localtime_r(&now, &local) != nullptr;
  CString text;
  FormatDateByLocale(text, known ? local.tm_year + 1900 : 0, known ? local.tm_mon + 1 : 0,
                     known ? local.tm_wday + 1 : 0, known ? local.tm_mday : 0);
  return CStringW(text);
}

// The field's type, value and extra script for a rule's description; false: no field.
bool FieldKind(const CStringW& description, CStringW& type, CStringW& value, CStringW& extra) {
  if (description.CompareNoCase(u"signature") == 0) {
    type = u"signature";
  } else if (description.CompareNoCase(u"datestamp") == 0) {
    type = u"text";
    value = TodayByLocale();
  } else if (description.Find(u"text:") == 0) {
    type = u"text";
    value = description.Mid(5);
  } else if (description.Find(u"image:") == 0) {
    const CStringW path = description.Mid(6);
    if (path.IsEmpty()) return false;
    type = u"button";
    CStringW portable;
    if (GetDeviceIndependentPath(path, nullptr, portable)) {
      extra = u"f.buttonPosition = position.overlay;\nf.buttonImportIcon(\"" + ScriptStringEscapeW(portable) + u"\");\n";
    }
  }
  return !type.IsEmpty();
}

}  // namespace

bool CAcrobatDoc::AddFieldsAtTextMatches(CTextSearchRuleArray& rules) {
  if (PermRequestDoc(4) != 0) return false;
  CStringW script = u"var aRect = this.getPageBox(\"Media\");";
  if (!SearchText(rules, true)) return false;
  int counter = 1;
  for (INT_PTR r = 0; r < rules.GetSize(); ++r) {
    const CTextSearchRule& rule = rules[r];
    if (!rule.CustomFields || !ASCabKnown(rule.CustomFields, "Offset")) continue;
    ASFixedRect offset{};
    GetCabRect("Offset", rule.CustomFields, offset);
    const int anchor = ASCabGetInt(rule.CustomFields, "AnchorPoint", 0);
    for (INT_PTR m = 0; m < rule.Matches.GetSize(); ++m) {
      const CFindTextEntryW& match = rule.Matches[m];
      CStringW type, value, extra;
      if (!FieldKind(rule.Description, type, value, extra)) continue;
      ASFixed x = 0, y = 0;
      AnchorPoint(match.BoundingRect, anchor, x, y);
      ASFixedRect place = offset;
      OffsetFixedRect(place, x, y);
      CStringW name, line;
      name.Format(u"_%s%d", type.GetString(), ++counter);
      line.Format(u"aRect[0] = %d; aRect[1] = %d; aRect[2] = %d; aRect[3] = %d;\n", RoundedPoints(place.left),
                  RoundedPoints(place.top), RoundedPoints(place.right), RoundedPoints(place.bottom));
      script += line;
      line.Format(u"var f = this.addField(\"%s\", \"%s\", %d, aRect );\nif (f != null) {\nf.readonly = true; \n",
                  name.GetString(), type.GetString(), match.Page);
      script += line;
      if (!value.IsEmpty()) script += u"f.value = \"" + ScriptStringEscapeW(value) + u"\";";
      script += extra;
      script += u"}\n";
    }
  }
  return ExecuteJavaScriptW(script) == kAVCommandDone;
}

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
