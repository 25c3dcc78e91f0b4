#include "host/engine/content/NamedEncoding.h"

namespace host {
namespace content {

const char* const* FindNamedEncoding(const std::string& name) {
  for (const NamedEncodingTable& t : kNamedEncodings) {
    if (name == t.name) return t.glyphs;
  }
  return nullptr;
}

}  // namespace content
}  // namespace host
