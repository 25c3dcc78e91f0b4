// Form flattening: what each field widget shows is drawn into its page, then the widgets and, once none is
// left, the form go. XFA forms are flattened by the host's script method.
#include <algorithm>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/FormField.h"
#include "document/FormFlattening.h"
#include "foundation/ExtensionIdentifier.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Page trees deeper than this are damaged files; the walk up stops there as it does on a "Parent" cycle.
const int kMaxPageTreeDepth = 256;
const ASUns32 kAnnotFlagHidden = 0x2;

CosObj DictEntry(CosObj dict, const char* key) {
  if (CosObjGetType(dict) != CosDict && CosObjGetType(dict) != CosStream) return CosNewNull();
  const ASAtom atom = ASAtomFromString(key);
  return CosDictKnown(dict, atom) ? CosDictGet(dict, atom) : CosNewNull();
}

bool IsNumberArray(CosObj array, ASTArraySize count) {
  if (CosObjGetType(array) != CosArray || CosArrayLength(array) < count) return false;
  for (ASTArraySize i = 0; i < count; ++i) {
    const CosType type = CosObjGetType(CosArrayGet(array, i));
    if (type != CosInteger && type != CosFixed) return false;
  }
  return true;
}

double Number(CosObj array, ASTArraySize index) { return CosFloatValue(CosArrayGet(array, index)); }

bool IsWidget(PDAnnot annot) {
  return PDAnnotIsValid(annot) && PDAnnotGetSubtype(annot) == ASAtomFromString("Widget");
}

// Whether the widget is a field's: its own "FT" or one inherited from its parent fields (radio buttons).
bool IsFieldWidget(PDAnnot annot) {
  return IsWidget(annot) && GetInheritedFieldType(PDAnnotGetCosObj(annot)) != ASAtomFromString("NULL");
}

void AddFormNamesWhenMissing(PDEForm form, CosDoc doc) {
  CosObj dict = PDEFormGetCosObj(form);
  const ASAtom type = ASAtomFromString("Type");
  const ASAtom subtype = ASAtomFromString("Subtype");
  if (!CosDictKnown(dict, type)) CosDictPut(dict, type, CosNewName(doc, false, ASAtomFromString("XObject")));
  if (!CosDictKnown(dict, subtype)) CosDictPut(dict, subtype, CosNewName(doc, false, ASAtomFromString("Form")));
}

}  // namespace

CosObj GetWidgetAppearanceStream(CosObj widget) {
  const CosObj normal = DictEntry(DictEntry(widget, "AP"), "N");
  if (CosObjGetType(normal) == CosStream) return normal;
  const CosObj state = DictEntry(widget, "AS");
  if (CosObjGetType(normal) != CosDict || CosObjGetType(state) != CosName) return CosNewNull();
  // A state that names anything but a stream draws nothing.
  const CosObj appearance = DictEntry(normal, ASAtomGetString(CosNameValue(state)));
  return CosObjGetType(appearance) == CosStream ? appearance : CosNewNull();
}

CosObj GetAppearanceResources(CosObj appearance, PDPage page) {
  if (CosObjGetType(appearance) == CosNull) return CosNewNull();
  const CosObj own = DictEntry(appearance, "Resources");
  if (CosObjGetType(own) != CosNull) return own;
  CosObj node = PDPageGetCosObj(page);
  for (int depth = 0; depth < kMaxPageTreeDepth && CosObjGetType(node) == CosDict; ++depth) {
    const CosObj resources = DictEntry(node, "Resources");
    if (CosObjGetType(resources) != CosNull) return resources;
    node = DictEntry(node, "Parent");
  }
  return CosNewNull();
}

bool GetAppearancePlacement(CosObj appearance, const ASFixedRect& rect, ASFixedMatrix& placement) {
  const CosObj box = DictEntry(appearance, "BBox");
  if (!IsNumberArray(box, 4)) return false;
  double m[6] = {1, 0, 0, 1, 0, 0};
  const CosObj matrix = DictEntry(appearance, "Matrix");
  if (IsNumberArray(matrix, 6)) {
    for (ASTArraySize i = 0; i < 6; ++i) m[i] = Number(matrix, i);
  }
  const double xs[2] = {Number(box, 0), Number(box, 2)};
  const double ys[2] = {Number(box, 1), Number(box, 3)};
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool first = true;
  for (double x : xs) {
    for (double y : ys) {
      const double tx = m[0] * x + m[2] * y + m[4];
      const double ty = m[1] * x + m[3] * y + m[5];
      minX = first ? tx : std::min(minX, tx);
      maxX = first ? tx : std::max(maxX, tx);
      minY = first ? ty : std::min(minY, ty);
      maxY = first ? ty : std::max(maxY, ty);
      first = false;
    }
  }
  const double left = ASFixedToFloat(std::min(rect.left, rect.right));
  const double right = ASFixedToFloat(std::max(rect.left, rect.right));
  const double bottom = ASFixedToFloat(std::min(rect.bottom, rect.top));
  const double top = ASFixedToFloat(std::max(rect.bottom, rect.top));
  if (maxX - minX <= 0 || maxY - minY <= 0) return false;
  const double sx = (right - left) / (maxX - minX);
  const double sy = (top - bottom) / (maxY - minY);
  placement = ASFixedMatrix{FloatToASFixed(sx), 0, 0, FloatToASFixed(sy), FloatToASFixed(left - minX * sx),
                            FloatToASFixed(bottom - minY * sy)};
  return true;
}

