// CAcrobatAction: conversions between action kinds, file references made relative or retargeted, and
// the local files that "file://" URIs point to.
#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "foundation/HostText.h"
#include "foundation/RegularExpression.h"
#include "foundation/RelativePath.h"
#include "foundation/SearchPatterns.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/win/WinCrt.h"

namespace {

// Marks a rectangle side as undefined. ConvertJavaScriptToGoTo also tests it to learn whether the
// script gave a rectangle.
const ASFixed kNotGiven = static_cast<ASFixed>(0x80000000);

// The first quoted string of a script argument list ("a.pdf" of `"a.pdf", this`); false without one.
bool FirstStringLiteral(const CStringW& arguments, CStringW& literal) {
  // Scans for the first quote of either sort, and only the same sort closes the literal, so
  // "it's.pdf" in double quotes comes out whole. The output is written only when the closing quote
  // is found.
  for (int i = 0; i < arguments.GetLength(); ++i) {
    const WCHAR quote = arguments[i];
    if (quote != u'"' && quote != u'\'') continue;
    CStringW text;
    for (int j = i + 1; j < arguments.GetLength(); ++j) {
      // A backslash is dropped and the character after it is taken as it stands, so an escaped
      // quote does not end the literal and a doubled backslash gives one.
      if (arguments[j] == u'\\' && j + 1 < arguments.GetLength()) {
        text += arguments[++j];
      } else if (arguments[j] == quote) {
        literal = text;
        return true;
      } else {
        text += arguments[j];
      }
    }
    // An opening quote that is never closed ends the search; later quotes are not tried.
    return false;
  }
  return false;
}

// The new action taken over by the object when it was made.
bool TakeOver(CAcrobatAction& action, CAcrobatAction& made, bool ok) {
  // On failure the object keeps its old action. On success only the handle moves: both objects use
  // the same document, and the temporary one releases nothing when it goes. The replaced action is
  // not destroyed.
  if (!ok) return false;
  action.m_action = made.m_action;
  return true;
}

}  // namespace

// Asks the host to build a path from the text, relative to the document's file, and reports
// whether it gave one. This tells whether the path can be formed, not whether a file exists there.
bool CAcrobatAction::CanResolvePath(const CStringW& path) {
  CStringW text = path;
  // Colons are removed before the text is read as a device-independent path: "C:/a.pdf" is tried
  // as "C/a.pdf".
  text.Remove(u':');
  bool resolved = false;
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName base = CAcrobatDoc(m_document, true).AcquireFilePathName();
  DURING
    CASText diText(text);
    ASPathName made = ASFileSysPathFromDIPathEx(fileSys, diText.Get(), base);
    resolved = made != nullptr;
    if (made) ASFileSysReleasePath(fileSys, made);
  HANDLER
    resolved = false;
  END_HANDLER
  if (base) ASFileSysReleasePath(fileSys, base);
  return resolved;
}

bool CAcrobatAction::MakeFilePathRelative(ASPathName base) {
  CStringW text;
  if (!GetFileSpecTextW(text)) return false;
  text.Trim();
  // Only a path starting with "/", the absolute device-independent form, is rewritten. A relative
  // or empty one gives false and stays unchanged.
  if (text.IsEmpty() || text[0] != u'/') return false;
  CStringW relative;
  if (!MakeRelativeDIPath(text, base, relative)) return false;
  return WriteFileSpecPathW(relative);
}

bool CAcrobatAction::MakeFileURIRelative(ASPathName base) {
  CStringW path, rest;
  bool absolute = false;
  if (!SplitFileURI(path, rest, absolute) || !absolute) return false;
  CStringW relative;
  if (!MakeRelativeDIPath(path, base, relative)) return false;
  return SetURIW(relative + rest);
}

