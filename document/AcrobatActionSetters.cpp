// CAcrobatAction: setters of single entries (named destination, file, script, URI, new window, GoToE
// target), the XML readers of actions and the copy of an action into another document.
#include <tinyxml.h>

#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "document/NamedDestinations.h"
#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "foundation/HostText.h"
#include "foundation/TextEncoding.h"
#include "foundation/XmlParsing.h"
#include "page/CosObjectXmlReader.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Reads the "element" children of an XML element into the action dictionary.
void ReadEntries(CAcrobatAction& action, const TiXmlElement* element) {
  CosObj dict = PDActionGetCosObj(action.m_action);
  // Only direct children with this tag are read; each may hold nested values of its own, which are
  // left to ReadXmlDictEntry.
  for (const TiXmlElement* child = element->FirstChildElement("element"); child;
       child = child->NextSiblingElement("element"))
    ReadXmlDictEntry(&dict, child, nullptr);
}

// Replaces whatever "D" held, so an explicit page view is lost once a name is put in.
bool PutNamedDestination(CAcrobatAction& action, CosObj name) {
  const CosObj dict = PDActionGetCosObj(action.m_action);
  if (CosObjGetType(dict) != CosDict) return false;
  CosDictPut(dict, ASAtomFromString("D"), name);
  // Marks the document as changed, so that the host knows it has something to save.
  CosDocSetDirty(CosObjGetDoc(dict), true);
  return true;
}

// The new string belongs to the model's document and is direct or indirect as the model is, so a
// replaced value keeps its form.
CosObj NewStringLike(CosObj model, const CStringA& bytes) {
  return CosNewString(CosObjGetDoc(model), CosObjIsIndirect(model), bytes, static_cast<ASTArraySize>(bytes.GetLength()));
}

}  // namespace

// Takes the codes of GetNewWindow: 1 stores true, 2 stores false, and 0 removes the entry so that
// the viewer decides. Other modes are refused without a change.
bool CAcrobatAction::SetNewWindow(int mode) {
  if (!IsValid() || CosObjGetType(PDActionGetCosObj(m_action)) == CosNull) return false;
  if (mode == 1 || mode == 2) return SetKey("NewWindow", CosNewBoolean(GetCosDoc(), false, mode == 1));
  if (mode != 0) return false;
  const CosObj dict = PDActionGetCosObj(m_action);
  if (CosObjGetType(dict) != CosDict) return false;
  // Removing an entry that isn't there is no error; the method still returns true.
  if (CosDictKnown(dict, ASAtomFromString("NewWindow"))) CosDictRemove(dict, ASAtomFromString("NewWindow"));
  return true;
}

bool CAcrobatAction::SetNamedDestination(const CString& name, bool unicode) {
  if (CosObjGetType(PDActionGetCosObj(m_action)) != CosDict || m_document == nullptr) return false;
  return PutNamedDestination(*this, MakeCosString(PDDocGetCosDoc(m_document), name, unicode));
}

// The form of the stored name depends on whether the document already has such a destination: if
// so StringToCosString makes the string, otherwise the name is narrowed to bytes.
bool CAcrobatAction::SetNamedDestinationW(const CStringW& name) {
  if (CosObjGetType(PDActionGetCosObj(m_action)) != CosDict || m_document == nullptr) return false;
  const CosDoc doc = PDDocGetCosDoc(m_document);
  if (FindNamedDestination(m_document, name, false)) return PutNamedDestination(*this, StringToCosString(doc, name));
  const CStringA bytes(name);
  return PutNamedDestination(*this, CosNewString(doc, false, bytes, static_cast<ASTArraySize>(bytes.GetLength())));
}

bool CAcrobatAction::SetNamedDestinationText(ASText name) {
  if (CosObjGetType(PDActionGetCosObj(m_action)) != CosDict || m_document == nullptr || name == nullptr) return false;
  ASInt32 length = 0;
  char* bytes = ASTextGetPDTextCopy(name, &length);
  // The copy made by the host is handed over with its length. PDF text may be UTF-16, which
  // contains zero bytes, so the length must not be measured as for a C string.
  CHostBytes pdfText(bytes, length);
  return PutNamedDestination(*this, CosNewString(PDDocGetCosDoc(m_document), false, pdfText.Data(),
                                                 static_cast<ASTArraySize>(pdfText.Size())));
}

// Changes only an address that is already there as a string; it does not add the entry to other
// actions. The old value also supplies the document for the new one.
bool CAcrobatAction::SetURIW(const CStringW& uri) {
  const CosObj old = GetDictValue("URI");
  if (CosObjGetType(old) != CosString) return false;
  return SetKey("URI", MakeURIString(CosObjGetDoc(old), uri));
}

