#include "host/engine/pdf/DocInfo.h"

#include <cstring>

#include <qpdf/QPDF.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {
namespace {

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string XmlUnescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    size_t semi = text.find(';', i);
    if (semi == std::string::npos || semi - i > 10) {
      out += text[i];
      continue;
    }
    std::string entity = text.substr(i + 1, semi - i - 1);
    std::string rep;
    if (entity == "amp") rep = "&";
    else if (entity == "lt") rep = "<";
    else if (entity == "gt") rep = ">";
    else if (entity == "quot") rep = "\"";
    else if (entity == "apos") rep = "'";
    else if (!entity.empty() && entity[0] == '#') {
      unsigned long cp = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X')
                             ? std::strtoul(entity.c_str() + 2, nullptr, 16)
                             : std::strtoul(entity.c_str() + 1, nullptr, 10);
      if (cp == 0 || cp > 0x10FFFF) cp = 0xFFFD;
      if (cp < 0x80) rep += static_cast<char>(cp);
      else if (cp < 0x800) rep += static_cast<char>(0xC0 | (cp >> 6)), rep += static_cast<char>(0x80 | (cp & 0x3F));
      else if (cp < 0x10000)
        rep += static_cast<char>(0xE0 | (cp >> 12)), rep += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            rep += static_cast<char>(0x80 | (cp & 0x3F));
      else
        rep += static_cast<char>(0xF0 | (cp >> 18)), rep += static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            rep += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), rep += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += text[i];
      continue;
    }
    out += rep;
    i = semi;
  }
  return out;
}

// The prefix for `ns`: a prefix the packet declares, the prefix bound to a namespace URI, or the text
// itself when it looks like a prefix.
std::string PrefixFor(const std::string& packet, const std::string& ns) {
  if (packet.find("xmlns:" + ns + "=") != std::string::npos) return ns;
  for (char quote : {'"', '\''}) {
    std::string needle = std::string("=") + quote + ns + quote;
    size_t at = packet.find(needle);
    if (at == std::string::npos) continue;
    size_t start = packet.rfind("xmlns:", at);
    if (start != std::string::npos) return packet.substr(start + 6, at - start - 6);
  }
  if (ns.find(':') == std::string::npos && ns.find('/') == std::string::npos) return ns;
  return std::string();
}

bool IsNameEnd(char c) { return c == ' ' || c == '>' || c == '/' || c == '=' || c == '\t' || c == '\r' || c == '\n'; }

// Finds "<qname" followed by a name end; returns its position or npos.
size_t FindElement(const std::string& packet, const std::string& qname, size_t from = 0) {
  std::string open = "<" + qname;
  for (size_t at = packet.find(open, from); at != std::string::npos; at = packet.find(open, at + 1)) {
    size_t end = at + open.size();
    if (end < packet.size() && IsNameEnd(packet[end])) return at;
  }
  return std::string::npos;
}

size_t FindAttribute(const std::string& packet, const std::string& qname) {
  for (size_t at = packet.find(qname); at != std::string::npos; at = packet.find(qname, at + 1)) {
    if (at == 0 || !(packet[at - 1] == ' ' || packet[at - 1] == '\t' || packet[at - 1] == '\n' || packet[at - 1] == '\r'))
      continue;
    size_t eq = at + qname.size();
    while (eq < packet.size() && (packet[eq] == ' ' || packet[eq] == '\t')) ++eq;
    if (eq < packet.size() && packet[eq] == '=') return at;
  }
  return std::string::npos;
}

QPDFObjectHandle InfoDict(QPDF& q, bool create) {
  QPDFObjectHandle trailer = q.getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (info.isDictionary() || !create) return info;
  info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
  trailer.replaceKey("/Info", info);
  return info;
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
  if (key.empty() || key.find_first_of(" /()<>[]{}%") != std::string::npos) throw Error(pdErrBadArgument);
  QPDFObjectHandle info = InfoDict(doc.Qpdf(), true);
  info.replaceKey("/" + key, QPDFObjectHandle::newString(bytes));
  MarkChanged(doc);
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
  std::string local = path;
  std::string prefix;
  size_t colon = path.find(':');
  if (colon != std::string::npos) {
    prefix = path.substr(0, colon);
    local = path.substr(colon + 1);
  } else {
    prefix = PrefixFor(packet, ns);
  }
  if (prefix.empty() || local.empty()) return std::string();
  std::string qname = prefix + ":" + local;
  size_t at = FindElement(packet, qname);
  if (at != std::string::npos) {
    size_t gt = packet.find('>', at);
    if (gt == std::string::npos || packet[gt - 1] == '/') return std::string();
    size_t close = packet.find("</" + qname, gt);
    if (close == std::string::npos) return std::string();
    std::string inner = packet.substr(gt + 1, close - gt - 1);
    size_t li = FindElement(inner, "rdf:li");
    if (li != std::string::npos) {
      size_t ligt = inner.find('>', li);
      size_t liclose = inner.find("</rdf:li", li);
      if (ligt == std::string::npos || liclose == std::string::npos || liclose < ligt) return std::string();
      return XmlUnescape(inner.substr(ligt + 1, liclose - ligt - 1));
    }
    if (inner.find('<') != std::string::npos) return std::string();
    return XmlUnescape(inner);
  }
  at = FindAttribute(packet, qname);
  if (at != std::string::npos) {
    size_t q1 = packet.find_first_of("\"'", at + qname.size());
    if (q1 == std::string::npos) return std::string();
    size_t q2 = packet.find(packet[q1], q1 + 1);
    if (q2 == std::string::npos) return std::string();
    return XmlUnescape(packet.substr(q1 + 1, q2 - q1 - 1));
  }
  return std::string();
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
  if (!GetXmpPacket(doc, packet) || packet.find("</rdf:RDF>") == std::string::npos) {
    packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>";
  }
  std::string qname = prefix + ":" + local;
  std::string escaped = XmlEscape(value);
  size_t at = FindElement(packet, qname);
  if (at != std::string::npos) {
    size_t gt = packet.find('>', at);
    size_t end;
    if (gt != std::string::npos && packet[gt - 1] == '/') {
      end = gt + 1;
    } else {
      size_t close = packet.find("</" + qname, at);
      size_t closeEnd = close == std::string::npos ? std::string::npos : packet.find('>', close);
      if (closeEnd == std::string::npos) throw Error(pdErrBadMetadata);
      end = closeEnd + 1;
    }
    packet.replace(at, end - at, "<" + qname + ">" + escaped + "</" + qname + ">");
  } else if ((at = FindAttribute(packet, qname)) != std::string::npos) {
    size_t q1 = packet.find_first_of("\"'", at + qname.size());
    size_t q2 = q1 == std::string::npos ? q1 : packet.find(packet[q1], q1 + 1);
    if (q2 == std::string::npos) throw Error(pdErrBadMetadata);
    packet.replace(q1 + 1, q2 - q1 - 1, escaped);
  } else {
    std::string description = "<rdf:Description rdf:about=\"\" xmlns:" + prefix + "=\"" + XmlEscape(nsUri) +
                              "\">\n<" + qname + ">" + escaped + "</" + qname + ">\n</rdf:Description>\n";
    packet.insert(packet.rfind("</rdf:RDF>"), description);
  }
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