// Builds the URI from the file specification and, for GoToR, its destination. A name comes first,
// then a page, then the bare file; a Launch action gives just the file.
bool CAcrobatAction::ConvertFileActionToURI() {
  if (!IsValid()) return false;
  CStringW file, uri;
  if (!GetFileSpecTextW(file)) return false;
  const int kind = GetType();
  if (kind == 2) {
    CStringW name;
    int page = -1;
    ASAtom fitType = ASAtomNull;
    ASFixedRect rect;
    ASFixed zoom = 0;
    if (GetDestinationNameW(m_action, name))
      uri.Format(u"%s#%s", static_cast<LPCWSTR>(file), static_cast<LPCWSTR>(name));
    else if (GetDestinationView(&page, &fitType, &rect, &zoom))
      uri.Format(u"%s#page=%d", static_cast<LPCWSTR>(file), page + 1);
    else
      uri = file;
  } else if (kind == 3) {
    uri = file;
  } else {
    return false;
  }
  if (uri.IsEmpty()) return false;
  CAcrobatAction made;
  return TakeOver(*this, made, made.CreateURIW(m_document, uri));
}

// Looks in the script for an app.openDoc call, which gives the file, and a setViewRect call, which
// gives the view. A file makes a GoToR action to its first page; a rectangle alone makes a GoTo to
// this document's first page; with neither, nothing changes.
bool CAcrobatAction::ConvertJavaScriptToGoTo() {
  CStringW script;
  if (!GetJavaScript(script, false)) return false;
  CStringW file;
  CRegularExpression openDoc;
  CStringW arguments;
  // Group 2 is the argument list, which may not contain parentheses itself. Without a match or a
  // quoted string the file stays empty, and that selects the branch for this document below.
  if (openDoc.CompileW(u"(app\\.openDoc\\()([^\\)\\(]+)\\)") && openDoc.GetGroupW(script, 0, 2, arguments)) {
    arguments.Trim();
    FirstStringLiteral(arguments, file);
  }
  ASFixedRect rect{kNotGiven, kNotGiven, kNotGiven, kNotGiven};
  const char* fit = "Fit";
  CRegularExpression viewRect;
  CStringWArray groups;
  if (viewRect.CompileW(u"\\.setViewRect\\(([\\d\\.\\s]+),([\\d\\.\\s]+),([\\d\\.\\s]+),([\\d\\.\\s]+)\\)")) {
    CStringW sides[4];
    bool all = true;
    // All four sides must be read before the rectangle is used, so the view is either complete or
    // stays "Fit" with undefined sides.
    for (int i = 0; i < 4; ++i) all = all && viewRect.GetGroupW(script, 0, i + 1, sides[i]);
    if (all) {
      // The script's arguments are taken in the order left, top, right, bottom.
      ASFixed* const targets[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
      for (int i = 0; i < 4; ++i) *targets[i] = FloatToASFixed(qvcrt::wcstod(sides[i].Trim(), nullptr));
      fit = "FitR";
    }
  }
  CAcrobatAction made;
  if (file.IsEmpty()) {
    // An undefined left side means no rectangle was found, and without a file there is then
    // nothing to convert.
    if (rect.left == kNotGiven) return false;
    return TakeOver(*this, made, made.CreateGoToPage(m_document, 0, ASAtomFromString("FitR"), &rect, 0));
  }
  if (!made.CreateGoToRemoteFileView(m_document, file, 0, ASAtomFromString(fit), &rect, 0)) return false;
  // Writes the path as the script spelled it over the one the creator stored relative to the
  // document. The result is not checked, so the created action is used either way.
  made.WriteFileSpecPathW(file);
  return TakeOver(*this, made, true);
}

bool CAcrobatAction::ConvertURIToLaunch() {
  if (!IsValid() || GetType() != 7) return false;
  CStringW uri;
  if (!GetFullURI(uri)) return false;
  uri.Trim();
  CRegularExpression web;
  // Web, mail and similar schemes stay URI actions; anything else is taken as a file to launch. If
  // the pattern does not compile, nothing is converted.
  if (!web.CompileW(u"^\\s*(ftp://|http://|https://|www[.]|mailto:|tel:|ldap:|news:|telnet:|urn:)")) return false;
  if (web.MatchW(uri, 0)) return false;
  CAcrobatAction made;
  return TakeOver(*this, made, made.CreateLaunch(m_document, uri));
}

bool CAcrobatAction::ConvertURIToJavaScript(bool newWindow) {
  if (!IsValid() || GetType() != 7) return false;
  CStringW uri;
  if (!GetFullURI(uri)) return false;
  uri.Trim();
  CStringW lower = uri;
  lower.MakeLower();
  lower.Trim();
  // The lower-case copy serves only this prefix test; the script receives the URI in its own
  // spelling.
  if (uri.IsEmpty() || lower.Left(4) == u"file" || lower.Left(10) == u"javascript") return false;
  CStringW quoted = uri;
  // Backslashes are doubled before quotes are escaped. In the other order, the backslash added in
  // front of a quote would itself be doubled and the quote would end the script string early.
  quoted.Replace(u"\\", u"\\\\");
  quoted.Replace(u"\"", u"\\\"");
  CStringW script;
  script.Format(u"app.launchURL(\"%s\", %s);", static_cast<LPCWSTR>(quoted), newWindow ? u"true" : u"false");
  CAcrobatAction made;
  return TakeOver(*this, made, made.CreateJavaScript(m_document, script));
}

// The map leads from a file's present path to its counterpart. The target is resolved against the
// document's counterpart, then looked up backwards among the values. If D:\new\a.pdf maps to
// C:\old\a.pdf and the action names b.pdf, C:\old\b.pdf is sought; an entry from D:\new\b.pdf with
// that value makes D:\new\b.pdf the new target.
bool CAcrobatAction::RetargetFile(const CMapStringToString& paths) {
  if (!IsValid()) return false;
  const int kind = GetType();
  // Other kinds have no file to retarget, which counts as success.
  if (kind != 2 && kind != 3) return true;
  CStringW documentPath;
  if (!GetDocumentPath(documentPath)) return false;
  CString mapped;
  if (!paths.Lookup(CString(documentPath), mapped)) return false;
  CStringW file;
  if (!GetFileSpecTextW(file)) return false;
  const CStringW resolved = ResolvePathAgainstFile(file, CStringW(mapped));
  POSITION position = paths.GetStartPosition();
  while (position) {
    CString key, value;
    paths.GetNextAssoc(position, key, value);
    // The values are compared without regard to case, while the lookup of the document's own path
    // above is case-sensitive. The first match decides.
    if (CStringW(value).CompareNoCase(resolved) == 0) return SetFilePath(CStringW(key));
  }
  return false;
}

bool CAcrobatAction::GetFileLink(CStringW& path, const CStringW& baseFolder) {
  CStringW uri;
  if (!GetFullURI(uri)) return false;
  uri.Trim();
  uri.Replace(u'/', u'\\');
  if (uri.Left(7) == u"file:\\\\") uri.Replace(u"file:\\\\", u"");
  // The leading :: picks the free function; inside the class the plain name would find the member.
  if (!::IsLocalFilePath(uri)) return false;
  path = StartsWithDriveLetter(uri) ? uri : ResolveRelativePathW(uri, baseFolder);
  return true;
}

bool CAcrobatAction::SplitFileURI(CStringW& path, CStringW& rest, bool& absolute) {
  path.Empty();
  rest.Empty();
  absolute = false;
  CStringW uri;
  if (!GetFullURI(uri)) return false;
  CRegularExpression re;
  if (!re.CompileW(u"file://([^#|?]+)([^\\s]+)") || !re.MatchW(uri, 0)) return false;
  re.GetGroupW(uri, 0, 1, path);
  re.GetGroupW(uri, 0, 2, rest);
  absolute = !path.IsEmpty() && path[0] == u'/';
  return true;
}

bool CAcrobatAction::HasAbsoluteFileURI() {
  CStringW path, rest;
  bool absolute = false;
  return SplitFileURI(path, rest, absolute) && !path.IsEmpty() && absolute;
}

bool CAcrobatAction::IsLocalFilePath(const CStringW& path) { return ::IsLocalFilePath(path); }

CStringW ResolvePathAgainstFile(const CStringW& relativePath, const CStringW& filePath) {
  // Only the folder of filePath counts. Both parts are brought to backslashes before joining,
  // because either may come in slash form.
  CStringW folder = GetFolderWithSlashW(filePath);
  CStringW relative = relativePath;
  folder.Replace(u'/', u'\\');
  relative.Replace(u'/', u'\\');
  return ResolveRelativePathW(relative, folder);
}
