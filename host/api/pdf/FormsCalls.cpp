// The Forms table: fields of a document's interactive form. A field handle is the handle of the field's
// dictionary, so it lives exactly as long as the document's objects.
#include "host/api/HostImpl.h"

#include <string>

#include "host/api/commands/BuiltInCommands.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/PdfDocEncoding.h"
#include "host/engine/pdf/FormFields.h"
#include "platform/win/Utf.h"

namespace host {
namespace api {
namespace {

CosObj AsCos(AFPDField field) { return CosObj{field.a, field.b}; }

// The fields of a form lie scattered through the file's object streams: its walks read them through
// object views, which the document gives while it is as read.
pdf::Document* Views(PDDoc doc) {
  if (!doc) return nullptr;
  pdf::UseObjectViews(doc->document);
  return &doc->document;
}

// The field dictionary of a live field, with its document; afErrBadField for anything else.
struct LiveField {
  QPDFObjectHandle dict;
  PDDoc doc = nullptr;
  pdf::Document* views = nullptr;  // what reads of the field may read through
};

LiveField Field(AFPDField field) {
  LiveField live;
  try {
    CosDoc cos = CosDocOf(AsCos(field));
    live.doc = cos->pdDoc;
    live.dict = CosToQpdf(AsCos(field));
  } catch (const Error&) {
    throw Error(afErrBadField);
  }
  live.views = Views(live.doc);
  if (!live.doc || !pdf::IsFieldDict(live.dict, live.views)) throw Error(afErrBadField);
  return live;
}

AFPDField FieldOf(CosDoc cos, QPDFObjectHandle dict) {
  const CosObj obj = CosFromQpdf(cos, dict);
  return AFPDField{obj.a, obj.b};
}

// The name handed out by AFPDFieldGetName, kept until the next call; UTF-16 texts need two zero bytes.
std::string& NameBuffer() {
  static std::string buffer;
  return buffer;
}

}  // namespace

ASBool IsPDDocAcroForm(PDDoc doc) { return pdf::HasInteractiveForm(doc->document); }

AFPDField AFPDFieldFromCosObj(CosObj obj) {
  if (IsNullHandle(obj)) return AFPDField{0, 0};
  QPDFObjectHandle dict = CosToQpdf(obj);
  if (!pdf::IsFieldDict(dict, Views(PDDocOfCos(CosDocOf(obj))))) return AFPDField{0, 0};
  return AFPDField{obj.a, obj.b};
}

AFPDField AFPDDocGetPDFieldFromName(PDDoc doc, const char* name) {
  if (!name) throw Error(pdErrBadArgument);
  QPDFObjectHandle dict = pdf::FindFieldByName(doc->document, QvUtf8ToUtf16(name));
  if (dict.isNull()) return AFPDField{0, 0};
  return FieldOf(doc->cos.get(), dict);
}

CosObj AFPDFieldGetCosObj(AFPDField field) {
  Field(field);
  return AsCos(field);
}

ASBool AFPDFieldIsValid(AFPDField field) {
  try {
    Field(field);
    return true;
  } catch (const Error&) {
    return false;
  }
}

ASBool AFPDFieldIsTerminal(AFPDField field) {
  const LiveField live = Field(field);
  return pdf::IsTerminalField(live.dict, live.views);
}

CosObj AFPDFieldGetValue(AFPDField field) {
  const LiveField live = Field(field);
  QPDFObjectHandle value = pdf::InheritedFieldEntry(live.dict, "/V", live.views);
  // The caller may change the value it is given: the object's own, not a view's copy.
  if (pdf::IsViewCopy(value)) value = pdf::InheritedFieldEntry(live.dict, "/V");
  return CosFromQpdf(live.doc, value);
}

ASUns32 AFPDFieldGetFlags(AFPDField field, ASInt16 flagType) {
  const LiveField live = Field(field);
  return flagType == kAFPDFieldFieldFlags ? pdf::FieldFlags(live.dict, live.views)
                                          : pdf::WidgetFlags(live.dict, live.views);
}

const char* AFPDFieldGetName(AFPDField field) {
  const LiveField live = Field(field);
  std::string& buffer = NameBuffer();
  buffer = Utf16ToPdfText(pdf::FieldFullName(live.dict, live.views));
  buffer.append(2, '\0');
  return buffer.c_str();
}

ASBool AFPDFieldIsAnnot(AFPDField field) {
  const LiveField live = Field(field);
  return pdf::IsWidget(live.dict, live.views);
}

void AFPDFieldSetValue(AFPDField field, CosObj value) {
  const LiveField live = Field(field);
  QPDFObjectHandle object = QPDFObjectHandle::newNull();
  if (!IsNullHandle(value)) {
    if (CosDocOf(value) != live.doc->cos.get()) throw Error(cosErrDocMismatch);
    object = CosToQpdf(value);
  }
  pdf::SetFieldValue(live.doc->document, live.dict, object);
}

void AFPDFieldSetFlags(AFPDField field, ASInt16 flagType, ASUns32 flags) {
  const LiveField live = Field(field);
  if (flagType == kAFPDFieldFieldFlags) {
    pdf::SetFieldFlags(live.doc->document, live.dict, flags);
  } else {
    pdf::SetWidgetFlags(live.doc->document, live.dict, flags);
  }
}

void AFPDFieldReset(AFPDField field) {
  const LiveField live = Field(field);
  pdf::ResetField(live.doc->document, live.dict);
}

ASBool AFExecuteThisScript(PDDoc doc, const char* script, char** returnValue) {
  RunFormsScript(doc, script, returnValue);
  return true;
}

}  // namespace api
}  // namespace host
