#include "tools/FileNameBuilder.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "document/AcrobatDoc.h"
#include "document/PageText.h"
#include "document/TextSearchRule.h"
#include "foundation/FileNames.h"
#include "foundation/FileOperations.h"
#include "foundation/FixedGeometry.h"
#include "foundation/MachineFacts.h"
#include "foundation/RegularExpression.h"
#include "foundation/SafeFileNames.h"
#include "foundation/TextCleaning.h"
#include "foundation/UniqueNames.h"

namespace {

const int kMaxPadding = 40;
const WCHAR kCannotOpenDocument[] = u"the document cannot be opened (it may be damaged or password-protected)";
const int kMaxNameLength = 240;
// What the page text gives for a glyph it cannot map to a character.
const WCHAR kUnmappedCharacter = 0xFFFD;

// The working document of one build: the caller's, or one opened here on first need and closed at the end.
class CWorkingDocument {
 public:
  CWorkingDocument(const CStringW& path, CAcrobatDoc* given) : m_path(path), m_doc(given) {}
  ~CWorkingDocument() {
    if (m_own) m_own->Close();
  }
  CAcrobatDoc* Get() {
    if (m_doc != nullptr) return m_doc;
    auto doc = std::make_unique<CAcrobatDoc>();
    if (!doc->OpenW(m_path)) {
      m_failed = true;
      return nullptr;  // the next component that needs it tries again
    }
    m_own = std::move(doc);
    m_doc = m_own.get();
    return m_doc;
  }
  CAcrobatDoc* Current() const { return m_doc; }
  bool Failed() const { return m_failed && m_doc == nullptr; }

 private:
  CStringW m_path;
  CAcrobatDoc* m_doc;
  std::unique_ptr<CAcrobatDoc> m_own;
  bool m_failed = false;
};

CStringW NumberText(const CFileNamePart& part, int fileIndex) {
  const int value = static_cast<int>(static_cast<unsigned int>(fileIndex) * static_cast<unsigned int>(part.IncrementBy) +
                                     static_cast<unsigned int>(part.StartingNumber));
  CStringW text;
  if (part.NumPadWithZeroes < 1)
    text.Format(u"%d", value);
  else
    text.Format(u"%0*d", std::min(part.NumPadWithZeroes, kMaxPadding), value);
  if (part.AddSpaceInFront) text = u" " + text;
  return text;
}

CStringW LetterText(int fileIndex) {
  CStringW text;
  for (int n = fileIndex; n >= 0; n -= 26) text += static_cast<WCHAR>(u'A' + n % 26);
  return text;
}

// Replaces the first match of the component's pattern in the name by its table value.
void ReplaceByLookup(const CFileNamePart& part, CStringW& name) {
  CRegularExpression re;
  if (!re.CompileW(part.SearchQuery.Pattern.GetString())) return;
  CRegexpMatchArrayW matches;
  if (!re.FindAllMatchesW(name.GetString(), matches) || matches.GetSize() == 0) return;
  const CRegexpMatchW& match = matches[0];
  CStringW value;
  if (!part.LookupTable.Lookup(match.text, value)) {
    if (!part.ReplaceMissingValues) return;
    value = part.MissingValuesText;
  }
  name = name.Left(match.position) + value + name.Mid(match.position + match.length);
}

CStringW TwoDigits(int value) {
  CStringW text;
  text.Format(u"%02d", value);
  return text;
}

}  // namespace

bool FindFirstMatchOnPage(const CAcrobatDoc& doc, int pageIndex, const CTextMatchCondition& condition,
                          CStringW& text) {
  text.Empty();
  CSearchStringArray terms;
  CSearchString term;
  term.Text = condition.Pattern;
  term.MatchCase = condition.MatchCase;
  term.WholeWords = condition.WholeWords;
  terms.Add(term);
  CFindTextEntryWArray matches;
  if (!doc.FindTextMatches(pageIndex, pageIndex, condition.UseAreaFilter ? &condition.Area : nullptr, true, terms,
                           matches) ||
      matches.GetSize() == 0)
    return false;
  text = matches[0].FoundText;
  return true;
}

