// HTML stamp templates: a file read as a template, saved and read again gives the same values, groups and
// comments; and the declarations read are those the declaration pattern of the template format finds,
// match after match, as a regular expression reads them.
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "document/HtmlStamp.h"
#include "foundation/RegularExpression.h"
#include "platform/win/Utf.h"

namespace {

typedef std::map<std::string, std::string> TextMap;

std::string Utf8(const CStringW& text) {
  return QvUtf16ToUtf8(std::u16string_view(text.GetString(), static_cast<size_t>(text.GetLength())));
}

TextMap Entries(const CMapStringWToStringW& map) {
  TextMap out;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    CStringW key, value;
    map.GetNextAssoc(pos, key, value);
    out[Utf8(key)] = Utf8(value);
  }
  return out;
}

// The declarations as the pattern finds them, each search starting one character after the last match.
void ReadByPattern(const CStringW& html, TextMap& values, TextMap& groups, TextMap& comments) {
  values = {{"Hidden_Zoom_Preview", "100%"}};
  CRegularExpression re;
  if (!re.CompileW(u"^\\s*--([\\w\\-]+)\\s*[:]\\s*([^;]+);\\s*(/[*][\\w ,;\\-:.!]+[*]/)?", 0)) __builtin_trap();
  std::string group = "General";
  int start = 0, position = 0, length = 0;
  CStringW match;
  CStringWArray found;
  while (start <= html.GetLength() && re.FindWithGroupsW(html, start, 0, position, length, match, found)) {
    if (found.GetSize() >= 2) {
      const std::string name = Utf8(found[0]), value = Utf8(found[1]);
      if (CStringW(found[0]).CompareNoCase(u"Group--") == 0) {
        group = value;
      } else {
        values[name] = value;
        groups[name] = group;
        if (found.GetSize() >= 3) comments[name] = Utf8(found[2]);
      }
    }
    start = position + 1;
  }
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateUserFolders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qvfuzz::InputFile input(data, size, ".html");
  if (input.Path().empty()) return 0;
  CHtmlStamp stamp;
  if (!stamp.LoadFromFile(CStringW(QvUtf8ToUtf16("Z:" + input.Path()).c_str()))) return 0;

  // The pattern stops at a NUL character, where the template reader goes on.
  if (stamp.Html.Find(u'\0') < 0 && size <= 16384) {
    TextMap values, groups, comments;
    ReadByPattern(stamp.Html, values, groups, comments);
    Check(values == Entries(stamp.Values));
    Check(groups == Entries(stamp.Groups));
    Check(comments == Entries(stamp.Comments));
  }

  const CStringW saved(QvUtf8ToUtf16("Z:" + qvfuzz::PrivateUserFolders() + "/saved.html").c_str());
  Check(stamp.SaveToFile(saved));
  CHtmlStamp again;
  Check(again.LoadFromFile(saved));
  Check(Entries(again.Values) == Entries(stamp.Values));
  Check(Entries(again.Groups) == Entries(stamp.Groups));
  Check(Entries(again.Comments) == Entries(stamp.Comments));
  return 0;
}
