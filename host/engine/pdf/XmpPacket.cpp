#include "host/engine/pdf/XmpPacket.h"

#include <cstdio>
#include <cstdlib>

#include "platform/win/Utf.h"

namespace host {
namespace pdf {
namespace xmp {
namespace {

const char16_t kNameEscape = 0x2182;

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

bool IsNameEnd(char c) { return c == ' ' || c == '>' || c == '/' || c == '=' || c == '\t' || c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Finds "<qname" followed by a name end; returns its position or npos.
size_t FindElement(const std::string& packet, const std::string& qname, size_t from = 0) {
  std::string open = "<" + qname;
  for (size_t at = packet.find(open, from); at != std::string::npos; at = packet.find(open, at + 1)) {
    size_t end = at + open.size();
    if (end < packet.size() && IsNameEnd(packet[end])) return at;
  }
  return std::string::npos;
}

// Finds the attribute `qname=` after a blank; returns its position or npos.
size_t FindAttribute(const std::string& packet, const std::string& qname) {
  for (size_t at = packet.find(qname); at != std::string::npos; at = packet.find(qname, at + 1)) {
    if (at == 0 || !IsBlank(packet[at - 1])) continue;
    size_t eq = at + qname.size();
    while (eq < packet.size() && (packet[eq] == ' ' || packet[eq] == '\t')) ++eq;
    if (eq < packet.size() && packet[eq] == '=') return at;
  }
  return std::string::npos;
}

std::string ElementText(const std::string& qname, const std::string& escaped, Form form) {
  switch (form) {
    case Form::Alt:
      return "<" + qname + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" + escaped + "</rdf:li></rdf:Alt></" + qname + ">";
    case Form::Seq:
      return "<" + qname + "><rdf:Seq><rdf:li>" + escaped + "</rdf:li></rdf:Seq></" + qname + ">";
    case Form::Bag: {
      // Keywords: one item for each, as they are separated in the text.
      std::string items;
      size_t start = 0;
      while (start <= escaped.size()) {
        size_t end = escaped.find_first_of(",;", start);
        if (end == std::string::npos) end = escaped.size();
        std::string item = escaped.substr(start, end - start);
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (!item.empty()) items += "<rdf:li>" + item + "</rdf:li>";
        start = end + 1;
      }
      return "<" + qname + "><rdf:Bag>" + items + "</rdf:Bag></" + qname + ">";
    }
    default:
      return "<" + qname + ">" + escaped + "</" + qname + ">";
  }
}

bool IsNameChar(char16_t c, bool first) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') return true;
  if (c >= 0x80 && c != kNameEscape && !(c >= 0xD800 && c <= 0xDFFF)) return true;
  return !first && ((c >= u'0' && c <= u'9') || c == u'-' || c == u'.');
}

}  // namespace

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

std::string GetProperty(const std::string& packet, const std::string& prefix, const std::string& local) {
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

bool PutProperty(std::string& packet, const std::string& nsUri, const std::string& prefix, const std::string& local,
                 const std::string& value, Form form) {
  const size_t rdfEnd = packet.rfind("</rdf:RDF>");
  if (rdfEnd == std::string::npos) return false;
  const std::string qname = prefix + ":" + local;
  const std::string escaped = XmlEscape(value);
  size_t at = FindElement(packet, qname);
  if (at != std::string::npos) {
    size_t gt = packet.find('>', at);
    size_t end;
    if (gt != std::string::npos && packet[gt - 1] == '/') {
      end = gt + 1;
    } else {
      size_t close = packet.find("</" + qname, at);
      size_t closeEnd = close == std::string::npos ? std::string::npos : packet.find('>', close);
      if (closeEnd == std::string::npos) return false;
      end = closeEnd + 1;
    }
    packet.replace(at, end - at, ElementText(qname, escaped, form));
    return true;
  }
  if ((at = FindAttribute(packet, qname)) != std::string::npos) {
    size_t q1 = packet.find_first_of("\"'", at + qname.size());
    size_t q2 = q1 == std::string::npos ? q1 : packet.find(packet[q1], q1 + 1);
    if (q2 == std::string::npos) return false;
    packet.replace(q1 + 1, q2 - q1 - 1, escaped);
    return true;
  }
  const std::string declaration = "<rdf:Description rdf:about=\"\" xmlns:" + prefix + "=\"" + XmlEscape(nsUri) + "\"";
  const std::string description =
      form == Form::Attribute
          ? declaration + " " + qname + "=\"" + escaped + "\"/>\n"
          : declaration + ">\n" + ElementText(qname, escaped, form) + "\n</rdf:Description>\n";
  packet.insert(rdfEnd, description);
  return true;
}

std::string NewPacket() {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "</rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";
}

std::string EscapeName(const std::u16string& name) {
  std::u16string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (IsNameChar(c, out.empty())) {
      out += c;
      continue;
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
    out += kNameEscape;
    for (const char* d = digits; *d; ++d) out += static_cast<char16_t>(*d);
  }
  return QvUtf16ToUtf8(out);
}

}  // namespace xmp
}  // namespace pdf
}  // namespace host
