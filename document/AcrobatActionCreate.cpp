// CAcrobatAction: new actions made from parts: views of pages, other files and attachments, files to
// open, URIs, scripts and menu items. Each operation binds the object to the document and the new
// action, also when it then fails; none catches host exceptions.
#include <cstring>
#include <vector>

#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "foundation/FileNames.h"
#include "foundation/HostText.h"
#include "foundation/TextEncoding.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// Host paths made for one file specification, released with it.
class PathNames {
 public:
  // Frees the paths on each return of the method that holds this object. Pass it by reference: a
  // copy would release the same paths a second time.
  ~PathNames() {
    for (ASPathName path : m_paths)
      if (path) ASFileSysReleasePath(ASGetDefaultFileSys(), path);
  }
  ASPathName Keep(ASPathName path) {
    // A null path is passed through without being stored, so callers can nest these calls and
    // leave the test to SpecFromPath.
    if (path) m_paths.push_back(path);
    return path;
  }
  // A device-independent path as host text, relative to `base` when given; a full path with a drive or
  // share names its file itself.
  ASPathName FromText(const CStringW& path, ASPathName base) {
    CASText text(path);
    // A path such as "C:\a\b.pdf" is read as a platform path; "../b.pdf" is read as a
    // device-independent one and starts from the base.
    return Keep(ASFileSysCreatePathName(ASGetDefaultFileSys(),
                                        ASAtomFromString(IsAbsolutePathW(path) ? "ASTextPath" : "DIPathWithASText"),
                                        text.Get(), base));
  }
  ASPathName DocumentFile(PDDoc doc) { return Keep(CAcrobatDoc(doc, true).AcquireFilePathName()); }

 private:
  std::vector<ASPathName> m_paths;
};

// Stands for a path that could not be made; NewFromSpec turns it down with its validity test.
PDFileSpec NullSpec() { return PDFileSpec{0, 0}; }

PDFileSpec SpecFromPath(PDDoc doc, ASPathName path, ASPathName base) {
  if (path == nullptr) return NullSpec();
  return PDFileSpecNewFromASPath(doc, ASGetDefaultFileSys(), path, base);
}

// The document-relative variant: a wide path relative to the document's own file.
PDFileSpec DocumentRelativeSpec(PDDoc doc, const CStringW& file, PathNames& paths) {
  CStringW text = file;
  RemoveDoubleBackslashesW(text);
  // The document's path is used twice: to interpret the text, and as the base the file
  // specification is made relative to.
  ASPathName base = paths.DocumentFile(doc);
  return SpecFromPath(doc, paths.FromText(text, base), base);
}

// The free variant: relative to `base` when given; doubled backslashes collapsed unless told not to.
PDFileSpec FreeSpec(PDDoc doc, const CStringW& file, ASPathName base, PathNames& paths, bool collapse = true) {
  CStringW text = file;
  // Only CreateGoToRemotePage asks for the text to be left as it is.
  if (collapse) RemoveDoubleBackslashesW(text);
  return SpecFromPath(doc, paths.FromText(text, base), base);
}

// `base` as a free path, then `file` relative to it.
PDFileSpec SpecRelativeToBase(PDDoc doc, const CStringW& file, const CStringW& base, PathNames& paths) {
  CStringW baseText = base;
  RemoveDoubleBackslashesW(baseText);
  // The base path is kept in the caller's list, so it is still there when the file specification
  // is made from it.
  ASPathName basePath = paths.FromText(baseText, nullptr);
  return FreeSpec(doc, file, basePath, paths);
}

// A kind-2 action from the file specification; false (action untouched) when the file specification is invalid.
bool NewFromSpec(CAcrobatAction& action, PDDoc doc, int kind, PDFileSpec fileSpec) {
  // The kind may also be 3, as CreateLaunchFromASText uses it. An invalid specification leaves the
  // old action in place, though the callers have already set the document by then.
  if (!PDFileSpecIsValid(fileSpec)) return false;
  action.m_action = NewActionFromFileSpec(doc, kind, fileSpec);
  return action.IsValid();
}

