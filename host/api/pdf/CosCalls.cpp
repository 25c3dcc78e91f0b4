// The Cos table's functions over the per-document object table.
#include "host/api/HostImpl.h"

#include <cstring>
#include <set>
#include <utility>

#include <qpdf/QPDF.hh>

#include "host/api/core/Atoms.h"
#include "host/api/core/HostStream.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"
#include "host/engine/pdf/CosObjects.h"
#include "host/engine/pdf/ObjectViews.h"
#include "host/engine/pdf/Outlines.h"
#include "host/engine/pdf/StreamFilters.h"

namespace {

CosObj Make(CosDoc dP, ASBool indirect, QPDFObjectHandle value) {
  CosDoc doc = host::CheckCosDoc(dP);
  if (indirect) value = doc->qpdf->makeIndirectObject(value);
  return host::CosFromQpdf(doc, value);
}

// The object of a handle for reading only (its view, if any).
QPDFObjectHandle TypedReadable(CosObj obj, bool (QPDFObjectHandle::*test)()) {
  QPDFObjectHandle h = host::CosToReadable(obj);
  if (!(h.*test)()) throw host::Error(cosErrBadType);
  return h;
}

QPDFObjectHandle Typed(CosObj obj, bool (QPDFObjectHandle::*test)()) {
  QPDFObjectHandle h = host::CosToQpdf(obj);
  if (!(h.*test)()) throw host::Error(cosErrBadType);
  return h;
}

std::string KeyOf(ASAtom key) {
  const std::string& text = host::AtomText(key);
  if (key == ASAtomNull || text.empty()) throw host::Error(cosErrBadArgument);
  return "/" + text;
}

// A value to store into a container of `doc`: objects of another document are refused.
QPDFObjectHandle ValueFor(CosDoc doc, CosObj value) {
  if (host::IsNullHandle(value)) return QPDFObjectHandle::newNull();
  if (host::CosDocOf(value) != doc) throw host::Error(cosErrDocMismatch);
  return host::CosToQpdf(value);
}

// Forgets what was read from an edited object and marks its document as changed.
void Changed(CosDoc doc, QPDFObjectHandle edited) {
  if (!doc->pdDoc) return;
  doc->pdDoc->rects.erase(edited.getObjectPtr());
  host::pdf::MarkObjectEdited(doc->pdDoc->document, edited);
}

// The same for a change of one dictionary key. Only a key the outline tree is read from makes it read
// again: bookmarks are built item by item with their actions and styles set through these calls, and
// reading the whole tree again after each would make copying an outline quadratic.
void KeyChanged(CosDoc doc, QPDFObjectHandle edited, const std::string& key) {
  if (!doc->pdDoc) return;
  host::pdf::MarkObjectEdited(doc->pdDoc->document, edited);
  if (host::pdf::IsOutlineTreeKey(key)) host::pdf::OutlineLinksChanged(doc->pdDoc->document);
}

}  // namespace