CStringW GetFilenameTokenValue(const CAcrobatDoc* doc, int firstPage, int pageCount, const CStringW& token) {
  CStringW lower = token;
  lower.MakeLower();
  CStringW value;
  if (lower == u"<title>" || lower == u"<subject>" || lower == u"<author>") {
    const char* key = lower == u"<title>" ? "Title" : lower == u"<subject>" ? "Subject" : "Author";
    if (doc != nullptr) doc->GetInfoText(key, value);
    return value;
  }
  if (lower == u"<pagecount>") {
    if (doc != nullptr) value.Format(u"%d", pageCount);
    return value;
  }
  if (lower == u"<bates_start>" || lower == u"<bates_end>") {
    if (doc == nullptr) return value;
    const int pageIndex = lower == u"<bates_start>" ? firstPage : firstPage + pageCount - 1;
    if (doc->GetBatesText(pageIndex, value) && !value.IsEmpty()) return value;
    return u"No Bates";
  }
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  if (lower == u"<year>") {
    value.Format(u"%d", local.tm_year + 1900);
    return value;
  }
  if (lower == u"<month>") return TwoDigits(local.tm_mon + 1);
  if (lower == u"<day>") return TwoDigits(local.tm_mday);
  if (lower == u"<hour>") return TwoDigits(local.tm_hour);
  if (lower == u"<minute>") return TwoDigits(local.tm_min);
  if (lower == u"<second>") return TwoDigits(local.tm_sec);
  if (lower == u"<user>") return CStringW(GetUserNameString());
  if (lower == u"<computer>") return CStringW(GetComputerNameString());
  return value;
}

CStringW ExpandFilenameTokens(const CAcrobatDoc* doc, int firstPage, int pageCount, const CStringW& text) {
  CStringW result = text;
  if (doc == nullptr) return result;
  CRegularExpression re;
  if (!re.CompileW(u"<[a-z_]+>")) return result;
  CRegexpMatchArrayW tokens;
  re.FindAllMatchesW(text.GetString(), tokens);
  for (INT_PTR i = 0; i < tokens.GetSize(); ++i) {
    const CStringW value = GetFilenameTokenValue(doc, firstPage, pageCount, tokens[i].text);
    result.Replace(tokens[i].text.GetString(), value.GetString());
  }
  return result;
}

bool BuildFilenameFromParts(int fileIndex, const CStringW& inputPath, const CFileNamePartArray& parts,
                            CStringW& name, CAcrobatDoc* doc, bool* unreadable) {
  name.Empty();
  CWorkingDocument working(inputPath, doc);
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    const CFileNamePart& part = parts[i];
    CStringW text;
    switch (part.FileConstructionMode) {
      case kNamePartNumber: text = NumberText(part, fileIndex); break;
      case kNamePartLetter: text = LetterText(fileIndex); break;
      case kNamePartPageLabel: {
        CAcrobatDoc* d = working.Get();
        if (d != nullptr) d->GetPageLabel(0, text);
        break;
      }
      case kNamePartAreaText: {
        CAcrobatDoc* d = working.Get();
        if (d == nullptr || part.PageNumber < 0 || part.PageNumber >= d->GetNumPages()) break;
        if (!d->GetTextInAreaW(part.PageNumber, &part.PageRect, text, true)) text.Format(u"%d", fileIndex + 1);
        text.Trim();
        break;
      }
      case kNamePartSearchText:
      case kNamePartRule: {
        CAcrobatDoc* d = working.Get();
        if (d == nullptr || part.PageNumber < 0 || part.PageNumber >= d->GetNumPages()) break;
        CStringW found;
        FindFirstMatchOnPage(*d, part.PageNumber, part.SearchQuery, found);
        found.Trim();
        if (part.FileConstructionMode == kNamePartSearchText)
          text = found;
        else if (!found.IsEmpty() && part.Childs.GetSize() > 0)
          BuildFilenameFromParts(fileIndex, inputPath, part.Childs, text, d);
        break;
      }
      case kNamePartCustomText: {
        if (part.CustomTextW.IsEmpty() || part.CustomTextW.Find(u'<') < 0) {
          text = part.CustomTextW;
          break;
        }
        CAcrobatDoc* d = working.Get();
        if (d == nullptr) break;
        const int pages = d->GetNumPages();
        text = ExpandFilenameTokens(d, 0, pages, part.CustomTextW);
        break;
      }
      case kNamePartOriginalName: text = GetFileTitleW(inputPath); break;
      case kNamePartLookup: ReplaceByLookup(part, name); break;
      default: break;
    }
    name += text;
  }
  if (unreadable != nullptr) *unreadable = working.Failed();
  return !name.IsEmpty();
}

