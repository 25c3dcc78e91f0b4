#include "host/engine/pdf/FormFields.h"

#include <functional>
#include <set>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>

#include "host/engine/core/PdfDocEncoding.h"
#include "host/engine/core/WalkGuard.h"

namespace host {
namespace pdf {
namespace {

// Deeper field trees than this are damaged files, not forms.
const size_t kMaxFieldDepth = 256;

// The field and its ancestors along /Parent, nearest first, as read (through views or not); stops where
// the chain comes back.
std::vector<QPDFObjectHandle> FieldChain(QPDFObjectHandle field, Document* views) {
  std::vector<QPDFObjectHandle> chain;
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle at = field; chain.size() < kMaxFieldDepth;) {
    QPDFObjectHandle read = ReadView(views, at);
    if (!read.isDictionary()) break;
    if (at.isIndirect() && !seen.insert(at.getObjGen()).second) break;
    chain.push_back(read);
    at = read.getKey("/Parent");
  }
  return chain;
}

// The value of `object`'s key, both read through views when given.
QPDFObjectHandle ReadKey(Document* views, QPDFObjectHandle object, const std::string& key) {
  return ReadView(views, ReadView(views, object).getKey(key));
}

QPDFObjectHandle AcroForm(Document& doc) { return doc.Qpdf().getRoot().getKey("/AcroForm"); }

// Every widget of the field: the field itself when it is one, and its kids that are widgets and no
// fields of their own.
std::vector<QPDFObjectHandle> Widgets(QPDFObjectHandle field, Document* views = nullptr) {
  std::vector<QPDFObjectHandle> widgets;
  if (IsWidget(field, views)) widgets.push_back(field);
  QPDFObjectHandle kids = ReadKey(views, field, "/Kids");
  if (kids.isArray()) {
    for (QPDFObjectHandle kid : kids.aitems()) {
      if (IsWidget(kid, views) && !IsFieldDict(kid, views)) widgets.push_back(kid);
    }
  }
  return widgets;
}

ASUns32 IntegerFlags(QPDFObjectHandle value) {
  return value.isInteger() ? static_cast<ASUns32>(value.getIntValue() & 0xFFFFFFFF) : 0;
}

QPDFObjectHandle FlagsObject(ASUns32 flags) {
  return QPDFObjectHandle::newInteger(static_cast<long long>(static_cast<ASInt32>(flags)));
}

// Calls `visit` for every field of the /Fields tree, depth first in kid order; each object once, however
// many kids arrays list it. A tree over the walk's budget ends with pdErrStructureTooLarge.
void WalkFields(Document& doc, const std::function<bool(QPDFObjectHandle)>& visit) {
  QPDFObjectHandle form = AcroForm(doc);
  if (!form.isDictionary()) return;
  WalkGuard guard;
  std::function<bool(QPDFObjectHandle)> walk = [&](QPDFObjectHandle array) {
    if (!array.isArray() || !guard.Enter(array)) return true;
    WalkGuard::Level level(guard);
    for (QPDFObjectHandle item : array.aitems()) {
      if (!IsFieldDict(item) || !guard.Enter(item)) continue;
      if (!visit(item)) return false;
      if (!walk(item.getKey("/Kids"))) return false;
    }
    return true;
  };
  walk(form.getKey("/Fields"));
}

}  // namespace

bool HasInteractiveForm(Document& doc) {
  QPDFObjectHandle form = AcroForm(doc);
  if (!form.isDictionary()) return false;
  if (form.hasKey("/XFA") && !form.getKey("/XFA").isNull()) return true;
  QPDFObjectHandle fields = form.getKey("/Fields");
  if (!fields.isArray()) return false;
  for (QPDFObjectHandle item : fields.aitems()) {
    if (IsFieldDict(item)) return true;
  }
  return false;
}

bool IsFieldDict(QPDFObjectHandle obj, Document* views) {
  obj = ReadView(views, obj);
  if (!obj.isDictionary()) return false;
  if (obj.hasKey("/T")) return true;
  // A widget below a field without a name of its own is one of that field's widgets (radio buttons).
  if (IsWidget(obj) && obj.hasKey("/Parent")) return false;
  return obj.hasKey("/FT") || obj.hasKey("/Kids");
}

bool IsTerminalField(QPDFObjectHandle field, Document* views) {
  QPDFObjectHandle kids = ReadKey(views, field, "/Kids");
  if (!kids.isArray()) return true;
  for (QPDFObjectHandle kid : kids.aitems()) {
    if (IsFieldDict(kid, views) && !(kid.isIndirect() && kid.getObjGen() == field.getObjGen())) return false;
  }
  return true;
}

bool IsWidget(QPDFObjectHandle dict, Document* views) {
  dict = ReadView(views, dict);
  if (!dict.isDictionary()) return false;
  QPDFObjectHandle subtype = dict.getKey("/Subtype");
  return subtype.isName() && subtype.getName() == "/Widget";
}

std::u16string FieldFullName(QPDFObjectHandle field, Document* views) {
  std::u16string name;
  for (QPDFObjectHandle at : FieldChain(field, views)) {
    QPDFObjectHandle t = ReadView(views, at.getKey("/T"));
    if (!t.isString()) continue;
    const std::string bytes = t.getStringValue();
    std::u16string part = PdfTextToUtf16(bytes.data(), bytes.size());
    name = name.empty() ? part : part + u"." + name;
  }
  return name;
}

QPDFObjectHandle InheritedFieldEntry(QPDFObjectHandle field, const std::string& key, Document* views) {
  for (QPDFObjectHandle at : FieldChain(field, views)) {
    if (at.hasKey(key) && !ReadView(views, at.getKey(key)).isNull()) return at.getKey(key);
  }
  return QPDFObjectHandle::newNull();
}

ASUns32 FieldFlags(QPDFObjectHandle field, Document* views) {
  return IntegerFlags(ReadView(views, InheritedFieldEntry(field, "/Ff", views)));
}

void SetFieldFlags(Document& doc, QPDFObjectHandle field, ASUns32 flags) {
  field.replaceKey("/Ff", FlagsObject(flags));
  MarkChanged(doc);
}

ASUns32 WidgetFlags(QPDFObjectHandle field, Document* views) {
  std::vector<QPDFObjectHandle> widgets = Widgets(field, views);
  return widgets.empty() ? 0 : IntegerFlags(ReadKey(views, widgets.front(), "/F"));
}

void SetWidgetFlags(Document& doc, QPDFObjectHandle field, ASUns32 flags) {
  for (QPDFObjectHandle& widget : Widgets(field)) widget.replaceKey("/F", FlagsObject(flags));
  MarkChanged(doc);
}

namespace {

// Text and choice widgets show the new value at once, as a viewer would draw it; anything that flattens
// or prints the form later would otherwise show the old appearance. A widget whose appearance cannot be
// made keeps its old one (the form still asks viewers to redraw).
void RefreshValueAppearances(QPDFObjectHandle field) {
  QPDFFormFieldObjectHelper helper(field);
  const std::string type = helper.getFieldType();
  if (type != "/Tx" && type != "/Ch") return;
  for (QPDFObjectHandle& widget : Widgets(field)) {
    try {
      QPDFAnnotationObjectHelper annotation(widget);
      helper.generateAppearance(annotation);
      // The new text is put in by a filter that runs only when the stream is read: read it now, so that
      // every way the stream is later copied or written keeps it.
      QPDFObjectHandle appearance = annotation.getAppearanceStream("/N");
      if (appearance.isStream()) {
        appearance.replaceStreamData(appearance.getStreamData(qpdf_dl_generalized), QPDFObjectHandle::newNull(),
                                     QPDFObjectHandle::newNull());
      }
    } catch (std::exception&) {
    }
  }
}

}  // namespace

void SetFieldValue(Document& doc, QPDFObjectHandle field, QPDFObjectHandle value) {
  if (value.isNull()) {
    field.removeKey("/V");
  } else {
    field.replaceKey("/V", value.isIndirect() ? value : value.shallowCopy());
  }
  RefreshValueAppearances(field);
  QPDFObjectHandle form = AcroForm(doc);
  if (form.isDictionary()) form.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
  MarkChanged(doc);
}

void ResetField(Document& doc, QPDFObjectHandle field) {
  QPDFObjectHandle defaultValue = InheritedFieldEntry(field, "/DV");
  SetFieldValue(doc, field, defaultValue.isNull() ? defaultValue : defaultValue.shallowCopy());
}

QPDFObjectHandle FindFieldByName(Document& doc, const std::u16string& name) {
  QPDFObjectHandle found = QPDFObjectHandle::newNull();
  if (name.empty()) return found;
  WalkFields(doc, [&](QPDFObjectHandle field) {
    if (FieldFullName(field) != name) return true;
    found = field;
    return false;
  });
  return found;
}

}  // namespace pdf
}  // namespace host
