// CAcrobatAction: life cycle, creation by kind, dictionary entries, following actions, copies,
// destination names and view destinations.
#include "document/AcrobatAction.h"

#include <cstring>

#include "foundation/HostText.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const char* const kKindSubtypes[] = {nullptr, "GoTo", "GoToR", "Launch", "Thread", "Sound", "Movie",
                                     "URI",   "Hide", "ImportData", "JavaScript", "Named", "GoToE"};

// A page acquired for the length of one call.
class AcquiredPage {
 public:
  AcquiredPage(PDDoc doc, int index) : m_page(PDDocAcquirePage(doc, index)) {}
  ~AcquiredPage() { PDPageRelease(m_page); }
  AcquiredPage(const AcquiredPage&) = delete;
  AcquiredPage& operator=(const AcquiredPage&) = delete;
  PDPage Get() const { return m_page; }

 private:
  PDPage m_page;
};

// A number of a destination array: undefined values stay null in the file.
CosObj FixedOrNull(CosDoc doc, ASFixed value) {
  return value == PDViewDestNULL ? CosNewNull() : CosNewFixed(doc, false, value);
}

}  // namespace

CAcrobatAction::CAcrobatAction() : m_action{0, 0}, m_document(nullptr) {}

CAcrobatAction::CAcrobatAction(PDAction action, PDDoc document) : m_action(action), m_document(document) {}

CAcrobatAction::~CAcrobatAction() {}

void CAcrobatAction::Destroy() {
  if (m_document == nullptr || !PDActionIsValid(m_action)) return;
  PDActionDestroy(m_action);
  m_document = nullptr;
}

bool CAcrobatAction::Create(PDDoc doc, int kind) {
  m_document = doc;
  m_action = NewActionOfKind(doc, kind);
  return PDActionIsValid(m_action) != 0;
}

bool CAcrobatAction::SetKey(const char* key, CosObj value) {
  if (key == nullptr) return false;
  const CosObj dict = PDActionGetCosObj(m_action);
  if (CosObjGetType(dict) != CosDict) return false;
  CosDictPut(dict, ASAtomFromString(key), value);
  return true;
}

CosObj CAcrobatAction::GetDictValue(const char* key) {
  const CosObj dict = PDActionGetCosObj(m_action);
  if (key == nullptr || CosObjGetType(dict) != CosDict) return CosNewNull();
  return CosDictGet(dict, ASAtomFromString(key));
}

bool CAcrobatAction::GetFileSpecTextW(CStringW& text) {
  text.Empty();
  CosObj fileSpec = GetDictValue("F");
  if (CosObjGetType(fileSpec) == CosDict) {
    CosObj chosen = CosNewNull();
    for (const char* key : {"F", "DOS", "Mac", "Unix", "UF"}) {
      chosen = CosDictGet(fileSpec, ASAtomFromString(key));
      if (CosObjGetType(chosen) != CosNull) break;
    }
    fileSpec = chosen;
  }
  CASText value;
  if (!value.SetFromCosString(fileSpec)) return false;
  text = value.GetUnicode();
  return true;
}

bool CAcrobatAction::GetFileSpecText(CString& text) {
  text.Empty();
  CStringW wide;
  if (!GetFileSpecTextW(wide)) return false;
  const CASText value(wide);
  text = value.GetEncoded();
  return true;
}

bool CAcrobatAction::GetFullURI(CStringW& uri) {
  uri.Empty();
  const CosObj entry = GetDictValue("URI");
  if (CosObjGetType(entry) != CosString) return false;
  ASTArraySize n = 0;
  const char* bytes = CosStringValue(entry, &n);
  uri = CStringW(CString(bytes, static_cast<int>(strnlen(bytes, static_cast<size_t>(n)))));
  const CosObj catalog = CosDocGetRoot(CosObjGetDoc(entry));
  if (CosObjGetType(catalog) != CosDict) return true;
  const CosObj uriDict = CosDictGet(catalog, ASAtomFromString("URI"));
  if (CosObjGetType(uriDict) != CosDict) return true;
  const CosObj base = CosDictGet(uriDict, ASAtomFromString("Base"));
  CStringW baseText;
  if (GetCosObjectTextW(base, baseText, true)) uri = baseText + uri;
  return true;
}

