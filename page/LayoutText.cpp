// CAcrobatPage: the page's text read from its text runs (independent of the host's word finder), put in
// reading order for the page rotation and joined with spaces and line breaks from the runs' geometry.
#include "page/LayoutText.h"

#include "foundation/FixedGeometry.h"
#include "foundation/TextEncoding.h"
#include "page/AcrobatPage.h"
#include "page/ContentWalkCallbacks.h"
#include "page/ContentWalks.h"
#include "page/ReadingOrder.h"
#include "page/TextRuns.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const ASFixedMatrix kIdentity{fixedOne, 0, 0, fixedOne, 0, 0};

// Receives the pieces of a layout text: separators and run texts.
class LayoutTextSink {
 public:
  virtual ~LayoutTextSink() = default;
  virtual void Separator(const char* text) = 0;
  virtual void Run(const CString& text, const CPageElementItem& item) = 0;
  virtual bool EndsInSpace() const = 0;
  virtual bool IsEmpty() const = 0;
};

class PlainSink : public LayoutTextSink {
 public:
  explicit PlainSink(CString& text) : m_text(text) {}
  void Separator(const char* text) override { m_text += text; }
  void Run(const CString& text, const CPageElementItem&) override { m_text += text; }
  bool EndsInSpace() const override { return !m_text.IsEmpty() && m_text[m_text.GetLength() - 1] == ' '; }
  bool IsEmpty() const override { return m_text.IsEmpty(); }

 private:
  CString& m_text;
};

class PartsSink : public PlainSink {
 public:
  PartsSink(CString& text, PageTextParts& parts) : PlainSink(text), m_parts(parts) {}
  void Separator(const char* text) override {
    PlainSink::Separator(text);
    AppendTextPart(m_parts, text);
  }
  void Run(const CString& text, const CPageElementItem& item) override {
    PlainSink::Run(text, item);
    AppendTextPartWithItem(m_parts, text, item);
  }

 private:
  PageTextParts& m_parts;
};

// Joins the collected runs in list order. The boxes are the collected page-space ones, so runs inside
// forms are measured where they are shown.
void JoinRuns(const CPageElementItemArray& items, ASInt16 rotation, LayoutTextSink& sink) {
  bool first = true;
  ASFixedRect previous{0, 0, 0, 0};
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    const CPageElementItem& item = items[i];
    CTextRunInfo run;
    if (!run.ReadRun(static_cast<PDEText>(item.element), item.run, false)) continue;
    const ASFixedRect& box = item.box;
    bool newLine = false;
    if (first) {
      first = false;
    } else {
      newLine = CompareLinePosition(rotation, previous, box) != 0;
      if (!sink.IsEmpty() && !sink.EndsInSpace() &&
          GetGapForRotation(rotation, box, previous) > 0.1 * GetLineHeightForRotation(rotation, box)) {
        sink.Separator(" ");
      }
      if (newLine && !sink.IsEmpty()) sink.Separator("\r\n");
    }
    previous = box;
    CString narrow;
    if (!run.m_text.IsEmpty()) WideToAnsi(run.m_text.GetString(), run.m_text.GetLength(), narrow);
    sink.Run(narrow, item);
  }
}

}  // namespace

void CAcrobatPage::ClearElements() {
  for (INT_PTR i = 0; i < m_elements.GetSize(); ++i) {
    DURING
      PDERelease(m_elements[i].element);
    HANDLER
    END_HANDLER
  }
  m_elements.RemoveAll();
}

bool CAcrobatPage::CollectElements(bool sort, const ASFixedRect* viewArea) {
  ClearElements();
  m_bClipSet = viewArea != nullptr;
  if (viewArea) ViewToPageRect(*viewArea, m_clipRect);
  ResetTextRunOrder();
  // The records borrow the content's elements, so the content stays held until the caller releases it.
  if (!AcquireContent()) return false;
  bool walked = true;
  DURING
    WalkContentElements(kIdentity, m_pdeContent, CollectTextRunsProc, this);
  HANDLER
    walked = false;
  END_HANDLER
  if (!walked) return false;
  const ASInt16 rotation = GetRotate();
  if (sort && m_elements.GetSize() > 1 && (rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270)) {
    SortReadingOrder(m_elements, rotation);
  }
  return true;
}

bool CAcrobatPage::GetLayoutText(bool sort, const ASFixedRect& viewArea, bool useArea, CString& text,
                                 bool includeAnnotText) {
  text.Empty();
  const bool held = m_bContentAcquired;
  if (!CollectElements(sort, useArea ? &viewArea : nullptr)) {
    ClearElements();
    if (!held && m_bContentAcquired) ReleaseContent();
    return false;
  }
  PlainSink sink(text);
  JoinRuns(m_elements, GetRotate(), sink);
  // Only read: the records go before the content they point into.
  ClearElements();
  if (!held) ReleaseContent();
  if (includeAnnotText) {
    if (!text.IsEmpty()) text += "\r\n";
    CString annots;
    if (GetAnnotText(annots, viewArea, useArea, false)) text += annots;
  }
  return true;
}

void CAcrobatPage::GetLayoutTextParts(bool sort, const ASFixedRect& viewArea, bool useArea, PageTextParts& parts,
                                      CString& text) {
  parts.RemoveAll();
  text.Empty();
  if (!CollectElements(sort, useArea ? &viewArea : nullptr)) return;
  PartsSink sink(text, parts);
  JoinRuns(m_elements, GetRotate(), sink);
}

bool FindTextPart(const PageTextParts& parts, int index, int& first, POSITION& position) {
  int start = 0;
  for (POSITION pos = parts.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    const CPageTextElement& part = parts.GetNext(pos);
    if (index >= start && index < start + part.length) {
      first = start;
      position = here;
      return true;
    }
    start += part.length;
  }
  return false;
}
