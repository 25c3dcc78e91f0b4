// The PDModel table's actions: an annotation's action, its validity and its subtype.
#include "host/api/HostImpl.h"

#include "host/api/core/Atoms.h"
#include "host/api/pdf/CosTable.h"
#include "host/engine/core/Error.h"

namespace host {
namespace api {
namespace {

// Actions are objects of the document: their handles are object handles.
CosObj FromAction(PDAction action) { return CosObj{action.a, action.b}; }

// The action dictionary of a handle; a null object for the null action or a stale handle.
QPDFObjectHandle ActionDict(PDAction action) {
  if (IsNullHandle(FromAction(action))) return QPDFObjectHandle::newNull();
  try {
    return CosToQpdf(FromAction(action));
  } catch (const Error&) {
    return QPDFObjectHandle::newNull();
  }
}

}  // namespace

PDAction PDLinkAnnotGetAction(PDAnnot annot) {
  CosObj obj{annot.a, annot.b};
  QPDFObjectHandle dict = CosToQpdf(obj);
  if (!dict.isDictionary()) throw Error(pdErrBadAnnot);
  QPDFObjectHandle action = dict.getKey("/A");
  if (!action.isDictionary()) return PDAction{0, 0};
  CosObj a = CosFromQpdf(CosDocOf(obj), action);
  return PDAction{a.a, a.b};
}

ASBool PDActionIsValid(PDAction action) {
  QPDFObjectHandle dict = ActionDict(action);
  return dict.isDictionary() && dict.getKey("/S").isName() ? 1 : 0;
}

ASAtom PDActionGetSubtype(PDAction action) {
  QPDFObjectHandle dict = ActionDict(action);
  QPDFObjectHandle s = dict.isDictionary() ? dict.getKey("/S") : QPDFObjectHandle::newNull();
  return s.isName() ? Atom(s.getName().substr(1)) : ASAtomNull;
}

}  // namespace api
}  // namespace host
