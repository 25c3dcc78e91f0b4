// CAcrobatAction: the view of go-to destinations changed for a new fit type, remote destination arrays
// written, and the rewriting of destinations by view options.
#include <vector>

#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "document/DestinationViewOptions.h"
#include "foundation/PaperSizes.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const ASFixed kNotGiven = static_cast<ASFixed>(0x80000000);

// The order is tied to kKeptSides: the first five values are its row and column numbers.
// kGroupOther lies outside the table and must be ruled out before indexing.
enum FitGroup { kGroupFit, kGroupFitH, kGroupFitV, kGroupXYZ, kGroupFitR, kGroupOther };

// The bounding-box variants share a group with their plain forms because they carry the same
// numbers. A null atom becomes an empty name and so lands in kGroupOther.
FitGroup GroupOf(ASAtom fitType) {
  const char* name = fitType == ASAtomNull ? "" : ASAtomGetString(fitType);
  const CString fit(name);
  if (fit == "Fit" || fit == "FitB") return kGroupFit;
  if (fit == "FitH" || fit == "FitBH") return kGroupFitH;
  if (fit == "FitV" || fit == "FitBV") return kGroupFitV;
  if (fit == "XYZ") return kGroupXYZ;
  if (fit == "FitR") return kGroupFitR;
  return kGroupOther;
}

