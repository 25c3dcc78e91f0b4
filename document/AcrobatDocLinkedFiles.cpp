// A document's linked files gathered into it: every file a link or bookmark points to appended once, with
// a bookmark each when asked, links and bookmarks then led to the appended pages, and a plain-text report.
#include "document/AcrobatDoc.h"
#include "document/LinkProcessing.h"
#include "document/MergeLinkedFilesResult.h"
#include "document/OperationScopes.h"
#include "foundation/FileNames.h"
#include "foundation/StringEscaping.h"

namespace {

CStringW FileKey(const CStringW& file) {
  CStringW key(file);
  MakeLowerInvariant(key);
  return key;
}

}  // namespace

bool CAcrobatDoc::MergeLinkedFiles(CMergeLinkedFilesResult& result, CString& error) {
  result.Reset();
  error.Empty();
  if (!m_pdDoc) return false;
  if (PermRequestDoc(4) != 0) {
    error = "Document security settings do not permit document modifications.";
    return false;
  }
  CExternalReferenceArray references;
  GetExternalReferences(references);
  if (references.IsEmpty()) {
    error = "The current document does not have any linked files.";
    return false;
  }
  const int count = static_cast<int>(references.GetSize());
  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, count, "Appending files...");
  const CStringW own = FileKey(GetFilePathText());
  // File keys are lower-cased: a file linked in several spellings is opened once, by its first one, and a
  // file that failed is not tried again.
  CMap<CStringW, LPCWSTR, int, int> seen(10);
  void* cancelData = nullptr;
  const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  CStringWArray appended;
  CStringArray errors;
  for (int i = 0; i < count; ++i) {
    progress.Step(i);
    if (cancel && cancel(cancelData)) {
      error = "Processing canceled by the user.";
      return false;
    }
    CExternalReference& reference = references[i];
    const CStringW key = FileKey(reference.File);
    int page = 0;
    if (key == own || seen.Lookup(key, page)) continue;
    const int start = GetNumPages();
    seen[key] = start;
    CString message;
    if (!InsertPagesFromFile(reference.File, result.m_arrRefusedExtensions, result.m_bSkipNonPdf, message)) {
      reference.AppendedAtPage = -1;
      errors.Add(message);
      ++result.m_nFailed;
      continue;
    }
    reference.AppendedAtPage = start;
    ++result.m_nAppended;
    appended.Add(reference.File);
    if (result.m_bAddBookmarks) AddBookmark(start, GetFileNameW(reference.File), -1);
  }
  if (result.m_bAdjustLinks) {
    RedirectLinksToAppendedFiles(references, result.m_nLinksAdjusted, result.m_nBookmarksAdjusted);
  }

  CStringW& report = result.m_strReport;
  report = u"THE \"MERGE LINKED FILES\" PROCESSING REPORT\n\n";
  CStringW line;
  line.Format(u"%d file(s) have been appended to the document.\n%d file(s) failed to append to the document.\n"
              u"%d link(s) have been adjusted.\n%d bookmarks have been adjusted.\n",
              result.m_nAppended, result.m_nFailed, result.m_nLinksAdjusted, result.m_nBookmarksAdjusted);
  report += line;
  report += u"\nFILES APPENDED:\n\n";
  for (INT_PTR j = 0; j < appended.GetSize(); ++j) {
    int page = 0;
    seen.Lookup(FileKey(appended[j]), page);
    line.Format(u"%d. ", static_cast<int>(j + 1));
    report += line + appended[j];
    line.Format(u" (at page %ld)\n", static_cast<long>(page) + 1);
    report += line;
  }
  if (!errors.IsEmpty()) {
    report += u"\nERRORS:\n\n";
    for (INT_PTR k = 0; k < errors.GetSize(); ++k) {
      line.Format(u"%d. ", static_cast<int>(k + 1));
      report += line + CStringW(errors[k]) + u"\n";
    }
  }
  return true;
}
