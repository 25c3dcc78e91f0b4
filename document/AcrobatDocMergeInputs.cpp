// Pages from files of any kind, HTML stamped onto pages through the host's watermark command, and the
// inputs of a merge opened, checked and measured in page blocks.
#include "document/AcrobatDoc.h"

#include <map>
#include <string>
#include <vector>

#include "document/HostCommandSettings.h"
#include "document/HtmlStamp.h"
#include "document/MergeSettings.h"
#include "foundation/FileNames.h"
#include "foundation/FileOperations.h"
#include "foundation/HostPaths.h"
#include "foundation/ProgressPump.h"
#include "foundation/TextEncoding.h"

bool CAcrobatDoc::InsertPagesFromFile(const CStringW& path, const CStringArray& refusedExtensions, bool skipNonPdf,
                                      CString& error) {
  if (!m_pdDoc) {
    error = "The destination file is not open.";
    return false;
  }
  const CString narrow(path);
  CAcrobatDoc source;
  if (GetFileExtensionW(path).CompareNoCase(u"pdf") == 0) {
    if (!FileExistsW(path)) {
      error.Format("The file does not exist at this location: %s. ", narrow.GetString());
      return false;
    }
    if (!source.OpenW(path)) {
      error.Format("Error opening the file: %s. It can be corrupted or password protected.", narrow.GetString());
      return false;
    }
    if (source.PermRequestDoc(4) != 0) {
      error.Format("Document security settings do not allow appending this document: %s.", narrow.GetString());
      return false;
    }
  } else if (skipNonPdf) {
    error.Format("Conversion of the non-PDF file is skipped due to settings: %s.", narrow.GetString());
    return false;
  } else if (!source.OpenConverted(narrow.GetString(), "", refusedExtensions)) {
    error.Format("Cannot convert %s into PDF format.", narrow.GetString());
    return false;
  }
  if (!InsertPages(source, GetNumPages() - 1, 0, source.GetNumPages())) {
    error.Format("Error inserting pages from %s.", narrow.GetString());
    return false;
  }
  return true;
}

namespace {

// The watermark command's settings that put page 0 of the rendered file on pages first..last as the
// stamp's position block says.
CWatermarkSettings HtmlStampSettings(const CHtmlStamp& position, int first, int last, const CString& file) {
  CWatermarkSettings settings;
  settings.Pages.FirstPage = first;
  settings.Pages.LastPage = last;
  settings.SourcePage = 0;
  settings.Rotation = position.Rotation;
  settings.Scale = position.Scale;
  settings.Opacity = position.Opacity;
  settings.HorizAlign = position.HorizAlign;
  settings.HorizValue = position.HorizValue;
  settings.VertAlign = position.VertAlign;
  settings.VertValue = position.VertValue;
  settings.IsWatermark = position.ShowOnTopOfThePage;
  settings.SourceFile = CStringW(file);
  return settings;
}

// The HTML (macros expanded) rendered into a new host temporary PDF file, which the caller deletes.
bool RenderHtmlStampFile(const CStringW& html, CString& file) {
  file.Empty();
  CAcrobatDoc rendered;
  CString path;
  if (!rendered.CreateFromHtmlCode(html) || !GetHostTempFileName(path) || path.IsEmpty()) return false;
  path += ".pdf";
  if (!rendered.SaveAs(path)) return false;
  // A converted document deletes its file at its close, also after a save elsewhere: the stamp still
  // reads it, and it goes once stamped.
  PDDocClearFlags(rendered.m_pdDoc, PDDocDeleteOnClose);
  file = path;
  return true;
}

// The entries of pages that the watermark command replaces: it gives each page it stamps new /Contents and
// /Resources values and leaves the old objects as they were, so putting the old values back undoes it.
class PageEntriesKept {
 public:
  PageEntriesKept(PDDoc doc, int first, int last) {
    for (int i = first; i <= last; ++i) {
      const PDPage page = PDDocAcquirePage(doc, i);
      Kept kept{PDPageGetCosObj(page), {}, {}};
      for (int k = 0; k < 2; ++k) {
        const ASAtom key = ASAtomFromString(kKeys[k]);
        kept.known[k] = CosDictKnown(kept.page, key);
        kept.values[k] = kept.known[k] ? CosDictGet(kept.page, key) : CosNewNull();
      }
      PDPageRelease(page);
      m_pages.push_back(kept);
    }
  }
  void Restore() const {
    for (const Kept& kept : m_pages) {
      for (int k = 0; k < 2; ++k) {
        const ASAtom key = ASAtomFromString(kKeys[k]);
        if (kept.known[k]) CosDictPut(kept.page, key, kept.values[k]);
        else CosDictRemove(kept.page, key);
      }
    }
  }

 private:
  static constexpr const char* kKeys[2] = {"Contents", "Resources"};
  struct Kept {
    CosObj page;
    bool known[2];
    CosObj values[2];
  };
  std::vector<Kept> m_pages;
};

}  // namespace

bool CAcrobatDoc::StampHtmlOnPage(const CStringW& html, const CHtmlStamp& position, int page) {
  CStringW expanded = html;
  ExpandMacros(expanded, page, CStringW());
  CString file;
  if (!RenderHtmlStampFile(expanded, file)) return false;
  const ASUns16 status = ApplyWatermark(HtmlStampSettings(position, page, page, file));
  ShellDelete(file);
  return status != 4;
}

