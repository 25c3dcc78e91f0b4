// CAcrobatPage::GetBatesText and the Bates form test.
#include "page/BatesText.h"

#include "page/AcrobatPage.h"
#include "page/ContentWalkCallbacks.h"
#include "page/ContentWalks.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The dictionary entry under the key when the dictionary has it; false otherwise.
bool Entry(CosObj dict, const char* key, CosObj& value) {
  const ASAtom atom = ASAtomFromString(key);
  if (!CosDictKnown(dict, atom)) return false;
  value = CosDictGet(dict, atom);
  return true;
}

}  // namespace

bool IsBatesForm(PDEElement element) {
  bool bates = false;
  DURING
    if (PDEObjectGetType(element) == kPDEForm) {
      const CosObj form = PDEFormGetCosObj(element);
      CosObj pieceInfo, compound, priv;
      if (CosObjGetType(form) == CosStream) {
        const CosObj dict = CosStreamDict(form);
        bates = Entry(dict, "PieceInfo", pieceInfo) && Entry(pieceInfo, "ADBE_CompoundType", compound) &&
                Entry(compound, "Private", priv) && CosObjGetType(priv) == CosName &&
                CosNameValue(priv) == ASAtomFromString("BatesN");
      }
    }
  HANDLER
    bates = false;
  END_HANDLER
  return bates;
}

void CollectBatesFormText(PDEElement element, CString& text) {
  if (element && IsBatesForm(element)) GetFormText(element, text);
}

void GetFormText(PDEForm form, CString& text) {
  ASFixedMatrix matrix;
  PDEFormGetMatrix(form, &matrix);
  const PDEContent content = PDEFormGetContent(form);
  WalkContentElements(matrix, content, TextRunTextProc, &text);
  PDERelease(content);
}

bool CAcrobatPage::GetBatesText(CString& text) {
  text.Empty();
  ForEachElement(BatesFormProc, &text);
  DURING
    if (text.IsEmpty() && m_pdPage) {
      const ASAtom batesN = ASAtomFromString("BatesN");
      const ASInt32 count = PDPageGetNumAnnots(m_pdPage);
      for (ASInt32 i = 0; i < count; ++i) {
        const PDAnnot annot = PDPageGetAnnot(m_pdPage, i);
        if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != batesN) continue;
        CosObj appearances, normal, resources;
        if (!Entry(PDAnnotGetCosObj(annot), "AP", appearances)) continue;
        if (Entry(appearances, "N", normal)) {
          if (!Entry(normal, "Resources", resources)) resources = CosNewNull();
          ASFixedMatrix identity{fixedOne, 0, 0, fixedOne, 0, 0};
          const PDEForm form = PDEFormCreateFromCosObj(&normal, &resources, &identity);
          GetFormText(form, text);
          PDERelease(form);
        }
        break;
      }
    }
  HANDLER
  END_HANDLER
  return !text.IsEmpty();
}