bool CAcrobatDoc::FlattenFormFields() {
  if (PermRequestForm(4) != 0) return false;
  // A host without the forms table knows no form; flattening by objects could drop an XFA form unseen.
  if (!HasFormsTable()) return true;
  if (HasXFAForm()) return FlattenAllPagesByScript();
  bool result = true;
  const int pages = GetNumPages();
  for (int i = 0; i < pages; ++i) {
    if (!FlattenPageWidgets(i)) result = false;
  }
  // Widgets that stayed (a page that failed, a widget of no field) keep their form.
  if (CountWidgets() == 0) RemoveAcroForm();
  return result;
}

bool CAcrobatDoc::FlattenPagesByScript(int firstPage, int lastPage) {
  // The host runs the script through its forms table: without one this route cannot flatten anything.
  if (!m_pdDoc || !HasFormsTable()) return false;
  bool result = false;
  DURING
    if (IsPDDocAcroForm(m_pdDoc) == 0) {
      result = true;
    } else if (PermRequestForm(4) == 0) {
      CString script;
      script.Format("this.flattenPages(%d,%d);", firstPage, lastPage);
      AFExecuteThisScript(m_pdDoc, script.GetString(), nullptr);
      result = true;
    }
  HANDLER
    result = false;
  END_HANDLER
  return result;
}

bool CAcrobatDoc::FlattenAllPagesByScript() { return FlattenPagesByScript(0, GetNumPages() - 1); }

bool CAcrobatDoc::FlattenPageWidgets(int pageIndex) {
  CAcrobatPage page;
  if (!GetPage(page, pageIndex)) return false;
  const PDPage pdPage = page.GetPage();
  bool result = false;
  PDEContent content = nullptr;
  DURING
    content = PDPageAcquirePDEContent(pdPage, gExtensionID);
    const CosDoc cosDoc = GetCosDoc();
    // Widgets leave the page only after their drawings are written, so a failure in between leaves the
    // page as it was.
    std::vector<ASInt32> removals;
    for (ASInt32 i = PDPageGetNumAnnots(pdPage) - 1; i >= 0; --i) {
      const PDAnnot annot = PDPageGetAnnot(pdPage, i);
      if (!IsFieldWidget(annot)) continue;
      removals.push_back(i);
      if (PDAnnotGetFlags(annot) & kAnnotFlagHidden) continue;
      const CosObj appearance = GetWidgetAppearanceStream(PDAnnotGetCosObj(annot));
      const CosObj resources = GetAppearanceResources(appearance, pdPage);
      if (CosObjGetType(resources) == CosNull) continue;
      ASFixedRect rect;
      PDAnnotGetRect(annot, &rect);
      ASFixedMatrix placement;
      if (!GetAppearancePlacement(appearance, rect, placement)) continue;
      const PDEForm form = PDEFormCreateFromCosObj(&appearance, &resources, &placement);
      AddFormNamesWhenMissing(form, cosDoc);
      PDEContentAddElem(content, kPDEAfterLast, form);
      PDERelease(form);
    }
    if (!removals.empty()) {
      PDPageSetPDEContent(pdPage, gExtensionID);
      PDPageNotifyContentsDidChange(pdPage);
      // Highest index first: the lower ones keep their places.
      for (ASInt32 index : removals) PDPageRemoveAnnot(pdPage, index);
    }
    result = true;
  HANDLER
    result = false;
  END_HANDLER
  if (content) PDPageReleasePDEContent(pdPage, gExtensionID);
  return result;
}

int CAcrobatDoc::CountWidgets() const {
  int count = 0;
  const int pages = GetNumPages();
  for (int i = 0; i < pages; ++i) {
    CAcrobatPage page;
    if (!GetPage(page, i)) continue;
    DURING
      for (ASInt32 a = PDPageGetNumAnnots(page.GetPage()) - 1; a >= 0; --a) {
        if (IsWidget(PDPageGetAnnot(page.GetPage(), a))) ++count;
      }
    HANDLER
    END_HANDLER
  }
  return count;
}

bool CAcrobatDoc::RemoveAcroForm() {
  if (!m_pdDoc) return false;
  CosObj catalog = GetCatalog();
  const ASAtom key = ASAtomFromString("AcroForm");
  if (!CosDictKnown(catalog, key)) return false;
  CosDictRemove(catalog, key);
  return true;
}