bool CAcrobatAction::SetURI(const CString& uri) { return SetURIW(CStringW(uri)); }

bool CAcrobatAction::SetJavaScript(ASText script) {
  const CosObj dict = PDActionGetCosObj(m_action);
  if (!IsActionSubtype(m_action, "JavaScript") || CosObjGetType(dict) != CosDict || script == nullptr) return false;
  ASInt32 length = 0;
  char* bytes = ASTextGetPDTextCopy(script, &length);
  CHostBytes pdfText(bytes, length);
  // The script is stored as an indirect string, even where the old one was a stream. GetJavaScript
  // reads both forms.
  return SetKey("JS", CosNewString(CosObjGetDoc(dict), true, pdfText.Data(), static_cast<ASTArraySize>(pdfText.Size())));
}

// The local text object must outlive the call, since SetJavaScript works on the handle it lends.
bool CAcrobatAction::SetJavaScriptW(const CStringW& script) {
  CASText text(script);
  return SetJavaScript(text.Get());
}

// A file specification is either a plain string, which is replaced, or a dictionary. In a
// dictionary the first key present, in the order F, DOS, Mac, Unix, receives the path: with DOS
// and Unix present, DOS is written. A dictionary with none of them gives false.
bool CAcrobatAction::WriteFileSpecPathW(const CStringW& path) {
  const CosObj fileSpec = GetDictValue("F");
  const CStringA bytes(path);
  if (CosObjGetType(fileSpec) == CosString) return SetKey("F", NewStringLike(fileSpec, bytes));
  if (CosObjGetType(fileSpec) != CosDict) return false;
  for (const char* key : {"F", "DOS", "Mac", "Unix"}) {
    const ASAtom atom = ASAtomFromString(key);
    // A missing key reads as null; it is passed over and not created.
    if (CosObjGetType(CosDictGet(fileSpec, atom)) == CosNull) continue;
    CosDictPut(fileSpec, atom, NewStringLike(fileSpec, bytes));
    // "UF" is a text string: the path in UTF-16 with its mark, not the bytes of "F".
    if (CosDictKnown(fileSpec, ASAtomFromString("UF"))) {
      int size = 0;
      char* bytesW = MakeUtf16BEWithBOM(path, path.GetLength(), size);
      CHostBytes unicode(bytesW, size);
      CosDictPut(fileSpec, ASAtomFromString("UF"), NewStringLike(fileSpec, CStringA(unicode.Data(), unicode.Size())));
    }
    return true;
  }
  return false;
}

bool CAcrobatAction::WriteFileSpecPath(const CString& path) { return WriteFileSpecPathW(CStringW(path)); }

// Prefers a path relative to the document, which stays valid when both files are moved together.
// Needs a document and a path that isn't empty.
bool CAcrobatAction::SetFilePath(const CStringW& path) {
  if (m_document == nullptr || path.IsEmpty()) return false;
  CStringW clean = path;
  RemoveDoubleBackslashesW(clean);
  ASPathName base = CAcrobatDoc(m_document, true).AcquireFilePathName();
  CStringW relative;
  const bool made = MakeRelativeDIPath(clean, base, relative);
  // The base was acquired for this call and is released as soon as the relative path is made; it
  // is null for a document without a file.
  if (base) ASFileSysReleasePath(ASGetDefaultFileSys(), base);
  // Where no relative path can be made, for instance in a new document, the cleaned path is stored
  // as given.
  return WriteFileSpecPathW(made ? relative : clean);
}

// The counterpart of GetAttachmentName: it changes the name inside an existing target dictionary
// and creates no target.
bool CAcrobatAction::SetAttachmentName(const CStringW& name) {
  const CosObj target = GetDictValue("T");
  if (CosObjGetType(target) != CosDict) return false;
  int size = 0;
  // The name is stored as UTF-16 with its mark, so that characters outside the single-byte
  // encoding survive. The size goes along because the bytes contain zeros.
  char* bytes = MakeUtf16BEWithBOM(name, name.GetLength(), size);
  CHostBytes unicode(bytes, size);
  CosDictPut(target, ASAtomFromString("N"),
             CosNewString(CosObjGetDoc(target), false, unicode.Data(), static_cast<ASTArraySize>(unicode.Size())));
  return true;
}

bool CAcrobatAction::SetEmbeddedTargetXml(const char* xml) {
  if (!PDActionIsValid(m_action) || !IsActionSubtype(m_action, "GoToE")) return false;
  return SetEntriesFromXml(xml);
}

