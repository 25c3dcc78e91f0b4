#include "host/engine/pdf/DocInfo.h"

#include <cctype>
#include <cstring>

#include <qpdf/QPDF.hh>

#include "host/engine/core/Error.h"
#include "host/engine/core/PdfDocEncoding.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/XmpPacket.h"
#include "platform/win/Utf.h"

namespace host {
namespace pdf {
namespace {

QPDFObjectHandle InfoDict(QPDF& q, bool create) {
  QPDFObjectHandle trailer = q.getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (info.isDictionary() || !create) return info;
  info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
  trailer.replaceKey("/Info", info);
  return info;
}

// Where the Info entries stand in the XMP packet; any other key is a custom property in the pdfx namespace.
struct XmpInfoProperty {
  const char* key;
  const char* uri;
  const char* prefix;
  const char* local;
  xmp::Form form;
};
const char kDcUri[] = "http://purl.org/dc/elements/1.1/";
const char kPdfUri[] = "http://ns.adobe.com/pdf/1.3/";
const char kXmpUri[] = "http://ns.adobe.com/xap/1.0/";
const char kPdfxUri[] = "http://ns.adobe.com/pdfx/1.3/";
const XmpInfoProperty kInfoProperties[] = {
    {"Title", kDcUri, "dc", "title", xmp::Form::Alt},
    {"Author", kDcUri, "dc", "creator", xmp::Form::Seq},
    {"Subject", kDcUri, "dc", "description", xmp::Form::Alt},
    {"Keywords", kPdfUri, "pdf", "Keywords", xmp::Form::Attribute},
    {"Creator", kXmpUri, "xmp", "CreatorTool", xmp::Form::Attribute},
    {"Producer", kPdfUri, "pdf", "Producer", xmp::Form::Attribute},
    {"CreationDate", kXmpUri, "xmp", "CreateDate", xmp::Form::Attribute},
    {"ModDate", kXmpUri, "xmp", "ModifyDate", xmp::Form::Attribute},
    {"Trapped", kPdfUri, "pdf", "Trapped", xmp::Form::Attribute},
};

// "D:YYYYMMDDHHmmSSOHH'mm'" (any tail may be missing) as an XMP date; empty when it is no PDF date.
std::string XmpDate(const std::string& pdfDate) {
  std::string d = pdfDate.compare(0, 2, "D:") == 0 ? pdfDate.substr(2) : pdfDate;
  size_t digits = 0;
  while (digits < d.size() && digits < 14 && std::isdigit(static_cast<unsigned char>(d[digits]))) ++digits;
  if (digits < 4 || digits % 2 != 0) return std::string();
  std::string out = d.substr(0, 4);
  const char* separators[] = {"-", "-", "T", ":", ":"};
  for (size_t i = 4, s = 0; i < digits; i += 2, ++s) out += separators[s] + d.substr(i, 2);
  if (digits == 10) out += ":00";  // hours alone are no XMP time
  if (digits < 10 || digits >= d.size()) return out;
  const char sign = d[digits];
  if (sign == 'Z') return out + "Z";
  if (sign != '+' && sign != '-') return out;
  std::string zone;
  for (char c : d.substr(digits + 1)) {
    if (std::isdigit(static_cast<unsigned char>(c))) zone += c;
  }
  if (zone.size() < 2) return out;
  return out + sign + zone.substr(0, 2) + ":" + (zone.size() >= 4 ? zone.substr(2, 2) : std::string("00"));
}

// Readers that prefer XMP to Info must see the value just set: an existing packet takes it over. A custom
// entry goes into the packet even when the document has none, since custom entries are known by it.
void KeepXmpInStep(Document& doc, const std::string& key, const std::string& bytes) {
  std::string packet;
  bool hasPacket = false;
  try {
    hasPacket = GetXmpPacket(doc, packet);
  } catch (const Error&) {
    return;  // a packet that cannot be read is left as it is
  }
  const std::string value = QvUtf16ToUtf8(PdfTextToUtf16(bytes.data(), bytes.size()));
  const XmpInfoProperty* standard = nullptr;
  for (const XmpInfoProperty& p : kInfoProperties) {
    if (key == p.key) standard = &p;
  }
  auto prefixOf = [&packet](const char* uri, const char* fallback) {
    const std::string bound = xmp::PrefixFor(packet, uri);
    return bound.empty() ? std::string(fallback) : bound;
  };
  bool changed = false;
  if (standard) {
    if (!hasPacket) return;
    const bool isDate = standard->local == std::string("CreateDate") || standard->local == std::string("ModifyDate");
    const std::string text = isDate ? XmpDate(value) : value;
    if (isDate && text.empty()) return;
    changed = xmp::PutProperty(packet, standard->uri, prefixOf(standard->uri, standard->prefix), standard->local, text,
                               standard->form);
    const std::string dc = prefixOf(kDcUri, "dc");
    if (key == "Keywords" && packet.find("<" + dc + ":subject") != std::string::npos) {
      changed = xmp::PutProperty(packet, kDcUri, dc, "subject", value, xmp::Form::Bag) || changed;
    }
  } else {
    if (!hasPacket) packet = xmp::NewPacket();
    changed = xmp::PutProperty(packet, kPdfxUri, prefixOf(kPdfxUri, "pdfx"), xmp::EscapeName(QvUtf8ToUtf16(key)),
                               value, xmp::Form::Attribute);
  }
  if (changed) SetXmpPacket(doc, packet);
}

const char* const kPageModes[] = {nullptr,        "/UseNone", "/UseThumbs", "/UseOutlines",
                                  "/FullScreen",  nullptr,    "/UseOC",     "/UseAttachments"};

}  // namespace

bool GetInfo(Document& doc, const std::string& key, std::string& bytes) {
  bytes.clear();
  QPDFObjectHandle info = InfoDict(doc.Qpdf(), false);
  if (!info.isDictionary() || key.empty()) return false;
  QPDFObjectHandle value = info.getKey("/" + key);
  if (!value.isString()) return false;
  bytes = value.getStringValue();
  return true;
}

void SetInfo(Document& doc, const std::string& key, const std::string& bytes) {
  // Any name but the empty one: the writer escapes blanks and delimiters in names.
  if (key.empty() || key.find('\0') != std::string::npos) throw Error(pdErrBadArgument);
  QPDFObjectHandle info = InfoDict(doc.Qpdf(), true);
  info.replaceKey("/" + key, QPDFObjectHandle::newString(bytes));
  MarkChanged(doc);
  KeepXmpInStep(doc, key, bytes);
}

bool GetXmpPacket(Document& doc, std::string& packet) {
  packet.clear();
  QPDFObjectHandle meta = doc.Qpdf().getRoot().getKey("/Metadata");
  if (!meta.isStream()) return false;
  auto buffer = FailAs(pdErrBadMetadata, [&] { return meta.getStreamData(qpdf_dl_generalized); });
  packet.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  return true;
}

void SetXmpPacket(Document& doc, const std::string& packet) {
  QPDF& q = doc.Qpdf();
  QPDFObjectHandle root = q.getRoot();
  QPDFObjectHandle meta = root.getKey("/Metadata");
  if (!meta.isStream()) {
    meta = q.newStream();
    root.replaceKey("/Metadata", meta);
  }
  meta.replaceStreamData(packet, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  QPDFObjectHandle dict = meta.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  MarkChanged(doc);
}

std::string GetXmpProperty(Document& doc, const std::string& ns, const std::string& path) {
  std::string packet;
  if (!GetXmpPacket(doc, packet)) return std::string();
  const size_t colon = path.find(':');
  if (colon != std::string::npos) return xmp::GetProperty(packet, path.substr(0, colon), path.substr(colon + 1));
  return xmp::GetProperty(packet, xmp::PrefixFor(packet, ns), path);
}

void SetXmpProperty(Document& doc, const std::string& nsUri, const std::string& prefix, const std::string& path,
                    const std::string& value) {
  std::string local = path;
  if (local.compare(0, prefix.size() + 1, prefix + ":") == 0) local = local.substr(prefix.size() + 1);
  bool nameOk = !prefix.empty() && !local.empty() && !nsUri.empty();
  for (char c : prefix + local) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
          static_cast<unsigned char>(c) >= 0x80)) {
      nameOk = false;
    }
  }
  if (!nameOk) throw Error(pdErrBadArgument);
  std::string packet;
  if (!GetXmpPacket(doc, packet) || packet.find("</rdf:RDF>") == std::string::npos) packet = xmp::NewPacket();
  if (!xmp::PutProperty(packet, nsUri, prefix, local, value, xmp::Form::Element)) throw Error(pdErrBadMetadata);
  SetXmpPacket(doc, packet);
}

