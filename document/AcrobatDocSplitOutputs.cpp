// Splitting this document into output files: one file per group of page ranges (with watermarks, cover
// page, cover and appended documents, properties, a script, security and linearisation as the settings
// ask), or one file every N pages. Also the comment summary and the per-page text edit.
#include <algorithm>

#include "document/AcrobatDoc.h"
#include "document/OperationScopes.h"
#include "document/SplitSettings.h"
#include "foundation/Escaping.h"
#include "foundation/FileNames.h"
#include "foundation/HostErrorText.h"
#include "foundation/HostPaths.h"
#include "foundation/KeyTextTable.h"
#include "foundation/ProgressPump.h"
#include "page/AcrobatPage.h"
#include "page/TextStamp.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const char kCanceledText[] = "Processing has been canceled by user.";
const char kSplitFailedText[] = "An error occured while splitting a document.\n";
const ASUns16 kLinearizeSaveFlags = 0x25;
const int kWatermarkOption = 8;

// The monitor calls the monitor provides, each with the document's client data.
struct MonitorCalls {
  ASProgressMonitor monitor;
  void* data;
  void Begin() const {
    if (monitor && monitor->beginOperation) monitor->beginOperation(data);
  }
  void End() const {
    if (monitor && monitor->endOperation) monitor->endOperation(data);
  }
  void Duration(ASInt32 duration) const {
    if (monitor && monitor->setDuration) monitor->setDuration(duration, data);
  }
  void Text(const char* text) const {
    if (!monitor || !monitor->setText) return;
    ASText host = StringToASText(text);
    monitor->setText(host, data);
    ASTextDestroy(host);
  }
  void Value(ASInt32 value) const {
    if (monitor && monitor->setCurrValue) UpdateProgress(monitor, value, data);
  }
};

// The table's progress format takes three integers: a text with any other conversion (a "%s" would read
// an integer as a pointer) is shown as it stands.
CString FormatGroupProgress(const char* format, int pages, int group, int groups) {
  int conversions = 0;
  for (const char* c = format; *c; ++c) {
    if (*c != '%') continue;
    if (c[1] == '%') {
      ++c;
    } else if (c[1] == 'd' && ++conversions <= 3) {
      ++c;
    } else {
      return CString(format);
    }
  }
  CString text;
  text.Format(format, pages, group, groups);
  return text;
}

// The script prologue's string literal is quoted with '...': the path reaches the script as data.
CStringW ScriptPrologue(const CStringW& path) {
  CStringW prologue;
  prologue.Format(u"var _PellucidaOutputFilePath='%s';\nvar _PellucidaOutputFileName='%s';\n",
                  ScriptStringEscapeW(path).GetString(), ScriptStringEscapeW(GetFileNameW(path)).GetString());
  return prologue;
}

void DrawCoverTitle(CAcrobatDoc& output, const CStringW& title) {
  CTextStamp stamp(10);
  stamp.SetTextW(title);
  stamp.FillOpacity = 1.0;
  stamp.StrokeOpacity = 1.0;
  stamp.RenderMode = 0;
  stamp.Angle = 0;
  stamp.FontSize = 10;
  stamp.DrawOnPage(output.m_pdDoc, 0, false);
}

}  // namespace

bool CAcrobatDoc::SplitByGroups(CGroupOfPageRangesArray& groups, const CSplitJobSettings& settings) {
  const MonitorCalls monitor{GetProgressMonitor(), m_pProgressClientData};
  void* cancelData = nullptr;
  const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  monitor.Begin();
  bool ok = true;
  DURING
    const int count = static_cast<int>(groups.GetSize());
    for (int i = 0; i < count; ++i) {
      groups[i].MergeAdjacentRanges();
      const CString text =
          FormatGroupProgress(GetTableString("IDS_EXTRACTING_PAGES_PROGRESS", ""), groups[i].GetTotalPages(), i + 1, count);
      monitor.Duration(count);
      monitor.Text(text);
      StepProgress(i);
      if (cancel && cancel(cancelData)) ASRaise(ASRegisterErrorString(1, kCanceledText));
      if (!MakeGroupDocument(i, groups, settings, monitor.monitor)) {
        CString hostText;
        GetHostErrorText(hostText);
        ASRaise(ASRegisterErrorString(1, CString(kSplitFailedText) + hostText));
      }
    }
  HANDLER
    ok = false;
  END_HANDLER
  monitor.End();
  return ok;
}

