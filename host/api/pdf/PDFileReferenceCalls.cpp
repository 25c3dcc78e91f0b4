// The PDModel table's file specifications, the actions made from them and from destinations, and the
// Cos document's changed mark.
#include "host/api/HostImpl.h"

#include <sys/stat.h>

#include <cstring>

#include "host/api/core/Atoms.h"
#include "host/api/core/HostFileSys.h"
#include "host/api/core/HostPath.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/PdfDocEncoding.h"
#include "platform/win/Utf.h"

namespace host {
namespace api {
namespace {

CosObj ToCos(PDFileSpec fileSpec) { return CosObj{fileSpec.a, fileSpec.b}; }
PDFileSpec FromCos(CosObj obj) { return PDFileSpec{obj.a, obj.b}; }

QPDFObjectHandle SpecObject(PDFileSpec fileSpec) {
  if (IsNullHandle(ToCos(fileSpec))) return QPDFObjectHandle::newNull();
  try {
    return CosToQpdf(ToCos(fileSpec));
  } catch (const Error&) {
    return QPDFObjectHandle::newNull();
  }
}

// The path text of a file reference: the string itself, or the first string of "UF", "F", "Unix", "DOS",
// "Mac" of a dictionary; false when there is none.
bool FileReferencePathText(PDFileSpec fileSpec, std::u16string& text) {
  QPDFObjectHandle obj = SpecObject(fileSpec);
  if (obj.isDictionary()) {
    for (const char* key : {"/UF", "/F", "/Unix", "/DOS", "/Mac"}) {
      QPDFObjectHandle value = obj.getKey(key);
      if (value.isString()) {
        obj = value;
        break;
      }
    }
  }
  if (!obj.isString()) return false;
  const std::string bytes = obj.getStringValue();
  text = PdfTextToUtf16(bytes.data(), bytes.size());
  return true;
}

PDAction NewAction(PDDoc doc, const char* subtype, const char* key, QPDFObjectHandle value) {
  PDAction action = hostimpl::PDActionNew(doc, ASAtomFromString(subtype));
  QPDFObjectHandle dict = CosToQpdf(CosObj{action.a, action.b});
  dict.replaceKey(key, value);
  pdf::MarkObjectEdited(doc->document, dict);
  return action;
}

}  // namespace

PDFileSpec PDFileSpecNewFromASPath(PDDoc doc, ASFileSys, ASPathName path, ASPathName relativeToThisPath) {
  if (path == nullptr) throw Error(genErrBadParm);
  const std::string di = relativeToThisPath ? RelativeDeviceIndependentPath(path->path, relativeToThisPath->path)
                                            : DeviceIndependentPath(path->path);
  const std::u16string wide = QvUtf8ToUtf16(di);
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Filespec"));
  dict.replaceKey("/F", QPDFObjectHandle::newString(Utf16ToPdfText(wide)));
  dict.replaceKey("/UF", QPDFObjectHandle::newString(Utf16ToPdfText(wide, true)));
  return FromCos(CosFromQpdf(doc, dict));
}

ASBool PDFileSpecIsValid(PDFileSpec fileSpec) {
  std::u16string text;
  return FileReferencePathText(fileSpec, text) ? 1 : 0;
}

CosObj PDFileSpecGetCosObj(PDFileSpec fileSpec) { return ToCos(fileSpec); }

PDFileSpec PDFileSpecFromCosObj(CosObj obj) { return FromCos(obj); }

ASPathName PDFileSpecAcquireASPath(PDFileSpec fileSpec, ASPathName relativeToThisPath) {
  std::u16string text;
  if (!FileReferencePathText(fileSpec, text) || text.empty()) return nullptr;
  const std::u16string path =
      WindowsPathFromDeviceIndependent(QvUtf16ToUtf8(text), relativeToThisPath ? &relativeToThisPath->path : nullptr);
  if (path.empty()) return nullptr;
  ASPathName made = NewPath(path);
  std::string linux;
  struct stat info;
  if (!LinuxPathOf(made, linux) || stat(linux.c_str(), &info) != 0) {
    ReleasePath(made);
    return nullptr;
  }
  return made;
}

ASInt32 PDFileSpecGetDIPath(PDFileSpec fileSpec, char* buffer, ASInt32 bufferSize) {
  std::u16string text;
  if (!FileReferencePathText(fileSpec, text)) return 0;
  const std::string di = QvUtf16ToUtf8(text);
  if (buffer && bufferSize > 0) {
    const size_t n = std::min(di.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, di.data(), n);
    buffer[n] = 0;
  }
  return static_cast<ASInt32>(di.size());
}

PDAction PDActionNewFromDest(PDDoc doc, PDViewDestination dest, PDDoc destDoc) {
  if (destDoc != nullptr && destDoc != doc) throw Error(cosErrDocMismatch);
  QPDFObjectHandle array = CosToQpdf(CosObj{dest.a, dest.b});
  if (!array.isArray() && !array.isName() && !array.isString()) throw Error(pdErrBadArgument);
  if (CosDocOf(CosObj{dest.a, dest.b}) != doc->cos.get()) throw Error(cosErrDocMismatch);
  return NewAction(doc, "GoTo", "/D", array.isIndirect() ? array : array.shallowCopy());
}

PDAction PDActionNewFromFileSpec(PDDoc doc, ASAtom subtype, PDFileSpec fileSpec) {
  if (!PDFileSpecIsValid(fileSpec)) throw Error(pdErrBadArgument);
  if (CosDocOf(ToCos(fileSpec)) != doc->cos.get()) throw Error(cosErrDocMismatch);
  const std::string& name = AtomText(subtype);
  if (name.empty()) throw Error(pdErrBadArgument);
  return NewAction(doc, name.c_str(), "/F", CosToQpdf(ToCos(fileSpec)));
}

PDFileSpec PDActionGetFileSpec(PDAction action) {
  const CosObj obj{action.a, action.b};
  if (IsNullHandle(obj)) return PDFileSpec{0, 0};
  QPDFObjectHandle dict = CosToQpdf(obj);
  if (!dict.isDictionary() || !dict.hasKey("/F") || dict.getKey("/F").isNull()) return PDFileSpec{0, 0};
  return FromCos(CosFromQpdf(CosDocOf(obj), dict.getKey("/F")));
}

void PDViewDestDestroy(PDViewDestination dest) {
  const CosObj obj{dest.a, dest.b};
  if (IsNullHandle(obj)) return;
  QPDFObjectHandle array = CosToQpdf(obj);
  if (array.isIndirect()) CosDocQpdf(CosDocOf(obj)).replaceObject(array.getObjGen(), QPDFObjectHandle::newNull());
}

void CosDocSetDirty(CosDoc dP, ASBool isDirty) {
  PDDoc doc = PDDocOfCos(dP);
  if (doc == nullptr) return;
  if (isDirty)
    pdf::MarkChanged(doc->document);
  else
    Flags(doc) &= ~(PDDocNeedsSave | PDDocIsModified);
}

}  // namespace api
}  // namespace host
