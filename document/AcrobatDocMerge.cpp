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

// The merge's steps for one input, in the order they run. `pos` is the last page before the input's.

// Raises when the user cancels, with the messages of a cancelled run.
void CheckCancel(CAcrobatDoc& doc, ASCancelProc cancel, void* cancelData) {
  if (!cancel || !cancel(cancelData)) return;
  const ASErrorCode error = ASRegisterErrorString(1, "Processing has been canceled by user.");
  doc.LogMessage("Processing canceled by the user");
  doc.NotifyMessage("---------------------Processing canceled by the user-------------------------");
  ASRaise(error);
}

// A US Letter page with the input's cover text (and barcode) after `pos`, which moves past it.
void InsertCoverPage(CAcrobatDoc& doc, CMergeOptions& rec, int& pos) {
  CAcrobatPage cover;
  if (!doc.CreatePage(cover, pos, kCoverPageBox)) return;
  ++pos;
  doc.AddCenteredPageText(false, pos, rec.CoverPageText.GetString(), 12, 0, 0, 1.0f, false);
  if (rec.AddBarcode) {
    CAcrobatPage page;
    if (doc.GetPage(page, pos)) rec.Barcode.Draw(page);
  }
}

// The input's form fields flattened, or renamed apart from the other inputs' fields.
void PrepareInputFields(CAcrobatDoc& doc, CAcrobatDoc& src, int index, bool flattenForms, bool renameFields) {
  if (flattenForms) {
    src.FlattenFormFields();
  } else if (renameFields) {
    doc.NotifyMessage("Renaming form fields...");
    CString prefix;
    prefix.Format("doc%d_", index);
    src.RenameFields(prefix, CString());
  }
}

// The input's pages after `pos`; raises when they cannot be inserted.
void InsertInputPages(CAcrobatDoc& doc, CAcrobatDoc& src, const CMergeOptions& rec, int pos) {
  if (doc.InsertPages(src, pos, rec.StartPage, rec.LastPage - rec.StartPage + 1)) return;
  CString failure;
  failure.Format("Cannot insert pages from %s", CString(rec.InputDocument).GetString());
  doc.LogMessage(failure);
  ASRaise(ASRegisterErrorString(1, failure.GetString()));
}

// The links of the input's pages, moved by `offset` pages.
void CopyInputLinks(CAcrobatDoc& doc, CAcrobatDoc& src, const CMergeOptions& rec, int offset) {
  CPageSelection pages;
  pages.FirstPage = rec.StartPage;
  pages.LastPage = rec.LastPage;
  pages.PageSelection = 0;
  pages.PageSubset = 0;
  pages.Valid = true;
  doc.CopyLinks(src, pages, offset);
}

// The input's bookmark (at its indent, going to its first page) and, below it, the input's own bookmarks.
void AddInputBookmarks(CAcrobatDoc& doc, CAcrobatDoc& src, const CMergeOptions& rec, int pos, int offset,
                       int view) {
  PDBookmark root;
  PDBookmark parent = LastBookmarkAtDepth(doc.GetBookmarkRoot(root), rec.Indent);
  if (!rec.BookmarkTitle.IsEmpty()) {
    const int t = pos + 1;
    ASFixedRect rect{};
    {
      CAcrobatPage page;
      if (doc.GetPage(page, t)) page.GetViewCropBox(rect);
    }
    ASAtom fitType;
    ASFixed zoom;
    BookmarkView(view, fitType, zoom);
    CAcrobatAction action;
    action.CreateGoToPage(doc.m_pdDoc, t, fitType, &rect, zoom);
    PDBookmark bm = AddInputBookmark(rec, parent, action);
    PDBookmarkSetOpen(bm, false);
    parent = bm;
  }
  if (rec.TransferBookmarks && src.HasBookmarks()) {
    doc.NotifyMessageW(CStringW(u"Transfering bookmarks..."));
    doc.CopyBookmarks(src, parent, offset, rec);
    PDBookmarkSetOpen(parent, false);
  }
}

// The pages a subset or filter drops deleted; the pages left.
int DropPages(CAcrobatDoc& doc, const CMergeOptions& rec, int pos, int count) {
  const CDWordArray dropped = DroppedPages(rec, pos, rec.StartPage, count);
  for (INT_PTR k = dropped.GetSize() - 1; k >= 0; --k) {
    doc.DeletePages(static_cast<int>(dropped[k]), static_cast<int>(dropped[k]));
  }
  return count - static_cast<int>(dropped.GetSize());
}