bool CAcrobatDoc::MakeGroupDocument(int index, CGroupOfPageRangesArray& groups, const CSplitJobSettings& job,
                                    ASProgressMonitor monitor) {
  (void)monitor;  // insertion reports through the output's own monitor
  if (index < 0 || index >= groups.GetSize()) return false;
  CGroupOfPageRanges group;
  group.Copy(groups[index]);
  if (group.Filename.IsEmpty() || group.Ranges.IsEmpty()) return false;
  const CSplitSettings& settings = job.OutputSettings;

  CAcrobatDoc output;
  if (!output.CreateNew()) return false;
  output.m_strPathName = group.Filename;
  int watermarked = 0;
  for (int r = 0; r < group.Ranges.GetSize(); ++r) {
    const CRangeOfPages& range = group.Ranges[r];
    if (range.NumPages <= 0) continue;
    // The output's temporary first page stays until its links are rewritten: they count it.
    if (!InsertPageSubset(output, range.StartPage, range.NumPages, range.Options, true)) return false;
    const int pages = output.GetNumPages();
    if (range.Options & kWatermarkOption) {
      const float opacity = static_cast<float>(100 - range.TransparencyLevel) / 100.0f;
      for (; watermarked < pages; ++watermarked) {
        // The placeholder page goes before saving; watermarking it would only cost time.
        if (watermarked == 0) continue;
        output.AddCenteredPageText(false, watermarked, range.Watermark, range.WatermarkFontSize, 45, 0, opacity,
                                   range.WatermarkBehindText);
      }
    }
    if (range.PadToEvenNumberOfPages && (range.NumActualPages % 2) == 1) output.InsertBlankPage(-1);
  }
  // Links into the other outputs become remote ones; the leading page keeps their positions right.
  if (settings.UpdateLinks) AdjustLinks(output, index, groups);
  if (!output.m_pdDoc || !output.m_bOwned || output.GetNumPages() == 0) return true;

  bool saved = false;
  DURING
    if (!output.DeletePages(0, 0)) ASRaise(ASGetExceptionErrorCode());
    if (settings.CreateCoverPage) {
      CAcrobatPage first;
      ASFixedRect mediaBox{};
      if (output.GetPage(first, 0)) first.GetMediaBox(mediaBox);
      first.Close();
      CAcrobatPage cover;
      output.CreatePage(cover, -1, mediaBox);
      cover.Close();
      if (!group.Title.IsEmpty()) DrawCoverTitle(output, group.Title);
    }
    if (settings.TransferBookmarks) output.ImportBookmarks(*this, index, groups, true, false, 0);
    if (settings.DeleteNonLocalBookmarks) output.RemoveDeadBookmarks();
    if (output.GetNumPages() == 0) {
      saved = true;
    } else {
      output.CopyDocumentProperties(*this);
      CString value;
      if (group.GetProperty("docprops:copy", value) && value == "yes") {
        POSITION pos = group.Properties.GetStartPosition();
        while (pos) {
          CString key;
          CString text;
          group.Properties.GetNextAssoc(pos, key, text);
          output.SetInfo(key, text);
        }
      }
      if (group.GetProperty("docprops:overwrite", value) && value == "yes") {
        const char* const entries[][2] = {{"Title", "docprops:title"},
                                          {"Author", "docprops:author"},
                                          {"Subject", "docprops:subject"},
                                          {"Keywords", "docprops:keywords"}};
        for (const auto& entry : entries) {
          CString text;
          group.GetProperty(entry[1], text);
          output.SetInfo(entry[0], text);
        }
      }
      PDDocSetPageMode(output.m_pdDoc, PDDocGetPageMode(m_pdDoc));
      if (settings.RemovePageLabels) {
        const int pages = output.GetNumPages();
        for (int p = 0; p < pages; ++p) PDDocRemovePageLabel(output.m_pdDoc, p);
      }
      if (settings.DeletFirstPage && output.GetNumPages() > 1) output.DeletePages(0, 0);
      if (settings.DeleteLastPage && output.GetNumPages() > 1) {
        const int last = output.GetNumPages() - 1;
        if (!output.DeletePages(last, last)) LogMessage("An error occured while trying to delete pages from the document.");
      }
      if (settings.InsertCoverDocument) {
        CString message;
        if (FileExists(settings.CoverDocumentPath)) {
          if (!output.AppendFile(settings.CoverDocumentPath, -1)) LogMessage("Cannot insert cover page document.");
        } else {
          message.Format("Cannot insert a cover document. File does not exist: %s.", settings.CoverDocumentPath.GetString());
          LogMessage(message);
        }
      }
      if (settings.AppendDocument) {
        CString message;
        if (FileExists(settings.AppendDocumentPath)) {
          if (!output.AppendFile(settings.AppendDocumentPath, output.GetNumPages() - 1)) {
            message.Format("Cannot append document %s.", settings.AppendDocumentPath.GetString());
            LogMessage(message);
          }
        } else {
          message.Format("Cannot append a document. File %s does not exist.", settings.AppendDocumentPath.GetString());
          LogMessage(message);
        }
      }
      if (settings.PadToEvenNumberOfPages && (output.GetNumPages() % 2) == 1) output.InsertBlankPage(-1);
      if (settings.ExecuteCode && !settings.JavaScriptCode.IsEmpty()) {
        output.ExecuteJavaScriptW(ScriptPrologue(group.Filename) + CStringW(settings.JavaScriptCode));
      }
      if (!output.ApplySecurity(job.SecuritySettings)) ASRaise(ASGetExceptionErrorCode());
      if (settings.Linearize) output.m_nSaveFlags |= kLinearizeSaveFlags;
      if (settings.PreserveFileVersion) {
        ASInt16 major = 1;
        ASInt16 minor = 4;
        GetVersion(major, minor);
        saved = output.SaveWithVersionW(group.Filename, static_cast<ASUns16>(major), static_cast<ASUns16>(minor));
      } else {
        saved = output.SaveAsW(group.Filename);
      }
      if (!saved) ASRaise(ASGetExceptionErrorCode());
    }
  HANDLER
    CString hostText;
    GetHostErrorText(hostText);
    LogMessage(hostText);
    saved = false;
  END_HANDLER
  return saved;
}