bool BuildOutputFilename(int fileIndex, const CStringW& inputPath, const CFileNamePartArray& parts, bool renameNow,
                         CStringW& newPath, CStringW& error, CAcrobatDoc* doc, bool makeUnique) {
  newPath.Empty();
  error.Empty();
  CStringW name;
  bool unreadable = false;
  BuildFilenameFromParts(fileIndex, inputPath, parts, name, doc, &unreadable);
  if (unreadable) error = kCannotOpenDocument;
  const CStringW folder = GetFolderWithSlashW(inputPath);
  const CStringW extension = GetFileExtensionW(inputPath);
  TidyFileTitleW(name, extension);
  // Text from documents must not lead out of the folder: no separators, no "..", no device names.
  MakeSafeFileNameW(name, kMaxNameLength, u"");
  FitFileTitleW(name, u"." + extension);
  newPath = folder + u"\\" + name + u"." + extension;
  RemoveDoubleBackslashesW(newPath);
  if (makeUnique) MakeUniqueFileNameW(newPath);
  if (renameNow && doc == nullptr) {
    name.Trim();
    if (name.IsEmpty()) {
      newPath.Empty();
      error = u"Filename is empty. Please verify settings and input document content.";
      return false;
    }
    ShellRename(inputPath, newPath);
  }
  return true;
}

bool RemoveOwnExtensionW(CStringW& title, const CStringW& extension) {
  const int cut = title.GetLength() - extension.GetLength() - 1;
  if (extension.IsEmpty() || cut <= 0 || title[cut] != u'.' || title.Mid(cut + 1).CompareNoCase(extension) != 0)
    return false;
  title.Truncate(cut);
  return true;
}

void TidyFileTitleW(CStringW& title, const CStringW& extension) {
  title.Remove(kUnmappedCharacter);
  RemoveOwnExtensionW(title, extension);
}

bool GetAreaTextFromFile(const ASFixedRect& area, const CString& inputPath, int pageIndex, CString& text) {
  text.Empty();
  if (IsFixedRectEmpty(area) || !IsFixedRectValid(area)) return false;
  CAcrobatDoc doc;
  if (!doc.Open(inputPath)) return false;
  const bool read = doc.GetTextInArea(pageIndex, &area, text, true);
  doc.Close();
  if (!read) return false;
  text.Trim();
  StripNonAlnum(text);
  return !text.IsEmpty();
}

bool GetFirstMatchFromFile(const CString& pattern, int firstPage, int lastPage, const CString& inputPath,
                           CString& text) {
  text.Empty();
  if (pattern.IsEmpty()) return false;
  CAcrobatDoc doc;
  if (!doc.Open(inputPath)) return false;
  const int last = doc.GetNumPages() - 1;
  auto limit = [last](int page) { return page < 0 || page > last ? last : page; };
  CTextMatchCondition condition;
  condition.Pattern = CStringW(pattern);
  CStringW found;
  bool ok = false;
  for (int page = limit(firstPage); page <= limit(lastPage) && !ok; ++page)
    ok = FindFirstMatchOnPage(doc, page, condition, found);
  doc.Close();
  if (ok) text = CString(found);
  return ok;
}
