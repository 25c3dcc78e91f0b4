// The fields of a document's interactive form (/AcroForm) over QPDF objects: what a field is, its name,
// its inherited entries, its flags and value. Walks up /Parent and down /Kids stop at a cycle, so that a
// damaged field tree cannot hang the host.
#pragma once

#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/ObjectViews.h"
#include "platform/hostapi/ASTypes.h"

namespace host {
namespace pdf {

// An /AcroForm dictionary whose /Fields array holds a field, or that carries /XFA.
bool HasInteractiveForm(Document& doc);

// The readers below take the document whose object views (ObjectViews.h) they may read through, or none.

// A dictionary with its own /T, or with /FT or /Kids unless it is a widget below a parent field (a widget
// without a name is a part of its parent field).
bool IsFieldDict(QPDFObjectHandle obj, Document* views = nullptr);
// No kid is a field of its own (kids, if any, are the field's widgets).
bool IsTerminalField(QPDFObjectHandle field, Document* views = nullptr);
bool IsWidget(QPDFObjectHandle dict, Document* views = nullptr);

// The partial names (/T) from the root field down, joined by "."; fields without /T add nothing.
std::u16string FieldFullName(QPDFObjectHandle field, Document* views = nullptr);
// The entry of the field or of its nearest ancestor that has the key (e.g. "/V", "/Ff", "/DV"); a null
// object when none has it. Read through views, an array or dictionary may be a view's copy (IsViewCopy).
QPDFObjectHandle InheritedFieldEntry(QPDFObjectHandle field, const std::string& key, Document* views = nullptr);

// /Ff as inherited; 0 when no field of the chain has an integer.
ASUns32 FieldFlags(QPDFObjectHandle field, Document* views = nullptr);
void SetFieldFlags(Document& doc, QPDFObjectHandle field, ASUns32 flags);
// /F of the field's widget: the field itself when it is one, else its first widget kid; 0 without one.
ASUns32 WidgetFlags(QPDFObjectHandle field, Document* views = nullptr);
// Writes /F on every widget of the field.
void SetWidgetFlags(Document& doc, QPDFObjectHandle field, ASUns32 flags);

// Sets /V to a direct copy of the value (a null value removes it) and /NeedAppearances, so that viewers
// draw the new value instead of the old appearance.
void SetFieldValue(Document& doc, QPDFObjectHandle field, QPDFObjectHandle value);
// /V back to the inherited /DV, or removed.
void ResetField(Document& doc, QPDFObjectHandle field);

// The field of the fully qualified name in the tree of /AcroForm /Fields; a null object when none.
QPDFObjectHandle FindFieldByName(Document& doc, const std::u16string& name);

}  // namespace pdf
}  // namespace host
