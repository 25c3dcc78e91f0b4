// CAcrobatAction: kind, target page and view, following actions, the target URL and the XML form.
#include <cstdio>
#include <cstring>

#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "foundation/Escaping.h"
#include "page/CosObjectXml.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The position in this table is the kind number that GetType returns and Describe switches on.
// Reordering the entries would change the meaning of each kind; slot 0 is kept for subtypes not
// listed.
const char* const kTypeSubtypes[] = {nullptr,      "GoTo",  "GoToR",   "Launch", "Thread",
                                     "Sound",      "Movie", "URI",     "Hide",   "ImportData",
                                     "JavaScript", "Named", "GoToE",   "ResetForm"};

bool IsSubtype(ASAtom subtype, const char* name) { return subtype == ASAtomFromString(name); }

}  // namespace

bool CAcrobatAction::IsValid() const { return PDActionIsValid(m_action) != 0; }

ASAtom CAcrobatAction::GetSubtype() const { return PDActionGetSubtype(m_action); }

// Searches from 1, because slot 0 is null, to 13, the last position. "URI" gives 7 and an unlisted
// subtype 0. The limit must follow the table when an entry is added.
int CAcrobatAction::GetType() const {
  const ASAtom subtype = GetSubtype();
  for (int kind = 1; kind <= 13; ++kind) {
    if (IsSubtype(subtype, kTypeSubtypes[kind])) return kind;
  }
  return 0;
}

// Goes through the action's own dictionary, so it works even while m_document is null.
CosDoc CAcrobatAction::GetCosDoc() const { return CosObjGetDoc(PDActionGetCosObj(m_action)); }

// Looks up the document once and keeps it in m_document. The lookup may raise; the null left then
// is not remembered as a result, so the next call tries again.
PDDoc CAcrobatAction::EnsureDocument() {
  if (m_document != nullptr) return m_document;
  DURING
    m_document = PDDocFromCosDoc(CosObjGetDoc(PDActionGetCosObj(m_action)));
  HANDLER
    m_document = nullptr;
  END_HANDLER
  return m_document;
}

bool CAcrobatAction::GetTargetPage(int* pageIndex) {
  ASFixedRect rect;
  return GetTargetPageEx(pageIndex, &rect);
}

// Each subtype finds its page differently: GoTo resolves its destination in the document, GoToR
// reads the stored one, and JavaScript is searched for a page assignment. For a valid action the
// rectangle starts out as PDViewDestNULL, which marks coordinates that were not set.
bool CAcrobatAction::GetTargetPageEx(int* pageIndex, ASFixedRect* rect) {
  *pageIndex = -1;
  if (!IsValid()) return false;
  *rect = ASFixedRect{PDViewDestNULL, PDViewDestNULL, PDViewDestNULL, PDViewDestNULL};
  const ASAtom subtype = GetSubtype();
  ASAtom fitType = ASAtomNull;
  ASFixed zoom = 0;
  // Carries the outcome out of the DURING blocks, which must not be left by a return.
  bool found = false;
  if (IsSubtype(subtype, "GoTo")) {
    DURING
      const PDViewDestination dest = PDViewDestResolve(PDActionGetDest(m_action), m_document);
      if (PDViewDestIsValid(dest)) {
        ASInt32 page = -1;
        PDViewDestGetAttr(dest, &page, &fitType, rect, &zoom);
        *pageIndex = page;
        found = true;
      }
    HANDLER
      found = false;
    END_HANDLER
    return found;
  }
  // The script is only searched as text, not run. A script kept in a stream gives null here and so
  // no page.
  if (IsSubtype(subtype, "JavaScript")) {
    const CosObj dict = PDActionGetCosObj(m_action);
    if (CosObjGetType(dict) != CosDict) return false;
    const char* script = GetCosNameOrStringText(CosDictGet(dict, ASAtomFromString("JS")));
    return script != nullptr && GetJavaScriptPageNumber(script, pageIndex);
  }
  // The page lies in another file, so the destination is read without resolving it against
  // m_document.
  if (IsSubtype(subtype, "GoToR")) {
    DURING
      ASInt32 page = -1;
      PDViewDestGetAttr(PDActionGetDest(m_action), &page, &fitType, rect, &zoom);
      *pageIndex = page;
      found = true;
    HANDLER
      found = false;
    END_HANDLER
    return found;
  }
  // Other subtypes succeed with the page still at -1, so a caller that needs a page must test the
  // index too, as GetTargetURL does.
  return true;
}