// A remote view: a destination of this document's first page made with the view, its page replaced.
bool SetRemoteView(CAcrobatAction& action, PDDoc doc, int page, ASAtom fitType, const ASFixedRect* rect,
                   ASFixed zoom) {
  const PDViewDestination dest = CreateViewDestination(doc, 0, fitType, rect, zoom);
  action.SetRemoteDestinationFromView(dest, page);
  PDViewDestDestroy(dest);
  return true;
}

// Only ASCII in a URI string: other characters as the percent-encoded bytes of their UTF-8 form.
CStringA PercentEncodeNonAscii(const CStringW& uri) {
  const CStringA utf8(uri);
  CStringA out;
  for (int i = 0; i < utf8.GetLength(); ++i) {
    // Read as unsigned so that bytes from 0x80 up fail the ASCII test and print as two digits: é,
    // the UTF-8 bytes C3 A9, becomes "%C3%A9". Percent signs and spaces are ASCII and pass
    // unchanged, so a URI that is already encoded is not encoded twice.
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      out.AppendFormat("%%%02X", static_cast<unsigned int>(c));
  }
  return out;
}

}  // namespace

PDAction NewActionFromFileSpec(PDDoc doc, int kind, PDFileSpec fileSpec) {
  return PDActionNewFromFileSpec(doc, GetActionSubtypeAtom(kind), fileSpec);
}

CosObj MakeURIString(CosDoc doc, const CStringW& uri) {
  const CStringA ascii = PercentEncodeNonAscii(uri);
  return CosNewString(doc, false, ascii, static_cast<ASTArraySize>(ascii.GetLength()));
}

// Makes a temporary destination, builds the action from it and destroys it afterwards. The page is
// not checked here; CreateFromParsedText compares it with the page count before calling. The
// result is true whenever the host raises no exception.
bool CAcrobatAction::CreateGoToPage(PDDoc doc, int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom) {
  m_document = doc;
  const PDViewDestination dest = CreateViewDestination(doc, page, fitType, rect, zoom);
  m_action = PDActionNewFromDest(doc, dest, doc);
  PDViewDestDestroy(dest);
  return true;
}

bool CAcrobatAction::CreateGoToDest(PDDoc doc, const CStringW& destName) {
  m_document = doc;
  // The action has to exist before its "D" entry can be written. If writing the name fails, the
  // object is left holding the new GoTo action.
  m_action = PDActionNew(doc, ASAtomFromString("GoTo"));
  return SetNamedDestinationW(destName);
}

bool CAcrobatAction::CreateGoToRemoteNamed(const CStringW& file, PDDoc doc, const CStringW& destName) {
  m_document = doc;
  PathNames paths;
  // No base is given, so the file is not expressed relative to this document.
  if (!NewFromSpec(*this, doc, 2, FreeSpec(doc, file, nullptr, paths))) return false;
  // The result is ignored here: a true return says that the action exists, not that its
  // destination was written.
  SetNamedDestinationW(destName);
  return IsValid();
}

bool CAcrobatAction::CreateGoToRemotePage(const CStringW& file, PDDoc doc, PDViewDestination dest, int page) {
  m_document = doc;
  PathNames paths;
  if (!NewFromSpec(*this, doc, 2, FreeSpec(doc, file, nullptr, paths, false))) return false;
  // The destination stays the caller's; unlike the temporary one in SetRemoteView, it is not
  // destroyed here.
  SetRemoteDestinationFromView(dest, page);
  return IsValid();
}

bool CAcrobatAction::CreateGoToRemoteView(const CStringW& file, const CStringW& base, PDDoc doc,
                                          PDViewDestination dest, int page) {
  m_document = doc;
  PathNames paths;
  // The file is resolved against the given base path and not against the document's own file.
  if (!NewFromSpec(*this, doc, 2, SpecRelativeToBase(doc, file, base, paths))) return false;
  SetRemoteDestinationFromView(dest, page);
  return IsValid();
}

