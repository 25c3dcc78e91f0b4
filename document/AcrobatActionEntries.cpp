// CAcrobatAction: single entries of the action dictionary as text: values, the script, the GoToE target,
// the file of a GoToR or Launch action and the URI.
#include <vector>

#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "foundation/HostPaths.h"
#include "foundation/HostText.h"
#include "page/CosObjectXml.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// The path name of the document's file; null for a new document. The caller releases it.
ASPathName AcquireDocumentPath(PDDoc doc) { return CAcrobatDoc(doc, true).AcquireFilePathName(); }

}  // namespace

// The host keeps one atom for each distinct string, so comparing atoms is the same as comparing
// the subtype names, case included.
bool IsActionSubtype(PDAction action, const char* name) { return PDActionGetSubtype(action) == ASAtomFromString(name); }

// The result tells mainly whether the entry exists: a null value gives false. Numbers and booleans
// are formatted, so 3 becomes "3", 1.5 becomes "1.500000" and true becomes "Yes".
bool CAcrobatAction::GetDictValueText(const char* key, CStringA& text) {
  text.Empty();
  const CosObj value = GetDictValue(key);
  switch (CosObjGetType(value)) {
    case CosNull: return false;
    case CosInteger: text.Format("%d", CosIntegerValue(value)); return true;
    case CosFixed: text.Format("%f", static_cast<double>(CosFloatValue(value))); return true;
    case CosBoolean: text = CosBooleanValue(value) ? "Yes" : "No"; return true;
    case CosName: {
      const char* name = ASAtomGetString(CosNameValue(value));
      text = name ? name : "";
      return true;
    }
    case CosString: return GetCosStringText(value, text, true, true);
    // Arrays, dictionaries and streams have no short text: the entry counts as present, but the
    // text stays empty.
    default: return true;
  }
}

bool CAcrobatAction::GetJavaScript(CStringW& script, bool replaceNonPrintable) {
  script.Empty();
  if (!PDActionIsValid(m_action) || !IsActionSubtype(m_action, "JavaScript")) return false;
  // The PDF format allows the script as a string or as a stream, and each needs its own reader.
  // Another type leaves the script empty and returns false.
  const CosObj js = GetDictValue("JS");
  if (CosObjGetType(js) == CosString) return GetCosObjectTextW(js, script, replaceNonPrintable);
  if (CosObjGetType(js) == CosStream) return GetCosStreamText(js, script, replaceNonPrintable);
  return false;
}

bool CAcrobatAction::GetEmbeddedTargetXml(CStringA& xml) {
  xml.Empty();
  if (!PDActionIsValid(m_action) || !IsActionSubtype(m_action, "GoToE")) return false;
  // The whole action dictionary is written, not only its target entry, so that
  // SetEmbeddedTargetXml can read the entries back.
  const CosObj obj = PDActionGetCosObj(m_action);
  WriteCosObjectAsXml(&obj, xml, true, nullptr);
  // Removes the line ends made of carriage return and line feed; a lone line feed would stay.
  xml.Replace("\r\n", "");
  return true;
}

// Reads the entry "N" of the target dictionary "T". Only this first level is read; a further
// target nested inside it is not followed.
bool CAcrobatAction::GetAttachmentName(CStringW& name) {
  name.Empty();
  const CosObj target = GetDictValue("T");
  if (CosObjGetType(target) != CosDict) return false;
  const CosObj value = CosDictGet(target, ASAtomFromString("N"));
  CASText text;
  if (CosObjGetType(value) != CosString || !text.SetFromCosString(value)) return false;
  name = text.GetUnicode();
  return true;
}

// Gives the file of a GoToR or Launch action as a full path where the host can resolve it. The
// message is set only for an invalid action or a missing file specification; another subtype
// returns false with an empty message.
bool CAcrobatAction::GetDestinationFile(CStringW& path, CStringW& message) {
  path.Empty();
  message.Empty();
  if (!PDActionIsValid(m_action)) {
    message = u"No action specified.";
    return false;
  }
  if (!IsActionSubtype(m_action, "GoToR") && !IsActionSubtype(m_action, "Launch")) return false;
  const PDFileSpec fileSpec = PDActionGetFileSpec(m_action);
  if (!PDFileSpecIsValid(fileSpec)) {
    message = u"Destination file is not specified.";
    return false;
  }
  ASFileSys fileSys = ASGetDefaultFileSys();
  // A relative file specification is resolved against the folder of this document. For a new
  // document the base is null.
  ASPathName base = AcquireDocumentPath(EnsureDocument());
  ASPathName target = PDFileSpecAcquireASPath(fileSpec, base);
  if (target) {
    GetPathNameText(target, path);
  } else {
    // Fallback where no path could be made: the device-independent path as stored. The first call,
    // without a buffer, only asks for the length. Two zero bytes are added, so a length of 10
    // gives a buffer of 12 and the text stays terminated; a negative length still gives 2.
    const ASInt32 length = PDFileSpecGetDIPath(fileSpec, nullptr, 0);
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 0) + 2, 0);
    PDFileSpecGetDIPath(fileSpec, buffer.data(), static_cast<ASInt32>(buffer.size()));
    path = CStringW(buffer.data());
  }
  // Both paths were acquired above and belong to this method, so each must be released, and only
  // if it isn't null.
  if (target) ASFileSysReleasePath(fileSys, target);
  if (base) ASFileSysReleasePath(fileSys, base);
  return true;
}

// Uses m_document as it stands and does not look it up through EnsureDocument. A document that has
// no file yet gives false.
bool CAcrobatAction::GetDocumentPath(CStringW& path) {
  path.Empty();
  ASPathName name = AcquireDocumentPath(m_document);
  if (name == nullptr) return false;
  GetPathNameText(name, path);
  ASFileSysReleasePath(ASGetDefaultFileSys(), name);
  return true;
}

// Device-independent paths are absolute when they begin with a slash: "/C/docs/a.pdf" is absolute,
// "docs/a.pdf" is not. Blanks are trimmed first because a leading one would hide the slash.
bool CAcrobatAction::HasAbsoluteFileSpec() {
  CString text;
  if (!GetFileSpecText(text)) return false;
  text.Trim();
  return !text.IsEmpty() && text[0] == '/';
}

bool CAcrobatAction::GetURIW(CStringW& uri) {
  uri.Empty();
  const CosObj value = GetDictValue("URI");
  if (CosObjGetType(value) != CosString) return false;
  // The result of the conversion is not passed on: true means that the entry is a string, even if
  // its text is empty.
  GetCosObjectTextW(value, uri, true);
  return true;
}

bool CAcrobatAction::GetURI(CStringA& uri) {
  uri.Empty();
  const CosObj value = GetDictValue("URI");
  if (CosObjGetType(value) != CosString) return false;
  ASTArraySize n = 0;
  const char* bytes = CosStringValue(value, &n);
  // The host gives a pointer and a length. strnlen stops at the first zero byte but never reads
  // beyond n, so 4 bytes holding "ab", zero, "c" give "ab".
  uri = CStringA(bytes, static_cast<int>(strnlen(bytes, static_cast<size_t>(n))));
  return true;
}
