// The per-document object table: Cos handles are (document serial, slot) pairs that name QPDF object
// handles held here. Indirect objects get one slot each (looked up by object id); direct objects get a
// slot per hand-out. The table lives as long as its document; a handle of a closed document is refused.
//
// Accessors for the adapters that hand QPDF objects to the engine and back:
//   host::CosToQpdf(CosObj)                 the QPDF object behind a handle (null handle: a null object)
//   host::CosFromQpdf(CosDoc|PDDoc, handle) a handle for a QPDF object of that document
//   host::CosDocQpdf(CosDoc)                the QPDF instance of a document
//   host::CosDocOf(CosObj), host::PDDocOfCos(CosDoc)
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/core/ObjGenHash.h"
#include "platform/hostapi/CosTypes.h"
#include "platform/hostapi/PDTypes.h"

struct _t_CosDoc {
  ASUns32 serial = 0;
  std::shared_ptr<QPDF> qpdf;
  PDDoc pdDoc = nullptr;  // the document that owns this object document
  // Slot 0 is never used. A deque: growing it moves no handle (each move would be a counted copy).
  std::deque<QPDFObjectHandle> slots;
  std::unordered_map<QPDFObjGen, ASUns32, host::ObjGenHash> indirect;
  std::unordered_map<ASUns32, std::string> stringBytes;  // CosStringValue results, valid until changed
};

namespace host {

// Registers a new object document around `qpdf` (owned by the caller through the shared pointer).
std::unique_ptr<_t_CosDoc> NewCosDoc(std::shared_ptr<QPDF> qpdf, PDDoc owner);
// Unregisters it: every handle into it becomes invalid.
void DropCosDoc(_t_CosDoc* doc);
// Replaces the QPDF instance (after authorisation re-reads the file); old handles become invalid.
void ResetCosDoc(_t_CosDoc* doc, std::shared_ptr<QPDF> qpdf);

QPDFObjectHandle CosToQpdf(CosObj obj);
// What a read of `handle` reads: its object view when its document gives views (host/engine/pdf/
// ObjectViews.h), else the handle. Never to be changed or handed out in place of the handle.
QPDFObjectHandle ReadableObject(CosDoc doc, QPDFObjectHandle handle);
// The same for the object of a handle.
QPDFObjectHandle CosToReadable(CosObj obj);
CosObj CosFromQpdf(CosDoc doc, QPDFObjectHandle handle);
CosObj CosFromQpdf(PDDoc doc, QPDFObjectHandle handle);
QPDF& CosDocQpdf(CosDoc doc);
// The object document of a handle; throws for the null object and for stale handles.
CosDoc CosDocOf(CosObj obj);
PDDoc PDDocOfCos(CosDoc doc);
// The live object document around a QPDF instance; throws cosErrInvalidObj when there is none.
CosDoc CosDocOfQpdf(const QPDF* qpdf);
// Checks a CosDoc handle; throws cosErrInvalidObj when it is not a live document.
CosDoc CheckCosDoc(CosDoc doc);

inline bool IsNullHandle(CosObj obj) { return obj.a == 0 && obj.b == 0; }
inline CosObj NullCosObj() { return CosObj{0, 0}; }

}  // namespace host
