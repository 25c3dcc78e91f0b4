// Content walks, and the members of CAcrobatPage that walk its content or access its elements.
#include "page/ContentWalks.h"

#include <set>

#include "foundation/CosWalkGuard.h"
#include "foundation/ExtensionIdentifier.h"
#include "foundation/FixedGeometry.h"
#include "page/AcrobatElement.h"
#include "page/AcrobatPage.h"
#include "page/ContentWalkCallbacks.h"
#include "page/FixedMatrix.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const ASFixedMatrix kIdentity{fixedOne, 0, 0, fixedOne, 0, 0};

// The matrix in force inside a form: the form's own, then the one around it.
ASFixedMatrix InsideForm(PDEForm form, const ASFixedMatrix& outer) {
  ASFixedMatrix own, inner;
  PDEFormGetMatrix(form, &own);
  ConcatMatrix(outer, own, inner);
  return inner;
}

CElementPosition Position(PDEContent content, ASInt32 index, const ASFixedMatrix& matrix, PDEElement element) {
  CElementPosition p;
  p.content = content;
  p.index = index;
  p.matrix = matrix;
  p.element = element;
  return p;
}

typedef bool (*ContentWalk)(const ASFixedMatrix&, PDEContent, ElementWalkProc, void*);

// The form XObjects the content walks are inside now. A form met again inside itself (one that draws
// itself, directly or through others) is not entered again, and forms nested deeper than a walk may go
// end the walk with the host's pdErrStructureTooLarge; a form drawn at several places of a page is
// entered at each, since each placement has its own elements and matrix.
class FormOnPath {
 public:
  explicit FormOnPath(PDEForm form) {
    const CosObj xobject = PDEFormGetCosObj(form);
    if (CosObjGetType(xobject) == CosNull) return;
    if (Path().size() >= static_cast<size_t>(CCosWalkGuard::kMaxDepth)) ASRaise(pdErrStructureTooLarge);
    m_key = CosObjIdentity(xobject);
    m_entered = Path().insert(m_key).second;
  }
  ~FormOnPath() {
    if (m_entered) Path().erase(m_key);
  }
  FormOnPath(const FormOnPath&) = delete;
  FormOnPath& operator=(const FormOnPath&) = delete;
  // A form without an object of its own (made in memory) cannot lead back to itself.
  bool Loops() const { return m_key != 0 && !m_entered; }

 private:
  static std::set<unsigned long long>& Path() {
    static std::set<unsigned long long> path;
    return path;
  }
  unsigned long long m_key = 0;
  bool m_entered = false;
};

// Walks a form's content with the walk given; the content handle is released afterwards.
bool WalkForm(ContentWalk walk, PDEForm form, const ASFixedMatrix& outer, ElementWalkProc proc, void* data) {
  const FormOnPath onPath(form);
  if (onPath.Loops()) return true;
  const ASFixedMatrix inner = InsideForm(form, outer);
  const PDEContent content = PDEFormGetContent(form);
  bool result = false;
  try {
    result = walk(inner, content, proc, data);
  } catch (...) {
    PDERelease(content);
    throw;
  }
  PDERelease(content);
  return result;
}

bool Walk(const ASFixedMatrix& matrix, PDEContent content, ElementWalkProc proc, void* data, bool enterForms) {
  if (!content) return true;
  const ASInt32 count = PDEContentGetNumElems(content);
  for (ASInt32 i = 0; i < count; ++i) {
    const PDEElement element = PDEContentGetElem(content, i);
    if (!element) continue;
    const ASInt32 kind = PDEObjectGetType(element);
    if (kind == kPDEContainer) {
      Walk(matrix, PDEContainerGetContent(element), proc, data, enterForms);
      continue;
    }
    if (kind == kPDEGroup) {
      Walk(matrix, PDEGroupGetContent(element), proc, data, enterForms);
      continue;
    }
    if (kind == kPDEForm && enterForms) WalkForm(WalkContentElements, element, matrix, proc, data);
    if (!proc(Position(content, i, matrix, element), element, kind, data)) break;
  }
  return true;
}

