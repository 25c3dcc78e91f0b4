// The text of an XMP packet read and changed in place: one property at a time, the rest of the packet
// (its other properties, layout and padding) left as it was.
#pragma once

#include <string>

namespace host {
namespace pdf {
namespace xmp {

// How a property's value is written.
enum class Form {
  Element,    // a simple value, a new property written as an element
  Attribute,  // a simple value, a new property written as an attribute of its description
  Alt,        // a language alternative with the one item "x-default" (dc:title, dc:description)
  Seq,        // an ordered array of one item (dc:creator)
  Bag,        // an unordered array, one item for each part of the value between "," and ";" (dc:subject)
};

// The prefix for `ns`: the prefix the packet binds to the namespace URI `ns`, `ns` itself when the packet
// declares it as a prefix or it looks like one; empty otherwise.
std::string PrefixFor(const std::string& packet, const std::string& ns);

// The value of prefix:local (an array's first item); empty when absent.
std::string GetProperty(const std::string& packet, const std::string& prefix, const std::string& local);

// Replaces prefix:local with the value, or adds it in a description of its own that declares the
// namespace. False when the packet has no rdf:RDF to add to, or its property element is not closed.
bool PutProperty(std::string& packet, const std::string& nsUri, const std::string& prefix, const std::string& local,
                 const std::string& value, Form form);

// An empty packet.
std::string NewPacket();

// A name (UTF-8) as a local XML name: every character that cannot stand in one becomes U+2182 and four
// hexadecimal digits of its UTF-16 unit.
std::string EscapeName(const std::u16string& name);

}  // namespace xmp
}  // namespace pdf
}  // namespace host