bool CAcrobatAction::CreateFileAction(PDDoc doc, const CStringW& file, const CStringW& destName) {
  m_document = doc;
  // Tested before the document's file path is asked for, which needs a document. The object is
  // nevertheless bound to null by then.
  if (doc == nullptr) return false;
  PathNames paths;
  if (!NewFromSpec(*this, doc, 2, DocumentRelativeSpec(doc, file, paths))) return false;
  CASText name(destName);
  // The name is passed as host text, where CreateGoToRemoteNamed uses the wide setter that
  // consults the document's destination tree.
  SetNamedDestinationText(name.Get());
  return IsValid();
}

bool CAcrobatAction::CreateGoToRemoteViewEx(PDDoc doc, const CStringW& file, const CStringW& base, int page,
                                            ASAtom fitType, const ASFixedRect* rect, ASFixed zoom) {
  m_document = doc;
  if (doc == nullptr) return false;
  PathNames paths;
  if (!NewFromSpec(*this, doc, 2, SpecRelativeToBase(doc, file, base, paths))) return false;
  SetRemoteView(*this, doc, page, fitType, rect, zoom);
  return IsValid();
}

bool CAcrobatAction::CreateGoToRemoteFileView(PDDoc doc, const CStringW& file, int page, ASAtom fitType,
                                              const ASFixedRect* rect, ASFixed zoom) {
  m_document = doc;
  if (doc == nullptr) return false;
  PathNames paths;
  // The base path is owned by this method's list, which outlives the nested call; the nested
  // method keeps a separate list for the paths it makes.
  return CreateGoToRemoteFileViewRelative(doc, file, paths.DocumentFile(doc), page, fitType, rect, zoom);
}

// The base remains the caller's to release. The file is expressed relative to it, and the page
// number is stored without a check against this document.
bool CAcrobatAction::CreateGoToRemoteFileViewRelative(PDDoc doc, const CStringW& file, ASPathName base, int page,
                                                      ASAtom fitType, const ASFixedRect* rect, ASFixed zoom) {
  m_document = doc;
  if (doc == nullptr) return false;
  PathNames paths;
  if (!NewFromSpec(*this, doc, 2, FreeSpec(doc, file, base, paths))) return false;
  SetRemoteView(*this, doc, page, fitType, rect, zoom);
  return IsValid();
}

bool CAcrobatAction::CreateGoToRemoteNamedA(PDDoc doc, const char* file, const CString& destName) {
  m_document = doc;
  if (doc == nullptr || file == nullptr) return false;
  CString text(file);
  RemoveDoubleBackslashes(text);
  PathNames paths;
  ASPathName base = paths.DocumentFile(doc);
  // The narrow counterpart of the wide helpers: the "DIPath" type takes plain characters where
  // "DIPathWithASText" takes host text.
  ASPathName path = paths.Keep(
      ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("DIPath"), static_cast<const char*>(text), base));
  if (!NewFromSpec(*this, doc, 2, SpecFromPath(doc, path, base))) return false;
  // The false asks for the narrow name as PDF text instead of UTF-16.
  SetNamedDestination(destName, false);
  return IsValid();
}

// The path is read relative to the document's file and the action is of kind 3. The host text is
// only read here and remains the caller's.
bool CAcrobatAction::CreateLaunchFromASText(PDDoc doc, ASText path) {
  m_document = doc;
  if (doc == nullptr || path == nullptr) return false;
  PathNames paths;
  ASPathName base = paths.DocumentFile(doc);
  ASPathName target =
      paths.Keep(ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("DIPathWithASText"), path, base));
  if (!NewFromSpec(*this, doc, 3, SpecFromPath(doc, target, base))) return false;
  return IsValid();
}

bool CAcrobatAction::CreateLaunch(PDDoc doc, const WCHAR* path) {
  // The braces matter: with round brackets this line would declare a function instead of a text
  // object.
  CASText text{CStringW(path)};
  return CreateLaunchFromASText(doc, text.Get());
}

bool CAcrobatAction::CreateURIFromASText(PDDoc doc, ASText uri) {
  m_document = doc;
  if (doc == nullptr || uri == nullptr) return false;
  // Create puts the new action into the object, and SetKey then fills its dictionary. When the
  // second step fails, the object holds a URI action without its "URI" entry.
  if (!Create(doc, 7)) return false;
  return SetKey("URI", MakeURIString(GetCosDoc(), CStringW(CASText(uri).GetUnicode())));
}

