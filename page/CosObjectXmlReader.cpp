#include "page/CosObjectXmlReader.h"

#include <tinyxml.h>

#include <cstring>
#include <vector>

#include "foundation/Base64.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostCalls.h"

namespace {

CString Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? CString(value) : CString();
}

std::vector<char> DecodeBase64(const CString& text) {
  std::vector<char> bytes(static_cast<size_t>(Base64DecodedSize(text.GetLength())) + 4, 0);
  int length = static_cast<int>(bytes.size());
  if (!Base64Decode(text, text.GetLength(), reinterpret_cast<BYTE*>(bytes.data()), &length) || length < 0)
    length = 0;
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

CosObj ReadStream(CosDoc doc, const TiXmlElement* element, CCosXmlIdMap* ids) {
  const TiXmlElement* data = element->FirstChildElement("data");
  const TiXmlElement* dictElement = element->FirstChildElement("element");
  if (data == nullptr || dictElement == nullptr) return CosNewNull();
  const std::vector<char> bytes = DecodeBase64(data->GetText() ? data->GetText() : "");
  const CosObj dict = ReadCosObjectFromXml(doc, dictElement, ids);
  if (CosObjGetType(dict) != CosDict) return CosNewNull();
  CosDictRemove(dict, ASAtomFromString("Length"));
  ASStm stm = ASMemStmRdOpen(bytes.data(), static_cast<ASUns32>(bytes.size()));
  const CosObj stream = CosNewStream(doc, true, stm, 0, true, dict, CosNewNull(), static_cast<CosByteMax>(bytes.size()));
  ASStmClose(stm);
  return stream;
}

// Nesting deeper than this is read as null: the XML may come from a file.
const int kMaxDepth = 200;
thread_local int g_depth = 0;

class DepthGuard {
 public:
  DepthGuard() { ++g_depth; }
  ~DepthGuard() { --g_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool TooDeep() const { return g_depth > kMaxDepth; }
};

}  // namespace

CosObj ReadCosObjectFromXml(CosDoc doc, const TiXmlElement* element, CCosXmlIdMap* ids) {
  const DepthGuard depth;
  if (element == nullptr || depth.TooDeep()) return CosNewNull();
  const CString type = Attribute(element, "type");
  const bool indirect = Attribute(element, "indirect") == "true";
  const CString id = Attribute(element, "id");
  if (indirect && ids) {
    auto found = ids->find(id);
    if (found != ids->end() && CosObjGetType(found->second) != CosNull) return found->second;
  }
  const CString value = Attribute(element, "value");
  if (type == "text") return MakeCosString(doc, value, true);
  if (type == "text-base64") {
    const std::vector<char> bytes = DecodeBase64(value);
    return CosNewString(doc, false, bytes.data(), static_cast<ASTArraySize>(bytes.size()));
  }
  if (type == "name") return CosNewName(doc, false, ASAtomFromString(value));
  if (type == "int") {
    int number = 0;
    return element->QueryIntAttribute("value", &number) == TIXML_SUCCESS ? CosNewInteger(doc, false, number)
                                                                          : CosNewNull();
  }
  if (type == "fixed") {
    double number = 0;
    return element->QueryDoubleAttribute("value", &number) == TIXML_SUCCESS
               ? CosNewFixed(doc, false, FloatToASFixed(number))
               : CosNewNull();
  }
  if (type == "bool") return CosNewBoolean(doc, false, value == "true");
  if (type == "stream") {
    const CosObj stream = ReadStream(doc, element, ids);
    if (indirect && ids && CosObjGetType(stream) != CosNull) (*ids)[id] = stream;
    return stream;
  }
  if (type == "array") {
    const CosObj array = CosNewArray(doc, indirect, 1);
    if (indirect && ids) (*ids)[id] = array;
    ASTArraySize index = 0;
    for (const TiXmlElement* child = element->FirstChildElement("element"); child;
         child = child->NextSiblingElement("element"))
      CosArrayPut(array, index++, ReadCosObjectFromXml(doc, child, ids));
    return array;
  }
  if (type == "dict") {
    CosObj dict = CosNewDict(doc, indirect, 4);
    if (indirect && ids) (*ids)[id] = dict;
    for (const TiXmlElement* child = element->FirstChildElement("element"); child;
         child = child->NextSiblingElement("element"))
      ReadXmlDictEntry(&dict, child, ids);
    return dict;
  }
  return CosNewNull();
}

bool ReadXmlDictEntry(CosObj* dict, const TiXmlElement* element, CCosXmlIdMap* ids) {
  if (dict == nullptr || element == nullptr || CosObjGetType(*dict) != CosDict) return false;
  const CString key = Attribute(element, "key");
  if (key.IsEmpty()) return false;
  const CosObj value = ReadCosObjectFromXml(CosObjGetDoc(*dict), element, ids);
  if (CosObjGetType(value) == CosNull) return false;
  CosDictPut(*dict, ASAtomFromString(key), value);
  return true;
}
