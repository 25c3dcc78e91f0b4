// One document built from several: inputs inserted one after the other or interleaved in blocks, with
// cover pages, a bookmark per input (flat or below folder bookmarks), the inputs' own bookmarks, page
// subsets, reversal and padding; page ranges of listed documents appended; one page laid over another.
#include "document/AcrobatDoc.h"

#include "document/AcrobatAction.h"
#include "document/AcrobatBookmark.h"
#include "document/BookmarkWalks.h"
#include "document/MergeSettings.h"
#include "document/OperationScopes.h"
#include "document/PageSelection.h"
#include "foundation/FileNames.h"
#include "foundation/HostErrorText.h"
#include "foundation/KeyTextTable.h"
#include "foundation/ProgressPump.h"
#include "page/AcrobatElement.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Cover pages are US Letter.
const ASFixedRect kCoverPageBox{0, Int32ToFixed(792), Int32ToFixed(612), 0};

void SetMonitorText(ASProgressMonitor monitor, void* data, const char* text) {
  if (!monitor || !monitor->setText) return;
  ASText host = StringToASText(text);
  monitor->setText(host, data);
  ASTextDestroy(host);
}

// The GoTo view of an input's bookmark: 0 XYZ, 1 Fit, 2 FitH, 3 FitBH, 4 XYZ at 100%.
void BookmarkView(int view, ASAtom& fitType, ASFixed& zoom) {
  static const char* const kFits[] = {"XYZ", "Fit", "FitH", "FitBH", "XYZ"};
  const bool known = view >= 0 && view <= 4;
  fitType = ASAtomFromString(kFits[known ? view : 0]);
  zoom = view == 4 ? 0x10000 : 0;
}

// The pages of `count` inserted after `pos` that a subset or an every-n-th filter drops, first to last.
CDWordArray DroppedPages(const CMergeOptions& rec, int pos, int first, int count) {
  CDWordArray dropped;
  if (rec.PageSubset == 1 || rec.PageSubset == 2) {
    const int start = pos + 1 + (rec.PageSubset == 1 ? (first + 1) % 2 : first % 2);
    for (int p = start; p <= pos + count; p += 2) dropped.Add(p);
  } else if (rec.NthPageFilter > 1) {
    for (int j = 0; j < count; ++j) {
      if (j % rec.NthPageFilter != 0) dropped.Add(pos + 1 + j);
    }
  }
  return dropped;
}

}  // namespace

bool SetFolderBookmarkActionProc(PDBookmark bookmark, void* action) {
  if (PDBookmarkIsValid(bookmark) && action != nullptr) {
    CAcrobatBookmark(bookmark).SetAction(static_cast<CAcrobatAction*>(action)->m_action);
  }
  return true;
}

bool SetLeafBookmarkActionProc(PDBookmark bookmark, int index, const CStringWArray& elements, void* action) {
  if (index != elements.GetSize() - 1) return true;
  return SetFolderBookmarkActionProc(bookmark, action);
}

namespace {

// The input's bookmark below `parent`: flat, or at the end of its sub-folder path below the base folder.
PDBookmark AddInputBookmark(const CMergeOptions& rec, PDBookmark parent, CAcrobatAction& action) {
  if (!rec.HierarchicalFolderBookmarks || rec.BaseFolder.IsEmpty()) {
    PDBookmark p = parent;
    if (rec.UseLastBookmarkParent && PDBookmarkHasChildren(p)) p = LastChildBookmark(p);
    PDBookmark bm = PDBookmarkAddNewChild(p, "");
    CAcrobatBookmark(bm).SetTitle(rec.BookmarkTitle);
    CAcrobatBookmark(bm).SetAction(action.m_action);
    return bm;
  }
  CStringW rel = rec.InputDocument.Right(rec.InputDocument.GetLength() - rec.BaseFolder.GetLength());
  const CStringW name = GetFileNameW(rec.InputDocument);
  rel = rel.GetLength() > name.GetLength() ? rel.Left(rel.GetLength() - name.GetLength()) : CStringW();
  // The folders are found or made; the file's own bookmark is always new, so that two inputs of one
  // title in one folder keep a bookmark each.
  PDBookmark folder = CAcrobatBookmark::CreatePath(
      parent, rel, rec.PointFolderBookmarkToFirstFile ? &SetFolderBookmarkActionProc : nullptr, &action);
  PDBookmark bm = PDBookmarkAddNewChild(folder, "");
  CAcrobatBookmark(bm).SetTitle(rec.BookmarkTitle);
  CStringWArray elements;
  elements.Add(rec.BookmarkTitle);
  SetLeafBookmarkActionProc(bm, 0, elements, &action);
  return bm;
}

}  // namespace