bool CAcrobatDoc::StampHtmlOnPages(const CHtmlStamp& stamp) {
  const int first = stamp.PageSelection.FirstPage;
  const int last = stamp.PageSelection.LastPage < 0 ? GetNumPages() - 1 : stamp.PageSelection.LastPage;
  if (first <= last && (first < 0 || last >= GetNumPages())) return false;
  CStringW html;
  stamp.GetHtml(html);
  void* cancelData = nullptr;
  ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  // Each distinct text (after the page's macros) is rendered once; pages that read the same share it.
  std::vector<CString> files;
  std::map<std::u16string, size_t> fileOfText;
  std::vector<size_t> fileOfPage;  // from the first page on
  bool stamped = true;
  for (int page = first; page <= last && stamped; ++page) {
    if (cancel && cancel(cancelData)) break;
    if (page % 4 != 0) StepProgress(page - first + 1);
    CStringW expanded = html;
    ExpandMacros(expanded, page, CStringW());
    auto found = fileOfText.find(expanded.Std());
    if (found == fileOfText.end()) {
      CString file;
      stamped = RenderHtmlStampFile(expanded, file);
      if (!stamped) break;
      found = fileOfText.emplace(expanded.Std(), files.size()).first;
      files.push_back(file);
    }
    fileOfPage.push_back(found->second);
  }
  // All pages or none: a run of pages sharing a file is one command; a failure gives the pages stamped
  // before it their own content back.
  if (stamped && !fileOfPage.empty()) {
    const PageEntriesKept before(m_pdDoc, first, first + static_cast<int>(fileOfPage.size()) - 1);
    for (size_t start = 0; start < fileOfPage.size() && stamped;) {
      size_t end = start;
      while (end + 1 < fileOfPage.size() && fileOfPage[end + 1] == fileOfPage[start]) ++end;
      const CWatermarkSettings settings = HtmlStampSettings(stamp, first + static_cast<int>(start),
                                                            first + static_cast<int>(end), files[fileOfPage[start]]);
      stamped = ApplyWatermark(settings) != 4;
      start = end + 1;
    }
    if (!stamped) before.Restore();
  }
  for (const CString& file : files) ShellDelete(file);
  return stamped;
}

int CAcrobatDoc::PrepareMergeInputs(CArray<CMergeOptions>& inputs, ASProgressMonitor monitor) {
  int most = 0;
  for (INT_PTR i = 0; i < inputs.GetSize(); ++i) {
    if (monitor && monitor->setText) {
      ASText text = StringToASText("Preparing documents...");
      monitor->setText(text, m_pProgressClientData);
      ASTextDestroy(text);
    }
    if (monitor && monitor->setCurrValue) UpdateProgress(monitor, static_cast<ASInt32>(i), m_pProgressClientData);
    CAcrobatDoc scratch;
    int blocks = 0;
    if (!PrepareMergeInput(scratch, static_cast<int>(i), inputs, blocks)) continue;
    inputs[i].BlockCount = blocks;
    if (blocks > most) most = blocks;
  }
  return most;
}

bool CAcrobatDoc::PrepareMergeInput(CAcrobatDoc& source, int index, CArray<CMergeOptions>& inputs, int& blocks) {
  blocks = 0;
  CMergeOptions& rec = inputs[index];
  const CString path(rec.InputDocument);
  CString message;
  auto fail = [&](const CString& text) {
    rec.InputFailed = true;
    LogMessage(text);
    return false;
  };
  if (!source.OpenW(rec.InputDocument)) {
    message.Format("Cannot open input file: %s", path.GetString());
    return fail(message);
  }
  if (source.PermRequestPage(21) != 0) {
    message.Format("Security settings does not allow page extraction for %s", path.GetString());
    return fail(message);
  }
  rec.TotalPages = source.GetNumPages();
  rec.CurrentPage = rec.StartPage < 0 ? 0 : rec.StartPage;
  struct Anchor {
    const CStringW& expression;
    int& page;
  } anchors[] = {{rec.StartPageExpression, rec.StartPage}, {rec.LastPageExpression, rec.LastPage}};
  for (const Anchor& anchor : anchors) {
    if (anchor.expression.IsEmpty()) continue;
    int page = -1;
    if (!source.ResolvePageAnchor(CString(anchor.expression), page)) {
      message.Format("Invalid page anchor reference in %s (%s)", path.GetString(),
                     CString(anchor.expression).GetString());
      return fail(message);
    }
    anchor.page = page < rec.TotalPages - 1 ? page : rec.TotalPages - 1;
  }
  if (rec.LastPage < 0) rec.LastPage = rec.TotalPages - 1;
  if (rec.NumPagesPerInsert < 0) rec.NumPagesPerInsert = rec.TotalPages;
  if (rec.LastPage > rec.TotalPages - 1) rec.LastPage = rec.TotalPages - 1;
  if (rec.StartPage < 0 || rec.StartPage > rec.LastPage) {
    message.Format("No pages to merge from %s", path.GetString());
    return fail(message);
  }
  int pages = rec.LastPage - rec.StartPage + 1;
  if (rec.PageSubset != 0) pages = pages / 2 < 1 ? 1 : pages / 2;
  if (rec.NthPageFilter > 1) pages = pages / rec.NthPageFilter < 1 ? 1 : pages / rec.NthPageFilter;
  blocks = pages / (rec.NumPagesPerInsert < 1 ? 1 : rec.NumPagesPerInsert);
  return true;
}
