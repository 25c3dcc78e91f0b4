#include "page/CosObjectXml.h"

#include <set>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/Escaping.h"
#include "foundation/HostErrorText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Object numbers of the indirect objects written in the current run.
std::set<CosID>& WrittenObjects() {
  static std::set<CosID> written;
  return written;
}

CString Base64Of(const std::vector<char>& bytes) {
  const int count = static_cast<int>(bytes.size());
  int length = Base64EncodedSize(count, BASE64_NO_LINE_BREAKS);
  std::vector<char> out(static_cast<size_t>(length) + 1, 0);
  Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()), count, out.data(), &length, BASE64_NO_LINE_BREAKS);
  return CString(out.data(), length);
}

std::vector<char> StreamData(CosObj stream) {
  std::vector<char> data;
  ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
  char block[1024];
  for (;;) {
    const ASTArraySize got = ASStmRead(block, 1, sizeof block, stm);
    if (got <= 0) break;
    data.insert(data.end(), block, block + got);
    if (got < static_cast<ASTArraySize>(sizeof block)) break;
  }
  ASStmClose(stm);
  return data;
}

struct ChildContext {
  CString* children;
  bool expand;
};

ASBool AppendEntryProc(CosObj key, CosObj value, void* clientData) {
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
  if (CosObjIsIndirect(*object)) {
    indirect = "true";
    id = CosObjGetID(*object);
    if (!WrittenObjects().insert(id).second) expand = false;
  }
  DURING
    text.Empty();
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
        ASTArraySize n = 0;
        const char* bytes = CosStringValue(*object, &n);
        value = Base64Of(std::vector<char>(bytes, bytes + n));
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
          CosObjEnum(*object, AppendEntryProc, &context);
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
        const CosObj dict = CosStreamDict(*object);
        CString dictElement;
        WriteCosObjectXml(&dict, dictElement, true, "streamdict");
        children.Format("\r\n<data>%s</data>\r\n%s", static_cast<const char*>(Base64Of(StreamData(*object))),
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
    ShowHostError();
  END_HANDLER
  return !text.IsEmpty();
}

bool WriteCosObjectAsXml(const CosObj* object, CString& text, bool expand, const char* key) {
  WrittenObjects().clear();
  const bool written = WriteCosObjectXml(object, text, expand, key);
  WrittenObjects().clear();
  return written;
}

bool WriteDictEntryAsXml(CosObj dict, const char* key, CString& text, bool expand) {
  text.Empty();
  if (key == nullptr || CosObjGetType(dict) != CosDict) return false;
  const CosObj value = CosDictGet(dict, ASAtomFromString(key));
  if (CosObjGetType(value) == CosNull) return false;
  return WriteCosObjectXml(&value, text, expand, key);
}

bool WriteDictKeysAsXml(CosObj dict, const CStringArray& keys, CString& text, bool expand) {
  WrittenObjects().clear();
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString element;
    if (WriteDictEntryAsXml(dict, keys[i], element, expand)) text += element;
  }
  WrittenObjects().clear();
  return true;
}