bool CAcrobatDoc::MergeDocuments(int arrangement, int after, CArray<CMergeOptions>& inputs, bool padOddInputs,
                                 bool equalBlockCounts, int view, bool flattenForms, bool renameFields) {
  bool result = true;
  m_arrMessages.RemoveAll();
  const int n = static_cast<int>(inputs.GetSize());
  ASProgressMonitor monitor = GetProgressMonitor();
  void* cancelData = nullptr;
  ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  const bool padBlocks = arrangement == 1 && equalBlockCounts;
  if (monitor && monitor->beginOperation) monitor->beginOperation(m_pProgressClientData);
  if (monitor && monitor->setDuration) monitor->setDuration(n, m_pProgressClientData);
  SetMonitorText(monitor, m_pProgressClientData, "Merging documents...");

  DURING
    const int maxBlocks = padBlocks ? PrepareMergeInputs(inputs, monitor) : 0;
    int pos = after;
    CStringW text;
    text.Format(u"Merging %d documents.", n);
    NotifyMessageW(text);
    SetMonitorText(monitor, m_pProgressClientData, "Merging documents...");
    for (int i = 0; i < n; ++i) {
      CMergeOptions& rec = inputs[i];
      if (monitor && monitor->setCurrValue) UpdateProgress(monitor, i, m_pProgressClientData);
      if (rec.InputDocument.IsEmpty() && !rec.BookmarkTitle.IsEmpty()) {
        AddBookmarkAtLevel(CString(rec.BookmarkTitle), rec.Indent, -1);
        continue;
      }
      CAcrobatDoc src;
      int blocks = 0;
      if (!PrepareMergeInput(src, i, inputs, blocks)) continue;
      if (cancel && cancel(cancelData)) {
        const ASErrorCode error = ASRegisterErrorString(1, "Processing has been canceled by user.");
        LogMessage("Processing canceled by the user");
        NotifyMessage("---------------------Processing canceled by the user-------------------------");
        ASRaise(error);
      }
      if (m_pfnMessageCallback) {
        text.Format(u"File %d: %s", i + 1, rec.InputDocument.GetString());
        NotifyMessageW(text);
      }
      const int first = rec.StartPage;
      int count = rec.LastPage - rec.StartPage + 1;
      int offset = pos - first + 1;
      if (!src.m_pdDoc) continue;
      int inserted = 0;  // pages of this input in the document, after pos
      DURING
        if (rec.InsertCoverPage) {
          CAcrobatPage cover;
          if (CreatePage(cover, pos, kCoverPageBox)) {
            ++pos;
            offset = pos - first + 1;
            AddCenteredPageText(false, pos, rec.CoverPageText.GetString(), 12, 0, 0, 1.0f, false);
            if (rec.AddBarcode) {
              CAcrobatPage page;
              if (GetPage(page, pos)) rec.Barcode.Draw(page);
            }
          }
        }
        if (flattenForms) {
          src.FlattenFormFields();
        } else if (renameFields) {
          NotifyMessage("Renaming form fields...");
          CString prefix;
          prefix.Format("doc%d_", i);
          src.RenameFields(prefix, CString());
        }
        if (!InsertPages(src, pos, first, count)) {
          CString failure;
          failure.Format("Cannot insert pages from %s", CString(rec.InputDocument).GetString());
          LogMessage(failure);
          ASRaise(ASRegisterErrorString(1, failure.GetString()));
        }
        inserted = count;
        CPageSelection pages;
        pages.FirstPage = first;
        pages.LastPage = rec.LastPage;
        pages.PageSelection = 0;
        pages.PageSubset = 0;
        pages.Valid = true;
        CopyLinks(src, pages, offset);
        PDBookmark root;
        PDBookmark parent = LastBookmarkAtDepth(GetBookmarkRoot(root), rec.Indent);
        if (!rec.BookmarkTitle.IsEmpty()) {
          const int t = pos + 1;
          ASFixedRect rect{};
          {
            CAcrobatPage page;
            if (GetPage(page, t)) page.GetViewCropBox(rect);
          }
          ASAtom fitType;
          ASFixed zoom;
          BookmarkView(view, fitType, zoom);
          CAcrobatAction action;
          action.CreateGoToPage(m_pdDoc, t, fitType, &rect, zoom);
          PDBookmark bm = AddInputBookmark(rec, parent, action);
          PDBookmarkSetOpen(bm, false);
          parent = bm;
        }
        if (rec.TransferBookmarks && src.HasBookmarks()) {
          NotifyMessageW(CStringW(u"Transfering bookmarks..."));
          CopyBookmarks(src, parent, offset, rec);
          PDBookmarkSetOpen(parent, false);
        }
        const CDWordArray dropped = DroppedPages(rec, pos, first, count);
        for (INT_PTR k = dropped.GetSize() - 1; k >= 0; --k) {
          DeletePages(static_cast<int>(dropped[k]), static_cast<int>(dropped[k]));
        }
        count -= static_cast<int>(dropped.GetSize());
        inserted = count;
        if (count >= 1 && rec.ReversePageOrder) MovePages(pos + 1, pos + count);
      HANDLER
        CString hostError;
        GetHostErrorText(hostError);
        LogMessage(hostError);
        count = inserted;
      END_HANDLER
      if (count < 1) continue;
      // Padding goes right after the input's pages, so that an input merged into the middle keeps it.
      if (padOddInputs && count % 2 == 1) {
        ASFixedRect box{};
        CAcrobatPage last;
        if (src.GetPage(last, rec.LastPage)) last.GetMediaBox(box);
        CAcrobatPage pad;
        if (CreatePage(pad, pos + count, box)) ++count;
      }
      if (padBlocks) {
        const int extra = maxBlocks * (rec.NumPagesPerInsert < 1 ? 1 : rec.NumPagesPerInsert) - count;
        for (int j = 0, original = count; j < extra; ++j) {
          if (CopyPageContents(pos + count, pos + 1 + (j % original))) ++count;
        }
      }
      pos += count;
      rec.StopPage = pos;
    }
    if (arrangement == 1 && n >= 2) {
      int step = inputs[0].NumPagesPerInsert;
      for (int k = 1; k < n; ++k) {
        SetMonitorText(monitor, m_pProgressClientData, "Arranging pages...");
        StepProgress(k + 1);
        MovePageRange(after, step, inputs[k - 1].StopPage + 1, inputs[k].StopPage, inputs[k].NumPagesPerInsert);
        step += inputs[k].NumPagesPerInsert;
      }
    }
  HANDLER
    result = false;
    CString hostError;
    GetHostErrorText(hostError);
    LogMessage(hostError);
  END_HANDLER
  if (!m_pProgressMonitor && monitor && monitor->endOperation) monitor->endOperation(m_pProgressClientData);
  return result;
}