bool CAcrobatAction::CreateURIW(PDDoc doc, const CStringW& uri) {
  CASText text(uri);
  return CreateURIFromASText(doc, text.Get());
}

bool CAcrobatAction::CreateURI(PDDoc doc, const char* uri) {
  m_document = doc;
  if (doc == nullptr || uri == nullptr) return false;
  if (!Create(doc, 7)) return false;
  // The bytes are stored as given, up to the terminating zero. Nothing is percent-encoded here,
  // unlike in CreateURIW, so the caller should pass a URI that is already plain ASCII.
  return SetKey("URI", CosNewString(GetCosDoc(), false, uri, static_cast<ASTArraySize>(strlen(uri))));
}

bool CAcrobatAction::CreateJavaScriptFromASText(PDDoc doc, ASText script) {
  m_document = doc;
  if (doc == nullptr || script == nullptr) return false;
  // The script goes into the action's dictionary, so an empty JavaScript action is made first.
  if (!Create(doc, 10)) return false;
  return SetJavaScript(script);
}

bool CAcrobatAction::CreateJavaScript(PDDoc doc, const CStringW& script) {
  CASText text(script);
  return CreateJavaScriptFromASText(doc, text.Get());
}

bool CAcrobatAction::CreateNamedFromASText(PDDoc doc, ASText menuItem) {
  m_document = doc;
  if (doc == nullptr || menuItem == nullptr) return false;
  if (!Create(doc, 11)) return false;
  const CASText text(menuItem);
  const char* name = text.GetEncoded();
  // The menu item is stored as a name object, not a string. If the text yields no characters, the
  // empty name is written.
  return SetKey("N", CosNewName(GetCosDoc(), false, ASAtomFromString(name ? name : "")));
}

bool CAcrobatAction::CreateNamedW(PDDoc doc, const WCHAR* menuItem) {
  CASText text{CStringW(menuItem)};
  return CreateNamedFromASText(doc, text.Get());
}

bool CAcrobatAction::CreateNamed(PDDoc doc, const char* menuItem) {
  m_document = doc;
  if (doc == nullptr || menuItem == nullptr) return false;
  if (!Create(doc, 11)) return false;
  return SetKey("N", CosNewName(GetCosDoc(), false, ASAtomFromString(menuItem)));
}

bool CAcrobatAction::CreateGoToEmbedded(PDDoc doc, const CString& attachment) {
  // The action is created before the attachment is tested, so an empty attachment gives false but
  // leaves the object bound to a new GoToE action without a target.
  if (!Create(doc, 12) || attachment.IsEmpty()) return false;
  // Text starting with "<element" is read as dictionary entries in XML form; anything else is
  // taken as the attachment's name.
  if (attachment.Left(8) == "<element") return SetEntriesFromXml(attachment);
  const CosDoc cosDoc = GetCosDoc();
  // The target dictionary says where to look: "R" with the name C means a child of this document,
  // and "N" names it among the embedded files. For "a.pdf" the entry is T = << /R /C /N (a.pdf)
  // >>.
  const CosObj target = CosNewDict(cosDoc, false, 2);
  CosDictPut(target, ASAtomFromString("R"), CosNewName(cosDoc, false, ASAtomFromString("C")));
  CosDictPut(target, ASAtomFromString("N"), MakeCosString(cosDoc, attachment, false));
  return SetKey("T", target);
}

bool CAcrobatAction::CreateGoToEmbeddedFromResult(PDDoc doc, const CActionParseResult& record) {
  const bool written = CreateGoToEmbedded(doc, CString(record.Attachment));
  if (!written) return false;
  // A page takes precedence over a name, and with neither the action gets no destination of its
  // own. Failing to write either one does not change the result, which only reports that the
  // target was written.
  if (record.PageIndex >= 0)
    SetRemoteDestination(record.PageIndex, record.FitType, &record.Rect, record.Zoom);
  else if (!record.DestName.IsEmpty())
    SetNamedDestinationW(record.DestName);
  return true;
}
