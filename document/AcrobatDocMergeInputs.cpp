// Pages from files of any kind, HTML stamped onto pages through the host's watermark command, and the
// inputs of a merge opened, checked and measured in page blocks.
#include "document/AcrobatDoc.h"

#include "document/HostCommandSettings.h"
#include "document/HtmlStamp.h"
#include "foundation/FileNames.h"
#include "foundation/FileOperations.h"
#include "foundation/HostPaths.h"
#include "foundation/ProgressPump.h"
#include "foundation/TextEncoding.h"
#include "library/MergeSettings.h"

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

bool CAcrobatDoc::StampHtmlOnPage(const CStringW& html, const CHtmlStamp& position, int page) {
  CWatermarkSettings settings;
  settings.Pages.FirstPage = page;
  settings.Pages.LastPage = page;
  settings.SourcePage = 0;
  settings.Rotation = position.Rotation;
  settings.Scale = position.Scale;
  settings.Opacity = position.Opacity;
  settings.HorizAlign = position.HorizAlign;
  settings.HorizValue = position.HorizValue;
  settings.VertAlign = position.VertAlign;
  settings.VertValue = position.VertValue;
  settings.IsWatermark = position.ShowOnTopOfThePage;
  CStringW expanded = html;
  ExpandMacros(expanded, page, CStringW());
  CString tempPath;
  {
    CAcrobatDoc rendered;
    if (!rendered.CreateFromHtmlCode(expanded)) return false;
    if (!GetHostTempFileName(tempPath) || tempPath.IsEmpty()) return false;
    tempPath += ".pdf";
    if (!rendered.SaveAs(tempPath)) return false;
    // A converted document deletes its file at its close, also after a save elsewhere: the stamp still
    // reads it, and it goes once stamped.
    PDDocClearFlags(rendered.m_pdDoc, PDDocDeleteOnClose);
    settings.SourceFile = rendered.GetFilePathText();
    rendered.Close();
  }
  const ASUns16 status = ApplyWatermark(settings);
  ShellDelete(tempPath);
  return status != 4;
}

bool CAcrobatDoc::StampHtmlOnPages(const CHtmlStamp& stamp) {
  const int first = stamp.PageSelection.FirstPage;
  const int last = stamp.PageSelection.LastPage < 0 ? GetNumPages() - 1 : stamp.PageSelection.LastPage;
  CStringW html;
  stamp.GetHtml(html);
  void* cancelData = nullptr;
  ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  for (int page = first; page <= last; ++page) {
    if (cancel && cancel(cancelData)) break;
    if (page % 4 != 0) StepProgress(page - first + 1);
    if (!StampHtmlOnPage(html, stamp, page)) return false;
  }
  return true;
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