bool GetFileID(Document& doc, int element, std::string& bytes) {
  bytes.clear();
  QPDFObjectHandle id = doc.Qpdf().getTrailer().getKey("/ID");
  if (!id.isArray() || element < 0 || element >= id.getArrayNItems()) return false;
  QPDFObjectHandle item = id.getArrayItem(element);
  if (!item.isString()) return false;
  bytes = item.getStringValue();
  return true;
}

void GetVersion(Document& doc, ASInt16& major, ASInt16& minor) {
  std::string version = doc.savedVersion.empty() ? doc.Qpdf().getPDFVersion() : doc.savedVersion;
  int ma = 1, mi = 3;
  if (std::sscanf(version.c_str(), "%d.%d", &ma, &mi) < 1) ma = 1, mi = 3;
  major = static_cast<ASInt16>(ma);
  minor = static_cast<ASInt16>(mi);
}

PDPageMode GetPageMode(Document& doc) {
  QPDFObjectHandle mode = doc.Qpdf().getRoot().getKey("/PageMode");
  if (!mode.isName()) return PDUseNone;
  std::string name = mode.getName();
  for (int i = 0; i < static_cast<int>(sizeof kPageModes / sizeof kPageModes[0]); ++i) {
    if (kPageModes[i] && name == kPageModes[i]) return i;
  }
  return PDUseNone;
}

void SetPageMode(Document& doc, PDPageMode mode) {
  if (mode < 0 || mode >= static_cast<int>(sizeof kPageModes / sizeof kPageModes[0])) throw Error(pdErrBadArgument);
  QPDFObjectHandle root = doc.Qpdf().getRoot();
  if (!kPageModes[mode]) {
    root.removeKey("/PageMode");
  } else {
    root.replaceKey("/PageMode", QPDFObjectHandle::newName(kPageModes[mode]));
  }
  MarkChanged(doc);
}

}  // namespace pdf
}  // namespace host