namespace host {
namespace api {

CosType CosObjGetType(CosObj obj) {
  QPDFObjectHandle h = host::CosToReadable(obj);
  switch (h.getTypeCode()) {
    case ::ot_integer: return CosInteger;
    case ::ot_real: return CosFixed;
    case ::ot_boolean: return CosBoolean;
    case ::ot_name: return CosName;
    case ::ot_string: return CosString;
    case ::ot_dictionary: return CosDict;
    case ::ot_array: return CosArray;
    case ::ot_stream: return CosStream;
    default: return CosNull;
  }
}

ASBool CosObjIsIndirect(CosObj obj) { return host::CosToQpdf(obj).isIndirect() ? 1 : 0; }

CosID CosObjGetID(CosObj obj) {
  QPDFObjectHandle h = host::CosToQpdf(obj);
  return h.isIndirect() ? h.getObjectID() : 0;
}

CosGeneration CosObjGetGeneration(CosObj obj) {
  QPDFObjectHandle h = host::CosToQpdf(obj);
  return h.isIndirect() ? h.getGeneration() : 0;
}

CosDoc CosObjGetDoc(CosObj obj) { return host::CosDocOf(obj); }

ASBool CosObjEqual(CosObj obj1, CosObj obj2) {
  if (obj1.a == obj2.a && obj1.b == obj2.b) return 1;
  if (host::IsNullHandle(obj1) || host::IsNullHandle(obj2)) return 0;
  QPDFObjectHandle a = host::CosToQpdf(obj1);
  QPDFObjectHandle b = host::CosToQpdf(obj2);
  if (a.isIndirect() && b.isIndirect()) return obj1.a == obj2.a && a.getObjGen() == b.getObjGen() ? 1 : 0;
  return a.isSameObjectAs(b) ? 1 : 0;
}

CosObj CosNewNull() { return host::NullCosObj(); }

CosObj CosNewInteger(CosDoc dP, ASBool indirect, ASInt32 value) {
  return Make(dP, indirect, QPDFObjectHandle::newInteger(value));
}

CosObj CosNewFixed(CosDoc dP, ASBool indirect, ASFixed value) {
  return Make(dP, indirect, QPDFObjectHandle::newReal(host::FixedToDouble(value), 5, true));
}

CosObj CosNewFloat(CosDoc dP, ASBool indirect, float value) {
  return Make(dP, indirect, QPDFObjectHandle::newReal(static_cast<double>(value), 6, true));
}

CosObj CosNewBoolean(CosDoc dP, ASBool indirect, ASBool value) {
  return Make(dP, indirect, QPDFObjectHandle::newBool(value != 0));
}

CosObj CosNewName(CosDoc dP, ASBool indirect, ASAtom name) {
  return Make(dP, indirect, QPDFObjectHandle::newName(KeyOf(name)));
}

CosObj CosNewString(CosDoc dP, ASBool indirect, const char* str, ASTArraySize nBytes) {
  if (nBytes < 0 || (!str && nBytes > 0)) throw host::Error(cosErrBadArgument);
  return Make(dP, indirect, QPDFObjectHandle::newString(std::string(str ? str : "", static_cast<size_t>(nBytes))));
}

CosObj CosNewArray(CosDoc dP, ASBool indirect, ASTArraySize) { return Make(dP, indirect, QPDFObjectHandle::newArray()); }

CosObj CosNewDict(CosDoc dP, ASBool indirect, ASTArraySize) {
  return Make(dP, indirect, QPDFObjectHandle::newDictionary());
}

CosObj CosNewStream(CosDoc dP, ASBool, ASStm stm, CosByteMax sourceStart, ASBool encodeTheSourceData,
                    CosObj attributesDict, CosObj encodeParms, CosByteMax sourceLength) {
  CosDoc doc = host::CheckCosDoc(dP);
  if (!stm || sourceStart < 0) throw host::Error(cosErrBadArgument);
  std::string data;
  char buffer[16384];
  CosByteMax skipped = 0;
  while (skipped < sourceStart) {
    size_t want = static_cast<size_t>(std::min<CosByteMax>(sourceStart - skipped, sizeof buffer));
    size_t got = stm->Read(buffer, want);
    if (got == 0) break;
    skipped += static_cast<CosByteMax>(got);
  }
  for (;;) {
    size_t want = sizeof buffer;
    if (sourceLength >= 0) want = std::min(want, static_cast<size_t>(sourceLength) - data.size());
    if (want == 0) break;
    size_t got = stm->Read(buffer, want);
    if (got == 0) break;
    data.append(buffer, got);
  }
  QPDFObjectHandle attrs = ValueFor(doc, attributesDict);
  if (!attrs.isNull() && !attrs.isDictionary()) throw host::Error(cosErrBadType);
  QPDFObjectHandle parms = host::IsNullHandle(encodeParms) ? QPDFObjectHandle::newNull() : ValueFor(doc, encodeParms);
  QPDFObjectHandle stream = host::pdf::NewStream(*doc->qpdf, data, attrs, parms, encodeTheSourceData != 0);
  return host::CosFromQpdf(doc, stream);
}

ASInt32 CosIntegerValue(CosObj obj) {
  QPDFObjectHandle h = TypedReadable(obj, &QPDFObjectHandle::isNumber);
  if (h.isInteger()) return h.getIntValueAsInt();
  double v = h.getNumericValue();
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return static_cast<ASInt32>(v);
}

ASFixed CosFixedValue(CosObj obj) {
  return host::DoubleToFixed(TypedReadable(obj, &QPDFObjectHandle::isNumber).getNumericValue());
}

float CosFloatValue(CosObj obj) {
  return static_cast<float>(TypedReadable(obj, &QPDFObjectHandle::isNumber).getNumericValue());
}

ASBool CosBooleanValue(CosObj obj) { return TypedReadable(obj, &QPDFObjectHandle::isBool).getBoolValue() ? 1 : 0; }

ASAtom CosNameValue(CosObj obj) {
  return host::Atom(TypedReadable(obj, &QPDFObjectHandle::isName).getName().substr(1));
}

char* CosStringValue(CosObj obj, ASTArraySize* nBytes) {
  QPDFObjectHandle h = TypedReadable(obj, &QPDFObjectHandle::isString);
  CosDoc doc = host::CosDocOf(obj);
  std::string& bytes = doc->stringBytes[obj.b];
  bytes = h.getStringValue();
  if (nBytes) *nBytes = static_cast<ASTArraySize>(bytes.size());
  return bytes.data();
}

char* CosCopyStringValue(CosObj obj, char* buffer, ASTArraySize bufferSize, ASTArraySize* nBytes) {
  std::string bytes = TypedReadable(obj, &QPDFObjectHandle::isString).getStringValue();
  if (nBytes) *nBytes = static_cast<ASTArraySize>(bytes.size());
  if (buffer && bufferSize > 0) std::memcpy(buffer, bytes.data(), std::min<size_t>(bytes.size(), static_cast<size_t>(bufferSize)));
  return buffer;
}

CosObj CosDictGet(CosObj dict, ASAtom key) {
  QPDFObjectHandle own = host::CosToQpdf(dict);
  QPDFObjectHandle h = host::CosToReadable(dict);
  const bool viewed = !h.isSameObjectAs(own);
  if (h.isStream()) h = h.getDict();
  if (!h.isDictionary()) throw host::Error(cosErrBadType);
  QPDFObjectHandle value = h.getKey(KeyOf(key));
  // The caller may change what it is given: the object's own array or dictionary, not a view's copy.
  if (viewed && host::pdf::IsViewCopy(value)) value = own.getKey(KeyOf(key));
  return host::CosFromQpdf(host::CosDocOf(dict), value);
}

void CosDictPut(CosObj dict, ASAtom key, CosObj value) {
  QPDFObjectHandle h = host::CosToQpdf(dict);
  if (h.isStream()) h = h.getDict();
  if (!h.isDictionary()) throw host::Error(cosErrBadType);
  CosDoc doc = host::CosDocOf(dict);
  QPDFObjectHandle v = ValueFor(doc, value);
  host::pdf::RefuseDirectCycle(h, v);
  h.replaceKey(KeyOf(key), v);
  KeyChanged(doc, h, KeyOf(key));
}

ASBool CosDictKnown(CosObj dict, ASAtom key) {
  QPDFObjectHandle h = host::CosToReadable(dict);
  if (h.isStream()) h = h.getDict();
  if (!h.isDictionary()) throw host::Error(cosErrBadType);
  return h.hasKey(KeyOf(key)) && !host::ReadableObject(host::CosDocOf(dict), h.getKey(KeyOf(key))).isNull() ? 1 : 0;
}

void CosDictRemove(CosObj dict, ASAtom key) {
  QPDFObjectHandle h = host::CosToQpdf(dict);
  if (h.isStream()) h = h.getDict();
  if (!h.isDictionary()) throw host::Error(cosErrBadType);
  h.removeKey(KeyOf(key));
  KeyChanged(host::CosDocOf(dict), h, KeyOf(key));
}

ASTArraySize CosArrayLength(CosObj array) { return TypedReadable(array, &QPDFObjectHandle::isArray).getArrayNItems(); }

CosObj CosArrayGet(CosObj array, ASTArraySize index) {
  QPDFObjectHandle own = host::CosToQpdf(array);
  QPDFObjectHandle h = TypedReadable(array, &QPDFObjectHandle::isArray);
  if (index < 0 || index >= h.getArrayNItems()) return host::NullCosObj();
  QPDFObjectHandle item = h.getArrayItem(index);
  // As for dictionaries: the object's own, not a view's copy.
  if (!h.isSameObjectAs(own) && host::pdf::IsViewCopy(item)) item = own.getArrayItem(index);
  return host::CosFromQpdf(host::CosDocOf(array), item);
}

void CosArrayPut(CosObj array, ASTArraySize index, CosObj value) {
  QPDFObjectHandle h = Typed(array, &QPDFObjectHandle::isArray);
  CosDoc doc = host::CosDocOf(array);
  QPDFObjectHandle v = ValueFor(doc, value);
  host::pdf::RefuseDirectCycle(h, v);
  int n = h.getArrayNItems();
  if (index < 0 || index > 0x100000) throw host::Error(cosErrBadIndex);
  // Putting past the end grows the array with nulls.
  while (n < index) {
    h.appendItem(QPDFObjectHandle::newNull());
    ++n;
  }
  if (index == n) {
    h.appendItem(v);
  } else {
    h.setArrayItem(index, v);
  }
  Changed(doc, h);
}

void CosArrayInsert(CosObj array, ASTArraySize index, CosObj value) {
  QPDFObjectHandle h = Typed(array, &QPDFObjectHandle::isArray);
  CosDoc doc = host::CosDocOf(array);
  int n = h.getArrayNItems();
  if (index < 0 || index > n) throw host::Error(cosErrBadIndex);
  QPDFObjectHandle v = ValueFor(doc, value);
  host::pdf::RefuseDirectCycle(h, v);
  h.insertItem(index, v);
  Changed(doc, h);
}

void CosArrayRemoveNth(CosObj array, ASTArraySize index) {
  QPDFObjectHandle h = Typed(array, &QPDFObjectHandle::isArray);
  if (index < 0 || index >= h.getArrayNItems()) throw host::Error(cosErrBadIndex);
  h.eraseItem(index);
  CosDoc doc = host::CosDocOf(array);
  Changed(doc, h);
}

ASBool CosObjEnum(CosObj obj, CosObjEnumProc proc, void* clientData) {
  if (!proc) throw host::Error(cosErrBadArgument);
  QPDFObjectHandle h = host::CosToQpdf(obj);
  if (h.isStream()) h = h.getDict();
  CosDoc doc = host::CosDocOf(obj);
  if (h.isDictionary()) {
    // A snapshot of the keys, so that the procedure may change the dictionary.
    std::set<std::string> keys = h.getKeys();
    for (auto& key : keys) {
      QPDFObjectHandle value = h.getKey(key);
      if (value.isNull()) continue;
      CosObj name = host::CosFromQpdf(doc, QPDFObjectHandle::newName(key));
      if (!proc(name, host::CosFromQpdf(doc, value), clientData)) return 0;
    }
    return 1;
  }
  if (h.isArray()) {
    std::vector<QPDFObjectHandle> items = h.getArrayAsVector();
    for (auto& item : items) {
      if (!proc(host::CosFromQpdf(doc, item), host::NullCosObj(), clientData)) return 0;
    }
    return 1;
  }
  return 1;
}

CosObj CosStreamDict(CosObj stream) {
  QPDFObjectHandle h = Typed(stream, &QPDFObjectHandle::isStream);
  return host::CosFromQpdf(host::CosDocOf(stream), h.getDict());
}

ASInt32 CosStreamLength(CosObj stream) {
  QPDFObjectHandle h = Typed(stream, &QPDFObjectHandle::isStream);
  QPDFObjectHandle length = h.getDict().getKey("/Length");
  if (length.isInteger()) return length.getIntValueAsInt();
  return host::FailAs(cosErrReadError, [&] { return static_cast<ASInt32>(h.getRawStreamData()->getSize()); });
}

ASStm CosStreamOpenStm(CosObj stream, ASInt32 mode) {
  QPDFObjectHandle h = Typed(stream, &QPDFObjectHandle::isStream);
  std::string data = host::FailAs(cosErrReadError, [&] {
    if (mode == cosOpenFiltered) return host::pdf::DecodedStreamData(h);
    std::shared_ptr<Buffer> raw = h.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
  });
  return host::NewMemoryReadStream(std::move(data));
}

CosObj CosObjCopy(CosObj srcObj, CosDoc destDoc, ASBool copyIndirect) {
  CosDoc dest = host::CheckCosDoc(destDoc);
  if (host::IsNullHandle(srcObj)) return srcObj;
  CosDoc src = host::CosDocOf(srcObj);
  QPDFObjectHandle h = host::CosToQpdf(srcObj);
  QPDFObjectHandle copy = host::FailAs(cosErrReadError, [&] {
    if (src == dest) return host::pdf::CopyWithin(*dest->qpdf, h, copyIndirect != 0);
    // Streams bring their data along now, so that the source need not live as long as the copy: a merge
    // copies the links of every input, and keeping each input whole held them all in memory.
    src->qpdf->setImmediateCopyFrom(true);
    return host::pdf::CopyInto(*dest->qpdf, h);
  });
  return host::CosFromQpdf(dest, copy);
}

void CosObjDestroy(CosObj obj) {
  if (host::IsNullHandle(obj)) return;
  QPDFObjectHandle h = host::CosToQpdf(obj);
  if (!h.isIndirect()) return;
  CosDoc doc = host::CosDocOf(obj);
  doc->qpdf->replaceObject(h.getObjGen(), QPDFObjectHandle::newNull());
  if (doc->pdDoc) {
    doc->pdDoc->rects.erase(h.getObjectPtr());
    host::pdf::MarkObjectReplaced(doc->pdDoc->document, h, false);
    ++doc->pdDoc->document.outlineEdits;  // it may have been an item of the outline
  }
}

CosObj CosDocGetRoot(CosDoc dP) {
  CosDoc doc = host::CheckCosDoc(dP);
  return host::CosFromQpdf(doc, doc->qpdf->getRoot());
}

CosObj CosDocGetInfoDict(CosDoc dP) {
  CosDoc doc = host::CheckCosDoc(dP);
  return host::CosFromQpdf(doc, doc->qpdf->getTrailer().getKey("/Info"));
}

CosObj CosDocGetTrailer(CosDoc dP) {
  CosDoc doc = host::CheckCosDoc(dP);
  return host::CosFromQpdf(doc, doc->qpdf->getTrailer());
}

CosObj CosDocGetObjByID(CosDoc dP, CosID objNum) {
  CosDoc doc = host::CheckCosDoc(dP);
  QPDFObjectHandle h = host::pdf::ObjectByNumber(*doc->qpdf, objNum);
  return h.isNull() ? host::NullCosObj() : host::CosFromQpdf(doc, h);
}

}  // namespace api
}  // namespace host