// Merges into the action: the dictionary is not emptied first, so entries that the XML doesn't
// mention are kept. The name of the root element is not checked. Text that can't be parsed changes
// nothing.
bool CAcrobatAction::SetEntriesFromXml(const char* xml) {
  if (xml == nullptr) return false;
  TiXmlDocument document;
  CString error;
  if (!ParseXmlText(xml, document, error)) return false;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr) return false;
  ReadEntries(*this, root);
  return true;
}

bool CAcrobatAction::CreateFromXmlElement(PDDoc doc, const TiXmlElement* element) {
  const TiXmlElement* subtype = element ? element->FirstChildElement("S") : nullptr;
  if (subtype == nullptr) return false;
  const char* text = subtype->GetText();
  if (text == nullptr || *text == 0) return false;  // no action without a subtype
  // The subtype is needed to create the action, so it is read before the other entries. From here
  // on m_action is the new action, even if the check below fails.
  m_action = PDActionNew(doc, ASAtomFromString(text));
  if (!IsValid()) return false;
  // The subtype has its own tag "S", so this pass over the "element" children does not read it
  // again.
  ReadEntries(*this, element);
  return true;
}

// Called by CosObjEnum once for each entry, with the target dictionary behind clientData.
// Returning true keeps the enumeration going, so a null key is skipped without ending the copy.
ASBool CopyActionEntryProc(CosObj key, CosObj value, void* clientData) {
  if (CosObjGetType(key) == CosNull) return true;
  const CosObj* target = static_cast<const CosObj*>(clientData);
  const char* name = GetCosNameOrStringText(key);
  // Each value is copied into the target's document: an object of the source document must not be
  // put into another one.
  CosDictPut(*target, ASAtomFromString(name ? name : ""), CosObjCopy(value, CosObjGetDoc(*target), true));
  return true;
}

// Builds a new dictionary in the destination document and copies the entries one by one. It is
// indirect if the source is; the 5 is only a first size, and the dictionary grows as needed. A
// source that isn't a dictionary is not copied.
PDAction CopyActionToCosDoc(CosDoc destination, PDAction action) {
  const CosObj source = PDActionGetCosObj(action);
  if (CosObjGetType(source) != CosDict) return PDActionFromCosObj(source);
  CosObj copy = CosNewDict(destination, CosObjIsIndirect(source), 5);
  CosObjEnum(source, CopyActionEntryProc, &copy);
  return PDActionFromCosObj(copy);
}

bool MakeRelativeDIPath(const WCHAR* path, ASPathName base, CStringW& relative) {
  relative.Empty();
  if (path == nullptr) return false;
  CStringW text(path);
  // A drive-letter path ("C:\docs" or "C:/docs") is the device-independent "/C/docs"; other colons go.
  text.Replace(u'\\', u'/');
  // The slashes are already turned here, so one test covers both spellings. "C:/docs" becomes
  // "/C/docs", and "C:a.pdf", which has no slash after the colon, gets one and becomes "/C/a.pdf".
  if (text.GetLength() >= 2 && text[1] == u':' &&
      ((text[0] >= u'A' && text[0] <= u'Z') || (text[0] >= u'a' && text[0] <= u'z')))
    text = u"/" + text.Left(1) + (text.GetLength() > 2 && text[2] == u'/' ? u"" : u"/") + text.Mid(2);
  // Runs after the drive letter is handled, since that step needs the colon: "docs/a:b.pdf"
  // becomes "docs/ab.pdf".
  text.Remove(u':');
  if (base == nullptr) return false;
  ASFileSys fileSys = ASGetDefaultFileSys();
  CASText diText(text);
  ASPathName made = nullptr;
  // The host may raise for a path it can't interpret; that is treated like a null result, and the
  // caller falls back to its own text.
  DURING
    made = ASFileSysPathFromDIPathEx(fileSys, diText.Get(), base);
  HANDLER
    made = nullptr;
  END_HANDLER
  if (made == nullptr) return false;
  CStringW madeText, baseText;
  GetPathNameText(made, madeText);
  GetPathNameText(base, baseText);
  // A target that is the document itself is given by its file name alone. Case is ignored in the
  // comparison.
  if (madeText.CompareNoCase(baseText) == 0) {
    relative = GetFileNameW(madeText);
  } else {
    CASText result;
    // Zero is the host's code for success. On another result the relative path stays empty, which
    // the last line reports as false.
    if (ASFileSysDIPathFromPathEx(fileSys, made, base, result.Get()) == 0) relative = result.GetUnicode();
  }
  // Only the path made here is released; the base belongs to the caller.
  ASFileSysReleasePath(fileSys, made);
  return !relative.IsEmpty();
}