bool CAcrobatDoc::SplitEveryNPages(const CString& folder, int pagesPerFile, int options) {
  // Smaller counts never reach the end of the document.
  if (pagesPerFile < 1) {
    LogMessage("Cannot split a document every 0 pages or fewer: the number of pages per file must be at least 1.");
    return false;
  }
  const int count = GetNumPages();
  const MonitorCalls monitor{GetProgressMonitor(), m_pProgressClientData};
  monitor.Begin();
  monitor.Duration(count);
  monitor.Text(GetTableString("IDS_SPLITTING_DOCUMENT_", ""));
  bool made = true;
  for (int i = 0; i < count && made; i += pagesPerFile) {
    monitor.Value(i);
    CString path;
    path.Format("%s\\Page%d.pdf", folder.GetString(), i + 1);
    CAcrobatDoc output;
    made = output.CreateNew() && InsertPageSubset(output, i, std::min(pagesPerFile, count - i), options, true) &&
           output.DeletePages(0, 0) && output.SaveAs(path);
  }
  // Every way out ends the operation begun, so that the monitor is free for the next one.
  monitor.End();
  return made;
}

ASUns16 CAcrobatDoc::SummarizeComments(const CStringW& outputPath, bool showDialog, int startPage, int endPage) {
  ASUns16 status = 4;
  DURING
    AVCommand command = AVCommandNew(ASAtomFromString("Summarize"));
    if (command) {
      ASCab config = ASCabNew();
      ASCabPutInt(config, "UIPolicy", 3);
      AVCommandSetConfig(command, config);
      ASCabDestroy(config);
      ASCab params = ASCabNew();
      AVCommandGetParams(command, params);
      if (!outputPath.IsEmpty()) {
        ASFileSys fileSys = nullptr;
        ASPathName pathName = PathNameFromStringW(outputPath, fileSys);
        if (pathName) ASCabPutPathName(params, "OutputPath", ASGetDefaultFileSys(), pathName);
      }
      ASCabPutBool(params, "SaveInOriginalDir", true);
      ASCabPutBool(params, "NoDoc", true);
      ASCabPutInt(params, "SortBy", 1);
      ASCabPutInt(params, "FontSize", 2);
      ASCabPutInt(params, "StartPage", startPage);
      ASCabPutInt(params, "EndPage", endPage);
      ASCabPutBool(params, "TwoUp", false);
      ASCabPutBool(params, "UseSeqNum", false);
      ASCabPutBool(params, "IncludeAll", true);
      ASCabPutBool(params, "Print", false);
      ASCabPutBool(params, "IncludeEmptyPages", false);
      AVCommandSetParams(command, params);
      ASCabDestroy(params);
      ASCab inputs = ASCabNew();
      ASCabPutPointer(inputs, "PDDoc", "PDDoc", m_pdDoc, nullptr);
      AVCommandSetInputs(command, inputs);
      ASCabDestroy(inputs);
      status = 0;
      if (showDialog) status = static_cast<ASUns16>(AVCommandShowDialog(command));
      if (status == 0) status = static_cast<ASUns16>(AVCommandExecute(command));
      AVCommandDestroy(command);
    }
  HANDLER
    status = 4;
  END_HANDLER
  return status;
}

void CAcrobatDoc::ApplyTextEditToPages(int firstPage, int lastPage) {
  if (!m_pdDoc) return;
  for (int i = firstPage; i <= lastPage; ++i) {
    CAcrobatPage page;
    if (!GetPage(page, i)) continue;
    if (!page.ApplyTextEdit(0)) break;
  }
}