// The rectangle kept when the view changes from the old group to the new one, at rotations 0, 90, 180
// and 270: one letter per side (left, top, right, bottom): l t r b a side of the page's box, L T R B a
// side of the old destination, U not given. An empty entry keeps the caller's rectangle.
const char* const kKeptSides[5][5][4] = {
    // new Fit: no rectangle at all (handled before the table)
    {{"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}},
    // new FitH, by old Fit, FitH, FitV, XYZ, FitR
    {{"UtUU", "UlUU", "UbUU", "UrUU"},
     {"LTRB", "LTRB", "LTRB", "LTRB"},
     {"UtUU", "UrUU", "UbUU", "UlUU"},
     {"UTUU", "ULUU", "UTUU", "ULUU"},
     {"LTRB", "LTRB", "LTRB", "LTRB"}},
    // new FitV
    {{"lUUU", "bUUU", "rUUU", "tUUU"},
     {"lUUU", "bUUU", "rUUU", "tUUU"},
     {"LTRB", "LTRB", "LTRB", "LTRB"},
     {"LUUU", "TUUU", "LUUU", "TUUU"},
     {"LTRB", "LTRB", "LTRB", "LTRB"}},
    // new XYZ
    {{"ltUU", "lbUU", "rbUU", "rtUU"},
     {"lTUU", "TbUU", "rTUU", "TtUU"},
     {"LtUU", "lLUU", "LbUU", "rLUU"},
     {"LTRB", "LTRB", "LTRB", "LTRB"},
     {"LTRB", "LTRB", "LTRB", "LTRB"}},
    // new FitR
    {{"ltrb", "bltr", "rblt", "trbl"},
     {"lTrb", "bTtr", "rTlt", "tTbl"},
     {"Ltrb", "Lltr", "Lblt", "Lrbl"},
     {"LTrb", "LTtr", "LTlt", "LTbl"},
     {"LTRB", "LTRB", "LTRB", "LTRB"}},
};

// Turns one letter of a kKeptSides entry into a coordinate: "lTrb" takes left, right and bottom
// from the page's box and the top from the old destination. "U" reaches the default and stays not
// given.
ASFixed SideOf(char code, const ASFixedRect& box, const ASFixedRect& old) {
  switch (code) {
    case 'l': return box.left;
    case 't': return box.top;
    case 'r': return box.right;
    case 'b': return box.bottom;
    case 'L': return old.left;
    case 'T': return old.top;
    case 'R': return old.right;
    case 'B': return old.bottom;
    default: return kNotGiven;
  }
}

// In a destination array a null number tells the viewer to keep its current value, so a side that
// is not given must not be written as a number.
CosObj FixedOrNull(CosDoc doc, ASFixed value) {
  return value == kNotGiven ? CosNewNull() : CosNewFixed(doc, false, value);
}

}  // namespace

void TrimCosArray(CosObj array, int n) {
  while (static_cast<int>(CosArrayLength(array)) > n) CosArrayRemoveNth(array, CosArrayLength(array) - 1);
}

// The result arrives in two ways. For "GoTo" a new destination is put in *newDestination and the
// action is left alone, so the caller has to store it; for "GoToR" and "GoToE" the action's own
// "D" entry is rewritten and *newDestination is not set.
bool ChangeDestinationView(PDDoc doc, PDAction action, ASAtom newFitType, const ASFixedRect* rect, bool keepPosition,
                           const ASFixed* zoom, PDViewDestination* newDestination) {
  const bool local = IsActionSubtype(action, "GoTo");
  if (!local && !IsActionSubtype(action, "GoToR") && !IsActionSubtype(action, "GoToE")) return false;
  // Callers without a rectangle or zoom (the fit views need neither) leave them to the old destination.
  ASFixedRect n = rect != nullptr ? *rect : ASFixedRect{kNotGiven, kNotGiven, kNotGiven, kNotGiven};
  ASFixed z = zoom != nullptr ? *zoom : kNotGiven;
  PDViewDestination dest = PDActionGetDest(action);
  // A local destination may be a name, which has to be resolved to its view before the attributes
  // can be read.
  if (local) dest = PDViewDestResolve(dest, doc);
  if (!PDViewDestIsValid(dest)) return false;
  ASInt32 page = -1;
  ASAtom oldFit = ASAtomNull;
  ASFixedRect old{kNotGiven, kNotGiven, kNotGiven, kNotGiven};
  ASFixed oldZoom = 0;
  PDViewDestGetAttr(dest, &page, &oldFit, &old, &oldZoom);

  ASFixedRect box{kNotGiven, kNotGiven, kNotGiven, kNotGiven};
  int rotation = 0;
  // If the page cannot be opened, the box stays not given and the rotation 0, so sides taken from
  // the box come out as not given too.
  if (local && page >= 0) {
    CAcrobatDoc document(doc, true);
    CAcrobatPage pageObject;
    if (document.GetPage(pageObject, page)) {
      pageObject.GetCropBox(box);
      rotation = pageObject.GetRotate();
    }
  } else if (!local) {
    GetPageSizeRect(kLetterPageSizeId, box);  // pages of other files are taken as Letter
  }

  const FitGroup newGroup = GroupOf(newFitType);
  const FitGroup oldGroup = GroupOf(oldFit);
  if (newGroup == kGroupFit) {
    n = ASFixedRect{kNotGiven, kNotGiven, kNotGiven, kNotGiven};
    z = kNotGiven;
  } else if (newGroup != kGroupOther) {
    // Zoom belongs to XYZ alone; the other fit types derive it from the window and the page.
    if (newGroup != kGroupXYZ) z = kNotGiven;
    // Any rotation other than the four quarter turns gives -1, which skips the table and keeps the
    // caller's rectangle.
    const int turn = rotation == 0 ? 0 : rotation == 90 ? 1 : rotation == 180 ? 2 : rotation == 270 ? 3 : -1;
    if (keepPosition && oldGroup != kGroupOther && turn >= 0) {
      // With an old FitH, a new XYZ and no rotation the entry is "lTUU": left comes from the
      // page's box and top from the old destination. At 90 degrees it is "TbUU", so the old top
      // becomes the left and the box's bottom the top.
      const char* sides = kKeptSides[newGroup][oldGroup][turn];
      if (sides[0]) {
        n.left = SideOf(sides[0], box, old);
        n.top = SideOf(sides[1], box, old);
        n.right = SideOf(sides[2], box, old);
        n.bottom = SideOf(sides[3], box, old);
      }
    }
  }

  if (local) {
    // A local destination is built on a page of this document, so it cannot be made without a page
    // index.
    if (page < 0) return false;
    *newDestination = CreateViewDestination(doc, page, newFitType, &n, z);
    return PDViewDestIsValid(*newDestination) != 0;
  }
  CAcrobatAction remote(action, doc);
  return remote.SetRemoteDestination(page, newFitType, &n, z);
}

// Builds a fresh array and puts it in the action's "D" entry, replacing whatever stood there, a
// name included. A null rectangle means that no side is given.
bool CAcrobatAction::SetRemoteDestination(int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom) {
  if (!IsValid()) return false;
  const CosDoc doc = GetCosDoc();
  const CosObj array = CosNewArray(doc, false, 2);
  // The page goes in as a zero-based number and not as a page object, because the page belongs to
  // another file.
  CosArrayPut(array, 0, CosNewInteger(doc, false, page));
  CosArrayPut(array, 1, CosNewName(doc, false, fitType));
  const ASFixedRect r = rect ? *rect : ASFixedRect{kNotGiven, kNotGiven, kNotGiven, kNotGiven};
  std::vector<CosObj> numbers;
  // The numbers must follow the order PDF prescribes for each fit type. For FitR that is left,
  // bottom, right, top, which is not the order of the rectangle's fields; Fit and unknown types
  // take no numbers.
  switch (GroupOf(fitType)) {
    case kGroupXYZ: numbers = {FixedOrNull(doc, r.left), FixedOrNull(doc, r.top), CosNewFixed(doc, false, zoom)}; break;
    case kGroupFitH: numbers = {FixedOrNull(doc, r.top)}; break;
    case kGroupFitV: numbers = {FixedOrNull(doc, r.left)}; break;
    case kGroupFitR:
      numbers = {FixedOrNull(doc, r.left), FixedOrNull(doc, r.bottom), FixedOrNull(doc, r.right), FixedOrNull(doc, r.top)};
      break;
    default: break;
  }
  for (size_t i = 0; i < numbers.size(); ++i) CosArrayPut(array, static_cast<ASTArraySize>(i + 2), numbers[i]);
  const CosObj dict = PDActionGetCosObj(m_action);
  if (CosObjGetType(dict) != CosDict) return false;
  CosDictPut(dict, ASAtomFromString("D"), array);
  return true;
}

// Copies a view's array into this action under a new page number. The caller supplies the number
// because the first element of the source may refer to a page that means nothing in this document.
bool CAcrobatAction::SetRemoteDestinationFromView(PDViewDestination dest, int page) {
  if (!PDViewDestIsValid(dest)) return false;
  const CosObj source = PDViewDestGetCosObj(dest);
  const ASTArraySize length = CosArrayLength(source);
  if (length < 1) return false;
  const CosDoc doc = PDDocGetCosDoc(m_document);
  const CosObj array = CosNewArray(doc, false, length);
  CosArrayPut(array, 0, CosNewInteger(doc, false, page));
  // The view may come from another document (a split's source): its numbers are copied into this one.
  for (ASTArraySize i = 1; i < length; ++i) CosArrayPut(array, i, CosObjCopy(CosArrayGet(source, i), doc, false));
  CosDictPut(PDActionGetCosObj(m_action), ASAtomFromString("D"), array);
  CosDocSetDirty(doc, true);
  return true;
}

// Edits the array the action already has, unlike SetRemoteDestination, which makes a new one. The
// page in element 0 is therefore kept. FitR is not among the accepted types.
bool CAcrobatAction::SetRemoteDestinationView(const char* fitType, const ASFixedRect* rect, ASFixed zoom,
                                              bool keepPosition) {
  if (!IsValid() || !IsActionSubtype(m_action, "GoToR") || fitType == nullptr) return false;
  const PDViewDestination dest = PDActionGetDest(m_action);
  if (!PDViewDestIsValid(dest)) return false;
  const CosObj array = PDViewDestGetCosObj(dest);
  // A destination given as a name has no array here to edit, so it is refused.
  if (CosObjGetType(array) != CosArray) return false;
  const CString fit(fitType);
  if (fit != "Fit" && fit != "FitB" && fit != "XYZ" && fit != "FitH" && fit != "FitBH" && fit != "FitV" &&
      fit != "FitBV")
    return false;
  ASInt32 page = -1;
  ASAtom oldFit = ASAtomNull;
  ASFixedRect old{kNotGiven, kNotGiven, kNotGiven, kNotGiven};
  ASFixed oldZoom = 0;
  PDViewDestGetAttr(dest, &page, &oldFit, &old, &oldZoom);
  // The old numbers are taken over as they are, without the kKeptSides exchange of sides; a null
  // rectangle has the same effect as keepPosition.
  const ASFixedRect r = keepPosition || rect == nullptr ? old : *rect;
  const CosDoc doc = CosObjGetDoc(array);
  // The type is written first, then its numbers, and the trim removes what a longer view left
  // behind. [0 /XYZ 10 700 0] changed to FitH with top 700 becomes [0 /FitH 700 700 0] and, cut to
  // three, [0 /FitH 700].
  CosArrayPut(array, 1, CosNewName(doc, false, ASAtomFromString(fitType)));
  switch (GroupOf(ASAtomFromString(fitType))) {
    case kGroupXYZ:
      CosArrayPut(array, 2, CosNewFixed(doc, false, r.left));
      CosArrayPut(array, 3, CosNewFixed(doc, false, r.top));
      CosArrayPut(array, 4, CosNewFixed(doc, false, zoom));
      TrimCosArray(array, 5);
      break;
    case kGroupFitH:
      CosArrayPut(array, 2, CosNewFixed(doc, false, r.top));
      TrimCosArray(array, 3);
      break;
    case kGroupFitV:
      CosArrayPut(array, 2, CosNewFixed(doc, false, r.left));
      TrimCosArray(array, 3);
      break;
    default: TrimCosArray(array, 2); break;
  }
  return true;
}

// Changes the view where it is stored: in the name tree for a named local destination, in a new
// action for an unnamed one, in place for a remote one. When replaced comes back true, m_action is
// a new action that only this object holds, and the caller must set it on the link itself.
bool CAcrobatAction::SetDestinationView(const char* fitType, const ASFixedRect* rect, ASFixed zoom, bool keepPosition,
                                        bool processNamedDest, bool& replaced) {
  replaced = false;
  if (!IsValid() || fitType == nullptr) return false;
  const bool local = IsActionSubtype(m_action, "GoTo");
  if (!local && !IsActionSubtype(m_action, "GoToR") && !IsActionSubtype(m_action, "GoToE")) return false;
  CString name;
  const bool named = GetDestinationName(m_action, name);
  // The name is defined in the other file, so there is no entry here that could take the new view.
  if (named && IsActionSubtype(m_action, "GoToR")) return false;
  bool result = false;
  DURING
    PDViewDestination dest{0, 0};
    const PDDoc doc = EnsureDocument();
    if (ChangeDestinationView(doc, m_action, ASAtomFromString(fitType), rect, keepPosition, &zoom, &dest)) {
      if (local && named) {
        // The named destination's entry takes the new array; the action keeps its name.
        const PDNameTree tree = PDDocGetNameTree(doc, ASAtomFromString("Dests"));
        CosObj value = CosNewNull();
        const CosObj array = PDViewDestGetCosObj(dest);
        // The entry is only replaced, never added: without processNamedDest or an existing entry
        // the result is false and the tree is unchanged. A change here shows in everything that
        // uses the name.
        if (processNamedDest && PDNameTreeIsValid(tree) &&
            PDNameTreeGet(tree, name, name.GetLength(), &value) && CosObjGetType(value) != CosNull &&
            CosObjGetType(array) != CosNull) {
          const CosDoc cosDoc = PDDocGetCosDoc(doc);
          PDNameTreePut(tree, CosNewString(cosDoc, false, name, static_cast<ASTArraySize>(name.GetLength())), array);
          result = true;
        }
      } else if (local) {
        // The replaced action stays in the file: other links may share it, and an unreferenced one is
        // dropped when the document is saved.
        const PDAction fresh = PDActionNewFromDest(doc, dest, doc);
        // The new action starts without followers, so the old chain is carried over. This must
        // come before m_action is assigned, since the chain is read from the old action through
        // *this.
        AppendNextActions(fresh, *this);
        m_action = fresh;
        replaced = true;
        result = true;
      } else {
        // ChangeDestinationView has already written the remote action's "D" entry, so nothing
        // needs replacing.
        result = true;
      }
    }
  HANDLER
    result = false;
  END_HANDLER
  return result;
}

bool CAcrobatAction::ApplyDestinationViewOptions(const CDestinationViewOptions* options, bool& replaced) {
  replaced = false;
  if (options == nullptr || options->ZoomFit < 0 || options->ZoomFit > 6) return false;
  static const char* const kFitTypes[] = {"XYZ", "Fit", "FitH", "FitBH", "XYZ", "XYZ", "FitR"};
  // Values in 16.16 fixed point, so 0x10000 is 1.0. The zoom reaches the destination only for XYZ:
  // mode 0 passes 0, which leaves the viewer's zoom as it is, and mode 4 passes 1.0.
  static const ASFixed kZooms[] = {0, 0, 0x10000, 0x10000, 0x10000};
  const int mode = options->ZoomFit;
  // kZooms ends at mode 4, so the test also keeps the index inside it. Modes 0 to 4 keep the old
  // position; 5 and 6 use the custom rectangle and zoom.
  const ASFixed zoom = mode <= 4 ? kZooms[mode] : options->CustomZoom;
  return SetDestinationView(kFitTypes[mode], &options->CustomRect, zoom, mode <= 4, options->ProcessNamedDest,
                            replaced);
}