// Padding right after the input's `count` pages, so that an input merged into the middle keeps it: a
// blank page of its last page's size for an odd count, copies of its pages up to `blockPages`. The
// pages of the input with its padding.
int PadInput(CAcrobatDoc& doc, CAcrobatDoc& src, const CMergeOptions& rec, int pos, int count, bool padOdd,
             int blockPages) {
  if (padOdd && count % 2 == 1) {
    ASFixedRect box{};
    CAcrobatPage last;
    if (src.GetPage(last, rec.LastPage)) last.GetMediaBox(box);
    CAcrobatPage pad;
    if (doc.CreatePage(pad, pos + count, box)) ++count;
  }
  for (int j = 0, original = count, extra = blockPages - count; j < extra; ++j) {
    if (doc.CopyPageContents(pos + count, pos + 1 + (j % original))) ++count;
  }
  return count;
}

// Interleaved blocks: each input's pages moved, a block at a time, between the blocks of those before.
void ArrangeBlocks(CAcrobatDoc& doc, int after, const CArray<CMergeOptions>& inputs, ProgressOperation& progress) {
  int step = inputs[0].NumPagesPerInsert;
  for (INT_PTR k = 1; k < inputs.GetSize(); ++k) {
    progress.SetText("Arranging pages...");
    progress.Step(static_cast<ASInt32>(k + 1));
    doc.MovePageRange(after, step, inputs[k - 1].StopPage + 1, inputs[k].StopPage, inputs[k].NumPagesPerInsert);
    step += inputs[k].NumPagesPerInsert;
  }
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
  // One operation from the first input to the last block arranged, whoever's monitor shows it.
  ProgressOperation progress(monitor, m_pProgressClientData, n, "Merging documents...");

  DURING
    const int maxBlocks = padBlocks ? PrepareMergeInputs(inputs, monitor) : 0;
    int pos = after;
    CStringW text;
    text.Format(u"Merging %d documents.", n);
    NotifyMessageW(text);
    progress.SetText("Merging documents...");
    for (int i = 0; i < n; ++i) {
      CMergeOptions& rec = inputs[i];
      progress.Step(i);
      if (rec.InputDocument.IsEmpty() && !rec.BookmarkTitle.IsEmpty()) {
        AddBookmarkAtLevel(CString(rec.BookmarkTitle), rec.Indent, -1);
        continue;
      }
      CAcrobatDoc src;
      int blocks = 0;
      if (!PrepareMergeInput(src, i, inputs, blocks)) continue;
      CheckCancel(*this, cancel, cancelData);
      if (m_pfnMessageCallback) {
        text.Format(u"File %d: %s", i + 1, rec.InputDocument.GetString());
        NotifyMessageW(text);
      }
      if (!src.m_pdDoc) continue;
      int count = 0;  // pages of this input in the document after pos, as far as the steps got
      DURING
        if (rec.InsertCoverPage) InsertCoverPage(*this, rec, pos);
        const int offset = pos - rec.StartPage + 1;
        PrepareInputFields(*this, src, i, flattenForms, renameFields);
        InsertInputPages(*this, src, rec, pos);
        count = rec.LastPage - rec.StartPage + 1;
        CopyInputLinks(*this, src, rec, offset);
        AddInputBookmarks(*this, src, rec, pos, offset, view);
        count = DropPages(*this, rec, pos, count);
        if (count >= 1 && rec.ReversePageOrder) MovePages(pos + 1, pos + count);
      HANDLER
        CString hostError;
        GetHostErrorText(hostError);
        LogMessage(hostError);
      END_HANDLER
      if (count < 1) continue;
      const int blockPages = padBlocks ? maxBlocks * (rec.NumPagesPerInsert < 1 ? 1 : rec.NumPagesPerInsert) : 0;
      pos += PadInput(*this, src, rec, pos, count, padOddInputs, blockPages);
      rec.StopPage = pos;
    }
    if (arrangement == 1 && n >= 2) ArrangeBlocks(*this, after, inputs, progress);
  HANDLER
    result = false;
    CString hostError;
    GetHostErrorText(hostError);
    LogMessage(hostError);
  END_HANDLER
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