int CollectClips(const ASFixedMatrix& matrix, PDEContent content, CClipElementMap& map, bool shallow) {
  if (shallow) WalkContentElementsShallow(matrix, content, CollectClipProc, &map);
  else WalkContentElements(matrix, content, CollectClipProc, &map);
  return static_cast<int>(map.GetCount());
}

}  // namespace

bool WalkContentElements(const ASFixedMatrix& matrix, PDEContent content, ElementWalkProc proc, void* data) {
  return Walk(matrix, content, proc, data, true);
}

bool WalkContentElementsShallow(const ASFixedMatrix& matrix, PDEContent content, ElementWalkProc proc, void* data) {
  return Walk(matrix, content, proc, data, false);
}

bool WalkContentElementsBackward(const ASFixedMatrix& matrix, PDEContent content, ElementWalkProc proc, void* data) {
  if (!content) return true;
  for (ASInt32 i = PDEContentGetNumElems(content) - 1; i >= 0; --i) {
    const PDEElement element = PDEContentGetElem(content, i);
    if (!element) continue;
    const ASInt32 kind = PDEObjectGetType(element);
    if (kind == kPDEContainer) {
      WalkContentElementsBackward(matrix, PDEContainerGetContent(element), proc, data);
      continue;
    }
    if (kind == kPDEGroup) {
      WalkContentElementsBackward(matrix, PDEGroupGetContent(element), proc, data);
      continue;
    }
    if (kind == kPDEForm) WalkForm(WalkContentElementsBackward, element, matrix, proc, data);
    if (!proc(Position(content, i, matrix, element), element, kind, data)) PDEContentRemoveElem(content, i);
  }
  return true;
}

namespace {

// The form's own content changed by the walk; `element` is the form at `index` afterwards (older hosts
// get it rebuilt). True when the content changed.
bool ModifyFormContent(PDEContent content, ASInt32 index, PDEElement& element, const ASFixedMatrix& matrix,
                       ElementWalkProc proc, void* data) {
  const FormOnPath onPath(element);
  if (onPath.Loops()) return false;
  const ASFixedMatrix inner = InsideForm(element, matrix);
  const PDEContent formContent = PDEFormGetContent(element);
  bool formChanged = false;
  try {
    formChanged = ModifyContentElements(inner, formContent, proc, data);
    if (formChanged) {
      ASInt16 major = 0, minor = 0;
      AVAppGetVersion(&major, &minor);
      // Older hosts do not carry a form's changed content into its XObject: the form is rebuilt.
      if (major < 10) {
        const PDEForm rebuilt = CreateFormFromContent(element, formContent);
        PDEContentAddElem(content, index, rebuilt);
        PDERelease(rebuilt);
        PDEContentRemoveElem(content, index);
        element = PDEContentGetElem(content, index);
      }
    }
  } catch (...) {
    PDERelease(formContent);
    throw;
  }
  PDERelease(formContent);
  return formChanged;
}

}  // namespace

bool ModifyContentElements(const ASFixedMatrix& matrix, PDEContent content, ElementWalkProc proc, void* data) {
  if (!content) return false;
  bool changed = false;
  for (ASInt32 i = PDEContentGetNumElems(content) - 1; i >= 0; --i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (!element) continue;
    const ASInt32 kind = PDEObjectGetType(element);
    if (kind == kPDEForm) {
      if (ModifyFormContent(content, i, element, matrix, proc, data)) changed = true;
      if (proc(Position(content, i, matrix, element), element, kind, data)) changed = true;
    } else if (kind == kPDEContainer) {
      if (ModifyContentElements(matrix, PDEContainerGetContent(element), proc, data)) changed = true;
    } else if (kind == kPDEGroup) {
      const PDEContent groupContent = PDEGroupGetContent(element);
      if (ModifyContentElements(matrix, groupContent, proc, data)) {
        PDEGroupSetContent(element, groupContent);
        changed = true;
      }
    } else if (proc(Position(content, i, matrix, element), element, kind, data)) {
      changed = true;
    }
  }
  return changed;
}

int CollectContentClipElements(const ASFixedMatrix& matrix, PDEContent content, CClipElementMap& map) {
  return CollectClips(matrix, content, map, false);
}