bool CAcrobatAction::GetDestinationNameW(PDAction action, CStringW& name) {
  bool found = false;
  DURING
    const CosObj obj = PDActionGetCosObj(action);
    if (CosObjGetType(obj) == CosString) {
      found = GetCosObjectTextW(obj, name, true);
    } else if (CosObjGetType(obj) == CosDict) {
      const CosObj dest = CosDictGet(obj, ASAtomFromString("D"));
      if (CosObjGetType(dest) == CosName) {
        name = CStringW(ASAtomGetString(CosNameValue(dest)));
        found = true;
      } else if (CosObjGetType(dest) == CosString) {
        found = GetCosObjectTextW(dest, name, true);
      }
    }
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

bool CAcrobatAction::GetDestinationName(PDAction action, CString& name) {
  bool found = false;
  DURING
    const CosObj obj = PDActionGetCosObj(action);
    if (CosObjGetType(obj) == CosString) {
      found = GetCosStringText(obj, name, true, true);
    } else if (CosObjGetType(obj) == CosDict) {
      const CosObj dest = CosDictGet(obj, ASAtomFromString("D"));
      if (CosObjGetType(dest) == CosName) {
        name = ASAtomGetString(CosNameValue(dest));
        found = true;
      } else if (CosObjGetType(dest) == CosString) {
        found = GetCosStringText(dest, name, true, true);
      }
    }
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

ASAtom GetActionSubtypeAtom(int kind) {
  const bool named = kind >= 2 && kind <= 12;
  return ASAtomFromString(named ? kKindSubtypes[kind] : "GoTo");
}

PDAction NewActionOfKind(PDDoc doc, int kind) { return PDActionNew(doc, GetActionSubtypeAtom(kind)); }

bool AppendNextAction(PDAction action, PDAction next) {
  if (!PDActionIsValid(action)) return false;
  bool appended = false;
  DURING
    const CosObj dict = PDActionGetCosObj(action);
    const CosObj nextObj = PDActionGetCosObj(next);
    const ASAtom key = ASAtomFromString("Next");
    if (CosObjGetType(dict) == CosDict) {
      const CosObj existing = CosDictGet(dict, key);
      switch (CosObjGetType(existing)) {
        case CosNull: {
          const CosObj array = CosNewArray(CosObjGetDoc(dict), true, 2);
          CosArrayInsert(array, 0, nextObj);
          CosDictPut(dict, key, array);
          appended = true;
          break;
        }
        case CosDict: {
          const CosObj array = CosNewArray(CosObjGetDoc(dict), true, 2);
          CosArrayInsert(array, 0, existing);
          CosArrayInsert(array, 1, nextObj);
          CosDictPut(dict, key, array);
          appended = true;
          break;
        }
        case CosArray:
          CosArrayInsert(existing, CosArrayLength(existing), nextObj);
          appended = true;
          break;
        default:
          break;
      }
    }
  HANDLER
    appended = false;
  END_HANDLER
  return appended;
}

PDAction CopyAction(PDAction action, bool copyIndirect) {
  if (!PDActionIsValid(action)) return action;
  const CosObj obj = PDActionGetCosObj(action);
  return PDActionFromCosObj(CosObjCopy(obj, CosObjGetDoc(obj), copyIndirect));
}

bool GetRemotePageNumber(PDAction action, int* page) {
  *page = -1;
  bool found = false;
  DURING
    const CosObj obj = PDActionGetCosObj(action);
    if (CosObjGetType(obj) == CosDict) {
      const CosObj dest = CosDictGet(obj, ASAtomFromString("D"));
      if (CosObjGetType(dest) == CosArray && CosArrayLength(dest) >= 1) {
        const CosObj first = CosArrayGet(dest, 0);
        if (CosObjGetType(first) == CosInteger) {
          *page = CosIntegerValue(first);
          found = true;
        }
      }
    }
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

PDViewDestination CreateViewDestination(PDDoc doc, int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom) {
  const ASFixedRect undefined{PDViewDestNULL, PDViewDestNULL, PDViewDestNULL, PDViewDestNULL};
  const ASFixedRect& r = rect ? *rect : undefined;
  const AcquiredPage acquired(doc, page);
  const PDViewDestination dest = PDViewDestCreate(doc, acquired.Get(), fitType, rect, zoom);
  const CosObj array = PDViewDestGetCosObj(dest);
  const CosDoc cosDoc = PDDocGetCosDoc(doc);
  const ASTArraySize n = CosArrayLength(array);
  const char* fit = ASAtomGetString(fitType);
  if ((!strcmp(fit, "FitV") || !strcmp(fit, "FitBV")) && n > 2) {
    CosArrayPut(array, 2, FixedOrNull(cosDoc, r.left));
  } else if ((!strcmp(fit, "FitH") || !strcmp(fit, "FitBH")) && n > 2) {
    CosArrayPut(array, 2, FixedOrNull(cosDoc, r.top));
  } else if (!strcmp(fit, "XYZ") && n == 5) {
    CosArrayPut(array, 2, FixedOrNull(cosDoc, r.left));
    CosArrayPut(array, 3, FixedOrNull(cosDoc, r.top));
    CosArrayPut(array, 4, FixedOrNull(cosDoc, zoom));
  }
  return dest;
}

bool FormatWideTextBytes(const WCHAR* text, CString& out) {
  out.Empty();
  for (const WCHAR* unit = text; unit && *unit; ++unit) {
    const unsigned value = static_cast<unsigned>(*unit);
    if ((value >> 8) == 0) {
      out += static_cast<char>(value);
    } else {
      CString bytes;
      bytes.Format("<%X %X>", value & 0xFF, value >> 8);
      out += bytes;
    }
  }
  return true;
}
