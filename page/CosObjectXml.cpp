#include "page/CosObjectXml.h"

#include <memory>
#include <set>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/CosWalkGuard.h"
#include "foundation/Escaping.h"
#include "foundation/HostErrorText.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The indirect objects written in the current run, with the run's budget and depth.
std::unique_ptr<CCosWalkGuard>& CurrentRun() {
  static std::unique_ptr<CCosWalkGuard> run;
  return run;
}

CCosWalkGuard& Run() {
  if (!CurrentRun()) CurrentRun().reset(new CCosWalkGuard);
  return *CurrentRun();
}

void StartRun() { CurrentRun().reset(new CCosWalkGuard); }

// Streams whose element is being written: met again inside themselves they are written as a reference.
std::set<CosID>& StreamsInProgress() {
  static std::set<CosID> streams;
  return streams;
}

class StreamInProgress {
 public:
  explicit StreamInProgress(CosID id) : m_id(id), m_entered(StreamsInProgress().insert(id).second) {}
  ~StreamInProgress() {
    if (m_entered) StreamsInProgress().erase(m_id);
  }
  StreamInProgress(const StreamInProgress&) = delete;
  StreamInProgress& operator=(const StreamInProgress&) = delete;
  bool Entered() const { return m_entered; }

 private:
  CosID m_id;
  bool m_entered;
};

struct ChildContext {
  CString* children;
  bool expand;
};

ASBool WriteDictEntryXmlProc(CosObj key, CosObj value, void* clientData) {
  auto* context = static_cast<ChildContext*>(clientData);
  CString element;
  if (WriteCosObjectXml(&value, element, context->expand, ASAtomGetString(CosNameValue(key)))) {
    *context->children += element;
  }
  return true;
}

// The page extras of a page dictionary.
CString PageExtras(CosObj dict, int pageIndex) {
  CString extras;
  PDDoc doc = PDDocFromCosDoc(CosObjGetDoc(dict));
  PDPage page = PDDocAcquirePage(doc, pageIndex);
  ASFixedRect crop{};
  PDPageGetBox(page, ASAtomFromString("CropBox"), &crop);
  extras.Format("<rotation key=\"Rotation\" angle=\"%d\" />", PDPageGetRotate(page));
  CString box;
  box.Format("<cropbox key=\"CropBox\" left=\"%f\" right=\"%f\" top=\"%f\" bottom=\"%f\"/>",
             ASFixedToFloat(crop.left), ASFixedToFloat(crop.right), ASFixedToFloat(crop.top),
             ASFixedToFloat(crop.bottom));
  PDPageRelease(page);
  return extras + box;
}

bool IsPageDict(CosObj dict) {
  const CosObj type = CosDictGet(dict, ASAtomFromString("Type"));
  return CosObjGetType(type) == CosName && CosNameValue(type) == ASAtomFromString("Page");
}

}  // namespace

bool WriteCosObjectXml(const CosObj* object, CString& text, bool expand, const char* key) {
  CString indirect = "false";
  CosID id = 0;
  bool again = false;
  DURING
    text.Empty();
    CCosWalkGuard& run = Run();
    const CCosWalkGuard::Level level(run);
    if (CosObjIsIndirect(*object)) {
      indirect = "true";
      id = CosObjGetID(*object);
      again = !run.Enter(*object);
      if (again) expand = false;
    }
    CString type = "null", value, children;
    switch (CosObjGetType(*object)) {
      case CosInteger:
        type = "int";
        value.Format("%d", CosIntegerValue(*object));
        break;
      case CosFixed:
        type = "fixed";
        value.Format("%f", ASFixedToFloat(CosFixedValue(*object)));
        break;
      case CosBoolean:
        type = "bool";
        value = CosBooleanValue(*object) ? "true" : "false";
        break;
      case CosName:
        type = "name";
        value = XmlEscape(ASAtomGetString(CosNameValue(*object)));
        break;
      case CosString: {
        type = "text-base64";
        CByteArray bytes;
        GetCosStringBytes(*object, bytes);
        Base64EncodeBytes(bytes, value);
        break;
      }
      case CosDict:
        type = "dict";
        if (IsPageDict(*object)) {
          const ASInt32 pageIndex = PDPageNumFromCosObj(*object);
          value.Format("%d", pageIndex);
          children = PageExtras(*object, pageIndex);
        } else if (!CosObjIsIndirect(*object) || expand) {
          ChildContext context{&children, expand};
          CosObjEnum(*object, WriteDictEntryXmlProc, &context);
        }
        break;
      case CosArray:
        type = "array";
        if (!CosObjIsIndirect(*object) || expand) {
          const ASTArraySize n = CosArrayLength(*object);
          for (ASTArraySize i = 0; i < n; ++i) {
            const CosObj item = CosArrayGet(*object, i);
            CString element;
            if (WriteCosObjectXml(&item, element, expand, nullptr)) children += element;
          }
        }
        break;
      case CosStream: {
        type = "stream";
        // A stream written before in this run is a reference, so that one shared at every level of a
        // form's resources is written once.
        const StreamInProgress writing(id);
        if (!writing.Entered() || again) break;
        const CosObj dict = CosStreamDict(*object);
        CString dictElement, data;
        WriteCosObjectXml(&dict, dictElement, true, "streamdict");
        CByteArray bytes;
        GetCosStreamBytes(*object, bytes);
        Base64EncodeBytes(bytes, data);
        children.Format("\r\n<data>%s</data>\r\n%s", static_cast<const char*>(data),
                        static_cast<const char*>(dictElement));
        break;
      }
      default:
        break;
    }
    if (key == nullptr) {
      text.Format("<element type=\"%s\" indirect=\"%s\" id=\"%u\" value=\"%s\">%s</element>\r\n",
                  static_cast<const char*>(type), static_cast<const char*>(indirect), static_cast<unsigned>(id),
                  static_cast<const char*>(value), static_cast<const char*>(children));
    } else {
      text.Format("<element type=\"%s\" indirect=\"%s\" id=\"%u\" value=\"%s\" key=\"%s\">%s</element>\r\n",
                  static_cast<const char*>(type), static_cast<const char*>(indirect), static_cast<unsigned>(id),
                  static_cast<const char*>(value), static_cast<const char*>(XmlEscape(key)),
                  static_cast<const char*>(children));
    }
  HANDLER
    // A run past its budget or depth fails whole, with one note from its outermost element.
    if (IsWalkOverBudget(ERRORCODE) && Run().Depth() > 0) RERAISE();
    text.Empty();
    ShowHostError();
  END_HANDLER
  return !text.IsEmpty();
}