bool CAcrobatAction::GetTargetPageLabel(CStringW& label) {
  label.Empty();
  int page = -1;
  ASFixedRect rect;
  if (!GetTargetPageEx(&page, &rect)) return false;
  CAcrobatDoc doc(EnsureDocument(), true);
  return doc.GetPageLabel(page, label);
}

// Needs m_document to be set already; it does not call EnsureDocument. Except for the page index,
// which starts at -1, the outputs are written only when a valid view is found, so callers should
// give them starting values.
bool CAcrobatAction::GetDestinationView(int* pageIndex, ASAtom* fitType, ASFixedRect* rect, ASFixed* zoom) {
  *pageIndex = -1;
  if (!IsValid() || m_document == nullptr) return false;
  const ASAtom subtype = GetSubtype();
  const bool local = IsSubtype(subtype, "GoTo");
  if (!local && !IsSubtype(subtype, "GoToR") && !IsSubtype(subtype, "GoToE")) return false;
  bool found = false;
  DURING
    PDViewDestination dest = PDActionGetDest(m_action);
    // Only a GoTo destination belongs to this document and can be resolved in it; those of GoToR
    // and GoToE point into another file.
    if (local) dest = PDViewDestResolve(dest, m_document);
    if (PDViewDestIsValid(dest)) {
      ASInt32 page = -1;
      PDViewDestGetAttr(dest, &page, fitType, rect, zoom);
      *pageIndex = page;
      found = true;
    }
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

// Gives 1 for a new window, 2 for the same window and 0 with false when the entry is missing or
// not a boolean. SetNewWindow takes the same codes.
bool CAcrobatAction::GetNewWindow(int* value) {
  *value = 0;
  if (!IsValid()) return false;
  const CosObj entry = GetDictValue("NewWindow");
  if (CosObjGetType(entry) != CosBoolean) return false;
  *value = CosBooleanValue(entry) ? 1 : 2;
  return true;
}

// "Next" may hold one action dictionary or an array of them; both end up in the array, in their
// stored order. Only direct followers are listed, not the followers of those.
bool CAcrobatAction::GetNextActions(PDAction action, CPDActionArray& next) {
  next.RemoveAll();
  if (!PDActionIsValid(action)) return false;
  bool found = false;
  DURING
    const CosObj dict = PDActionGetCosObj(action);
    const ASAtom key = ASAtomFromString("Next");
    if (CosObjGetType(dict) == CosDict && CosDictKnown(dict, key)) {
      const CosObj value = CosDictGet(dict, key);
      if (CosObjGetType(value) == CosDict) {
        next.Add(PDActionFromCosObj(value));
        found = true;
      } else if (CosObjGetType(value) == CosArray) {
        const ASTArraySize n = CosArrayLength(value);
        for (ASTArraySize i = 0; i < n; ++i) next.Add(PDActionFromCosObj(CosArrayGet(value, i)));
        // An empty array counts as having no following action.
        found = n > 0;
      }
    }
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

// The result of GetNextActions is not needed: without followers the array is empty and the loop
// does nothing.
bool AppendNextActions(PDAction action, CAcrobatAction& source) {
  CPDActionArray next;
  CAcrobatAction::GetNextActions(source.m_action, next);
  for (INT_PTR i = 0; i < next.GetSize(); ++i) AppendNextAction(action, next[i]);
  return true;
}

// Builds the link from the most stable target to the least: a named destination, then a page
// number. The page in a link counts from 1, so index 4 in "a.pdf" gives "a.pdf#page=5".
bool CAcrobatAction::GetTargetURL(const CStringW& documentFile, CStringW& url) {
  url.Empty();
  if (!IsValid()) return false;
  const ASAtom subtype = GetSubtype();
  CStringW name;
  int page = -1;
  if (IsSubtype(subtype, "GoTo")) {
    if (GetDestinationNameW(m_action, name)) {
      url.Format(u"%s#nameddest=%s", static_cast<LPCWSTR>(documentFile), static_cast<LPCWSTR>(name));
      return true;
    }
    // The index is tested as well because a successful call does not by itself promise a page.
    if (GetTargetPage(&page) && page >= 0) {
      url.Format(u"%s#page=%d", static_cast<LPCWSTR>(documentFile), page + 1);
      return true;
    }
    return false;
  }
  if (IsSubtype(subtype, "GoToR")) {
    CStringW file;
    if (!GetFileSpecTextW(file)) return false;
    ASAtom fitType = ASAtomNull;
    ASFixedRect rect;
    ASFixed zoom = 0;
    // For another file the link can do without a target: if there is neither a name nor a view,
    // the file alone is returned. A missing file text, however, ends in false above.
    if (GetDestinationNameW(m_action, name)) {
      url.Format(u"%s#nameddest=%s", static_cast<LPCWSTR>(file), static_cast<LPCWSTR>(name));
    } else if (GetDestinationView(&page, &fitType, &rect, &zoom)) {
      url.Format(u"%s#page=%d", static_cast<LPCWSTR>(file), page + 1);
    } else {
      url = file;
    }
    return true;
  }
  if (IsSubtype(subtype, "Launch")) return GetFileSpecTextW(url);
  if (IsSubtype(subtype, "URI")) return GetFullURI(url);
  return false;
}

void CAcrobatAction::ToXml(CString& xml) {
  xml.Empty();
  if (!IsValid()) return;
  CStringArray keys;
  // The destination and the following actions are not in this list. The view is written as a
  // separate element below, with its values as attributes.
  for (const char* key : {"S", "F", "NewWindow", "Win", "Mac", "Unix", "B", "URI", "IsMap", "Named", "JS"}) {
    keys.Add(key);
  }
  CString elements;
  WriteDictKeysAsXml(PDActionGetCosObj(m_action), keys, elements, true);
  int page = -1;
  ASAtom fitType = ASAtomNull;
  ASFixedRect rect{};
  ASFixed zoom = 0;
  // The page is written as the index counted from 0, unlike in the readable texts. An action
  // without a readable view gets no destination element, only its entries.
  if (GetDestinationView(&page, &fitType, &rect, &zoom)) {
    // The fit type comes from the file: escaped like every attribute value.
    const CString fit = XmlEscape(fitType == ASAtomNull ? "" : ASAtomGetString(fitType));
    xml.Format(
        "<action><destination page=\"%d\" fitType=\"%s\" zoom=\"%f\" left=\"%f\" right=\"%f\" top=\"%f\" "
        "bottom=\"%f\"></destination>%s</action>",
        page, static_cast<const char*>(fit), ASFixedToFloat(zoom), ASFixedToFloat(rect.left),
        ASFixedToFloat(rect.right), ASFixedToFloat(rect.top), ASFixedToFloat(rect.bottom),
        static_cast<const char*>(elements));
  } else {
    xml.Format("<action>%s</action>", static_cast<const char*>(elements));
  }
}

// Takes the number after the first "=" that follows the first "this.pageNum": "this.pageNum = 4;"
// gives 4. JavaScript counts pages from 0 as the index does, so nothing is subtracted. On failure
// the output is left alone.
bool GetJavaScriptPageNumber(const char* script, int* pageIndex) {
  if (script == nullptr) return false;
  const char* property = strstr(script, "this.pageNum");
  if (property == nullptr) return false;
  const char* equals = strchr(property + strlen("this.pageNum"), '=');
  if (equals == nullptr || equals[1] == '\0') return false;
  int number = 0;
  // Blanks before the number are skipped by the format; a variable or other expression there is no
  // number and gives false.
  if (sscanf(equals + 1, "%d", &number) != 1) return false;
  *pageIndex = number;
  return true;
}

// The pointer is borrowed from the host and must not be freed. The length of a string is not
// returned, so a caller sees the text only up to its first zero byte.
const char* GetCosNameOrStringText(CosObj obj) {
  switch (CosObjGetType(obj)) {
    case CosName: return ASAtomGetString(CosNameValue(obj));
    case CosString: return CosStringValue(obj, nullptr);
    default: return nullptr;
  }
}

// Three values mean that the viewer keeps its zoom: zero and the lowest and highest 32-bit
// numbers. An ordinary factor such as 1.0, stored as 0x00010000, is not among them.
bool IsInheritedZoom(ASFixed zoom) {
  return zoom == 0 || zoom == static_cast<ASFixed>(0x80000000u) || zoom == 0x7FFFFFFF;
}
