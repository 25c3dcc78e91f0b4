// The checks before the XML reader: for any UTF-8 text, the nesting depth and attribute count measured
// beforehand are at least those of the tree the reader builds from it (also the part it builds before it
// stops at an error), so that no text passes the checks and then takes the reader deeper than allowed.
#include <tinyxml.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/XmlParsing.h"
#include "platform/win/Utf.h"

namespace {

// The deepest element level and the most attributes of one element in the tree, walked without recursion.
void TreeShape(const TiXmlNode* root, int& depth, int& attributes) {
  depth = attributes = 0;
  std::vector<std::pair<const TiXmlNode*, int>> open{{root, 0}};
  while (!open.empty()) {
    const auto [node, level] = open.back();
    open.pop_back();
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
      const TiXmlElement* element = child->ToElement();
      if (element == nullptr) continue;
      int count = 0;
      for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++count;
      if (count > attributes) attributes = count;
      if (level + 1 > depth) depth = level + 1;
      open.push_back({child, level + 1});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader is run unguarded here: only texts too small to take it anywhere dangerous.
  if (size > 3000) return 0;
  const std::string text = qvfuzz::Text(data, size);
  if (!QvUtf8IsValid(text)) return 0;
  int measuredDepth = 0, measuredAttributes = 0;
  MeasureXmlText(text.c_str(), measuredDepth, measuredAttributes);
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  int depth = 0, attributes = 0;
  TreeShape(&document, depth, attributes);
  const bool stoppedEarly = measuredDepth > kMaxXmlDepth || measuredAttributes > kMaxXmlAttributes;
  if (!stoppedEarly && (depth > measuredDepth || attributes > measuredAttributes)) __builtin_trap();
  return 0;
}