bool WriteCosObjectAsXml(const CosObj* object, CString& text, bool expand, const char* key) {
  StartRun();
  const bool written = WriteCosObjectXml(object, text, expand, key);
  StartRun();
  return written;
}

bool WriteDictEntryAsXml(CosObj dict, const char* key, CString& text, bool expand) {
  text.Empty();
  if (key == nullptr || CosObjGetType(dict) != CosDict) return false;
  const CosObj value = CosDictGet(dict, ASAtomFromString(key));
  if (CosObjGetType(value) == CosNull) return false;
  return WriteCosObjectXml(&value, text, expand, key);
}

bool AppendDictEntryXml(CosObj dict, const char* key, CString& text, bool expand) {
  CString element;
  if (!WriteDictEntryAsXml(dict, key, element, expand)) return false;
  text += element;
  return true;
}

bool WriteDictKeysAsXml(CosObj dict, const CStringArray& keys, CString& text, bool expand) {
  StartRun();
  const int before = text.GetLength();
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    AppendDictEntryXml(dict, keys[i], text, expand);
    if (Run().WentOverBudget()) {
      // Entries past the run's budget are none of them written: a part would read as the whole.
      text = text.Left(before);
      break;
    }
  }
  StartRun();
  return true;
}

namespace {

struct MergeContext {
  CosObj target;
  CCosWalkGuard* guard;
};

bool MergeEntry(CosObj dict, ASAtom key, CosObj value, CCosWalkGuard& guard);

// Merges each dictionary of the source once: one that holds itself, or that is shared at every level,
// ends; the guard raises past its budget or depth.
void MergeDicts(CosObj target, CosObj source, CCosWalkGuard& guard) {
  if (CosObjGetType(target) != CosDict || CosObjGetType(source) != CosDict || !guard.Enter(source)) return;
  const CCosWalkGuard::Level level(guard);
  MergeContext context{target, &guard};
  CosObjEnum(source,
             [](CosObj key, CosObj value, void* clientData) -> ASBool {
               auto* merge = static_cast<MergeContext*>(clientData);
               MergeEntry(merge->target, CosNameValue(key), value, *merge->guard);
               return true;
             },
             &context);
}

bool MergeEntry(CosObj dict, ASAtom key, CosObj value, CCosWalkGuard& guard) {
  if (!CosDictKnown(dict, key)) {
    CosDictPut(dict, key, value);
    return true;
  }
  const CosType type = CosObjGetType(value);
  if (type != CosDict && type != CosArray) return true;
  const CosObj existing = CosDictGet(dict, key);
  if (CosObjGetType(existing) != type) return false;
  if (type == CosArray) {
    const ASTArraySize n = CosArrayLength(value);
    for (ASTArraySize i = 0; i < n; ++i) CosArrayPut(existing, CosArrayLength(existing), CosArrayGet(value, i));
  } else {
    MergeDicts(existing, value, guard);
  }
  return true;
}

}  // namespace

bool MergeCosEntry(CosObj dict, ASAtom key, CosObj value) {
  CCosWalkGuard guard;
  return MergeEntry(dict, key, value, guard);
}

void MergeCosDict(CosObj target, CosObj source) {
  CCosWalkGuard guard;
  MergeDicts(target, source, guard);
}