int CollectContentClipElementsShallow(const ASFixedMatrix& matrix, PDEContent content, CClipElementMap& map) {
  return CollectClips(matrix, content, map, true);
}

bool MoveAllElements(const ASFixedMatrix& matrix, PDEContent content, ASFixed dx, ASFixed dy, const ASFixedRect&,
                     bool) {
  MoveDistance distance;
  distance.dx = dx;
  distance.dy = dy;
  WalkContentElementsShallow(matrix, content, MoveElementProc, &distance);
  CClipElementMap clips(10);
  CollectContentClipElementsShallow(matrix, content, clips);
  POSITION pos = clips.GetStartPosition();
  while (pos) {
    PDEElement element = nullptr;
    int value = 0;
    clips.GetNextAssoc(pos, element, value);
    CAcrobatElement(element).Move(dx, dy);
  }
  return true;
}

PDEForm CreateFormFromContent(PDEForm form, PDEContent content) {
  const CosDoc doc = CosObjGetDoc(PDEFormGetCosObj(form));
  CosObj stream = CosNewNull(), resources = CosNewNull();
  PDEContentToCosObj(content, kPDEContentToForm, nullptr, 0, doc, nullptr, &stream, &resources);
  // The new XObject has no matrix of its own: the old one's goes into the placement.
  ASFixedMatrix matrix;
  PDEFormGetMatrix(form, &matrix);
  return PDEFormCreateFromCosObj(&stream, &resources, &matrix);
}

// --- CAcrobatPage ---

bool CAcrobatPage::WalkAcquired(ContentWalk walk, ElementWalkProc proc, void* data) {
  if (!AcquireContent()) return false;
  walk(kIdentity, m_pdeContent, proc, data);
  ReleaseContent();
  return true;
}

namespace {

bool ApplyTextEditProc(const CElementPosition&, PDEElement element, ASInt32 kind, void* data) {
  if (kind != kPDEText) return true;
  const ASUns32 flags = *static_cast<const ASUns32*>(data);
  const ASInt32 runs = PDETextGetNumRuns(element);
  for (ASInt32 run = 0; run < runs; ++run) PDETextRunApplyEdit(element, run, flags);
  return true;
}

}  // namespace

