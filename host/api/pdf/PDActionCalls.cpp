// The PDModel table's actions: an annotation's action, its validity, subtype and destination, new
// actions and their removal.
#include "host/api/HostImpl.h"

#include "host/api/core/Atoms.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/Destinations.h"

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
  if (!action.isDictionary()) {
    // A link that jumps by "Dest" reads as a GoTo action; the file keeps its "Dest".
    QPDFObjectHandle dest = dict.getKey("/Dest");
    if (dest.isNull()) return PDAction{0, 0};
    action = QPDFObjectHandle::newDictionary();
    action.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
    action.replaceKey("/D", dest);
  }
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

CosObj PDActionGetCosObj(PDAction action) { return FromAction(action); }

PDAction PDActionFromCosObj(CosObj obj) { return PDAction{obj.a, obj.b}; }

PDViewDestination PDActionGetDest(PDAction action) {
  QPDFObjectHandle dict = ActionDict(action);
  if (!dict.isDictionary()) return PDViewDestination{0, 0};
  const CosObj dest = CosFromQpdf(CosDocOf(FromAction(action)), pdf::UnwrapDestination(dict.getKey("/D")));
  return PDViewDestination{dest.a, dest.b};
}

PDAction PDActionNew(PDDoc doc, ASAtom subtype) {
  const std::string& name = AtomText(subtype);
  if (subtype == ASAtomNull || name.empty()) throw Error(pdErrBadArgument);
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Action"));
  dict.replaceKey("/S", QPDFObjectHandle::newName("/" + name));
  dict = DocQpdf(doc).makeIndirectObject(dict);
  pdf::MarkObjectEdited(doc->document, dict);
  const CosObj obj = CosFromQpdf(doc, dict);
  return PDAction{obj.a, obj.b};
}

void PDActionDestroy(PDAction action) {
  QPDFObjectHandle dict = CosToQpdf(FromAction(action));
  if (!dict.isDictionary()) throw Error(pdErrBadArgument);
  PDDoc doc = PDDocOfCos(CosDocOf(FromAction(action)));
  if (dict.isIndirect()) {
    CosDocQpdf(CosDocOf(FromAction(action))).replaceObject(dict.getObjGen(), QPDFObjectHandle::newNull());
  } else {
    // A direct action lives inside its container: emptying it is all that can be done.
    for (const std::string& key : dict.getKeys()) dict.removeKey(key);
  }
  if (doc) pdf::MarkObjectReplaced(doc->document, dict);
}

}  // namespace api
}  // namespace host
