#include "page/CosObjectXmlReader.h"

#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Base64.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostCalls.h"

namespace {

long ParseWith(long (*parse)(const char*, char**, int), const char* text, char** end) { return parse(text, end, 10); }
double ParseWith(double (*parse)(const char*, char**), const char* text, char** end) { return parse(text, end); }

CString Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? CString(value) : CString();
}

CosObj ReadStream(CosDoc doc, const TiXmlElement* element, CCosXmlIdMap* ids) {
  const TiXmlElement* data = element->FirstChildElement("data");
  const TiXmlElement* dictElement = element->FirstChildElement("element");
  if (data == nullptr || dictElement == nullptr) return CosNewNull();
  CByteArray bytes;
  Base64ToByteArray(data->GetText() ? data->GetText() : "", bytes);
  const CosObj dict = ReadCosObjectFromXml(doc, dictElement, ids);
  if (CosObjGetType(dict) != CosDict) return CosNewNull();
  CosDictRemove(dict, ASAtomFromString("Length"));
  ASStm stm = ASMemStmRdOpen(reinterpret_cast<const char*>(bytes.GetData()), static_cast<ASUns32>(bytes.GetSize()));
  const CosObj stream = CosNewStream(doc, true, stm, 0, true, dict, CosNewNull(), static_cast<CosByteMax>(bytes.GetSize()));
  ASStmClose(stm);
  return stream;
}

// A number only when the whole value reads as one: "12x" is no integer.
template <class Number, class Parse>
bool WholeNumber(const CString& value, Parse parse, Number& number) {
  if (value.IsEmpty()) return false;
  char* end = nullptr;
  errno = 0;
  number = ParseWith(parse, value.GetString(), &end);
  return errno == 0 && end != nullptr && *end == '\0';
}

// Nesting deeper than this is read as null: the XML may come from a file.
const int kMaxDepth = 256;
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

CosObj ResolveIndirectReference(const CCosXmlIdMap& ids, const TiXmlElement* element) {
  if (element == nullptr || Attribute(element, "indirect") != "true") return CosNewNull();
  const char* id = element->Attribute("id");
  if (id == nullptr) return CosNewNull();
  auto found = ids.find(id);
  return found != ids.end() ? found->second : CosNewNull();
}

CosObj ReadCosObjectFromXml(CosDoc doc, const TiXmlElement* element, CCosXmlIdMap* ids) {
  const DepthGuard depth;
  if (element == nullptr || depth.TooDeep()) return CosNewNull();
  const CString type = Attribute(element, "type");
  const bool indirect = Attribute(element, "indirect") == "true";
  const CString id = Attribute(element, "id");
  if (ids) {
    const CosObj known = ResolveIndirectReference(*ids, element);
    if (CosObjGetType(known) != CosNull) return known;
  }
  const CString value = Attribute(element, "value");
  if (type == "text") return MakeCosString(doc, value, true);
  if (type == "text-base64") {
    CByteArray bytes;
    Base64ToByteArray(value, bytes);
    return CosNewString(doc, false, reinterpret_cast<const char*>(bytes.GetData()),
                        static_cast<ASTArraySize>(bytes.GetSize()));
  }
  if (type == "name") return CosNewName(doc, false, ASAtomFromString(value));
  if (type == "int") {
    long number = 0;
    return WholeNumber(value, std::strtol, number) && number >= INT32_MIN && number <= INT32_MAX
               ? CosNewInteger(doc, false, static_cast<ASInt32>(number))
               : CosNewNull();
  }
  if (type == "fixed") {
    double number = 0;
    return WholeNumber(value, std::strtod, number) && std::isfinite(number)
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