bool CAcrobatPage::ApplyTextEdit(ASUns32 flags) {
  if (!AcquireContent()) return false;
  bool ok = false;
  DURING
    WalkContentElements(kIdentity, m_pdeContent, ApplyTextEditProc, &flags);
    ok = CommitContent();
  HANDLER
    ReleaseContent();
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatPage::ForEachElement(ElementWalkProc proc, void* data) {
  return WalkAcquired(WalkContentElements, proc, data);
}

bool CAcrobatPage::ForEachElementShallow(ElementWalkProc proc, void* data) {
  return WalkAcquired(WalkContentElementsShallow, proc, data);
}

bool CAcrobatPage::RemoveElementsWhere(ElementWalkProc proc, void* data) {
  return WalkAcquired(WalkContentElementsBackward, proc, data);
}

bool CAcrobatPage::ModifyElements(ElementWalkProc proc, void* data) {
  if (!AcquireContent()) return false;
  return ModifyContentElements(kIdentity, m_pdeContent, proc, data);
}

bool CAcrobatPage::ModifyAndReleaseElements(ElementWalkProc proc, void* data) {
  const bool changed = ModifyElements(proc, data);
  ReleaseContent();
  return changed;
}

bool CAcrobatPage::ContainersWithTag(ASAtom tag, ElementWalkProc proc, void* data, bool remove) {
  bool removed = false;
  if (!AcquireContent()) return false;
  const ASInt32 count = PDEContentGetNumElems(m_pdeContent);
  for (ASInt32 n = 0; n < count; ++n) {
    const ASInt32 i = remove ? count - 1 - n : n;
    const PDEElement element = PDEContentGetElem(m_pdeContent, i);
    if (!element || PDEObjectGetType(element) != kPDEContainer || PDEContainerGetMCTag(element) != tag) continue;
    const bool answer = proc(Position(m_pdeContent, i, kIdentity, element), element, i, data);
    if (remove && answer) {
      PDEContentRemoveElem(m_pdeContent, i);
      removed = true;
    }
  }
  ReleaseContent();
  return removed;
}

bool CAcrobatPage::ForEachContainerWithTag(ASAtom tag, ElementWalkProc proc, void* data) {
  ContainersWithTag(tag, proc, data, false);
  return true;
}

bool CAcrobatPage::RemoveContainersWithTag(ASAtom tag, ElementWalkProc proc, void* data) {
  return ContainersWithTag(tag, proc, data, true);
}

int CAcrobatPage::CollectClips(CClipElementMap& map, bool shallow) {
  map.RemoveAll();
  if (!m_pdPage || !AcquireContent()) return 0;
  ::CollectClips(kIdentity, m_pdeContent, map, shallow);
  ReleaseContent();
  return static_cast<int>(map.GetCount());
}

int CAcrobatPage::CollectClipElements(CClipElementMap& map) { return CollectClips(map, false); }

int CAcrobatPage::CollectClipElementsShallow(CClipElementMap& map) { return CollectClips(map, true); }

int CAcrobatPage::GetNumElements() {
  if (m_bContentAcquired && m_pdeContent) return PDEContentGetNumElems(m_pdeContent);
  if (!AcquireContent()) return -1;
  const int count = PDEContentGetNumElems(m_pdeContent);
  ReleaseContent();
  return count;
}

template <typename Work>
void CAcrobatPage::WithElementAt(Work work) {
  if (!AcquireContent()) return;
  DURING
    work(m_pdeContent);
  HANDLER
  END_HANDLER
  ReleaseContent();
}

void CAcrobatPage::GetElement(int index, CAcrobatElement& element) {
  WithElementAt([&](PDEContent content) { element.Attach(PDEContentGetElem(content, index)); });
}

void CAcrobatPage::GetElementCopy(int index, CAcrobatElement& element) {
  WithElementAt([&](PDEContent content) { element.AttachCopy(PDEContentGetElem(content, index)); });
}

void CAcrobatPage::AddElement(int index, CAcrobatElement& element) {
  WithElementAt([&](PDEContent content) { PDEContentAddElem(content, index, element.GetElement()); });
}

void CAcrobatPage::RemoveElement(int index) {
  WithElementAt([&](PDEContent content) { PDEContentRemoveElem(content, index); });
}

bool CAcrobatPage::AppendElementAndCommit(PDEElement element) {
  bool ok = true;
  DURING
    if (!AcquireContent()) E_RETURN(false);
    PDEContentAddElem(m_pdeContent, kPDEAfterLast, element);
    PDPageSetPDEContent(m_pdPage, gExtensionID);
    ReleaseContent();
    PDPageNotifyContentsDidChangeEx(m_pdPage, true);
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatPage::Clear() {
  if (!m_pdPage || !AcquireContent()) return false;
  for (ASInt32 i = PDEContentGetNumElems(m_pdeContent) - 1; i >= 0; --i) PDEContentRemoveElem(m_pdeContent, i);
  for (ASInt32 i = PDPageGetNumAnnots(m_pdPage) - 1; i >= 0; --i) {
    if (PDAnnotIsValid(PDPageGetAnnot(m_pdPage, i))) PDPageRemoveAnnot(m_pdPage, i);
  }
  return true;
}

bool CAcrobatPage::CropToRect(const ASFixedRect& rect) {
  if (!m_pdPage) return false;
  ASFixedRect area = rect;
  const bool walked = RemoveElementsWhere(KeepInRectProc, &area);
  for (ASInt32 i = PDPageGetNumAnnots(m_pdPage) - 1; i >= 0; --i) {
    const PDAnnot annot = PDPageGetAnnot(m_pdPage, i);
    if (!PDAnnotIsValid(annot)) continue;
    ASFixedRect r;
    PDAnnotGetRect(annot, &r);
    if (!FixedRectsIntersect(r, rect)) PDPageRemoveAnnot(m_pdPage, i);
  }
  return walked;
}

CosDoc CAcrobatPage::GetCosDoc() const { return m_pdPage ? CosObjGetDoc(PDPageGetCosObj(m_pdPage)) : nullptr; }