bool CAcrobatDoc::MergeWithSettings(CMergeSettings& settings) {
  const int n = static_cast<int>(settings.Documents.GetSize());
  if (n < 1) return true;
  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, n,
                             GetTableString("IDS_MERGING_DOCUMENTS_", ""));
  for (int i = 0; i < n; ++i) {
    CMergeDocumentInfo& info = settings.Documents[i];
    progress.Step(i + 1);
    CAcrobatDoc src;
    if (!src.Open(info.Path)) {
      CString note;
      note.Format(GetTableString("IDS_CANT_OPEN_INPUT_DOCUMENT", "Cannot open the input document %s."),
                  info.Path.GetString());
      AVAlertNote(note.GetString());
      continue;
    }
    if (info.AllPages) {
      info.Pages.Reset();
      info.Pages.AddRange(0, src.GetNumPages(), 0);
    }
    for (INT_PTR r = 0; r < info.Pages.Ranges.GetSize(); ++r) {
      const CRangeOfPages& range = info.Pages.Ranges[r];
      if (range.NumPages <= 0) continue;
      if (GetNumPages() == 0 || !m_pdDoc) {
        if (!m_pdDoc && !CreateNew()) return false;
        CopyRootObjects(src);
        CopyDocumentProperties(src);
      }
      if (!src.InsertPageSubset(*this, range.StartPage, range.NumPages, range.Options)) return false;
    }
  }
  if (settings.UseDefaultSaveFlags) m_nSaveFlags |= kDefaultSaveFlags;
  return true;
}

bool CAcrobatDoc::CopyRootObjects(CAcrobatDoc& other) {
  if (!m_pdDoc || !other.m_pdDoc) return false;
  bool ok = false;
  DURING
    CosObjCopy(CosDocGetRoot(other.GetCosDoc()), GetCosDoc(), false);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

void CAcrobatDoc::OverlayPage(int targetPage, int sourcePage, ASFixed dx, ASFixed dy) {
  if (!m_pdDoc) return;
  CAcrobatPage target;
  CAcrobatPage source;
  if (!GetPage(target, targetPage) || !GetPage(source, sourcePage)) return;
  // Each source element goes after the target's last, in order, and is moved there.
  const int m = source.GetNumElements();
  for (int i = 0; i < m; ++i) {
    CAcrobatElement element;
    source.GetElementCopy(i, element);
    const int n = target.GetNumElements();
    target.AddElement(n - 1, element);
    CAcrobatElement added;
    target.GetElement(n, added);
    added.Move(dx, dy);
  }
  target.CommitContent();
}
