/*
 * Converts between absolute and relative paths purely as text. Both directions split their inputs
 * with Components, edit the resulting list and rebuild it with Join, so doubled, leading and
 * trailing backslashes vanish on the way. One set of templates serves narrow and wide strings, and
 * the public functions only pick the character type.
 */
#include "foundation/RelativePath.h"

#include <vector>

namespace {

template <class Ch>
std::vector<CStringT<Ch>> Components(const CStringT<Ch>& path) {
  std::vector<CStringT<Ch>> parts;
  int start = 0;
  const int n = path.GetLength();
  // Runs one step past the last character so that the final component is closed like the others;
  // empty components are dropped.
  for (int i = 0; i <= n; ++i) {
    if (i == n || path[i] == Ch('\\')) {
      if (i > start) parts.push_back(path.Mid(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

template <class Ch>
CStringT<Ch> Join(const std::vector<CStringT<Ch>>& parts) {
  CStringT<Ch> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += Ch('\\');
    out += parts[i];
  }
  return out;
}

template <class Ch>
CStringT<Ch> Relative(const CStringT<Ch>& target, const CStringT<Ch>& base) {
  const auto t = Components(target);
  const auto b = Components(base);
  size_t common = 0;
  while (common < t.size() && common < b.size() && t[common] == b[common]) ++common;
  std::vector<CStringT<Ch>> parts;
  const Ch up[] = {Ch('.'), Ch('.'), 0};
  // One ".." for each base component beyond the shared prefix: target a\b\c against base a\x\y
  // gives ..\..\b\c. Equal paths give an empty string.
  for (size_t i = common; i < b.size(); ++i) parts.emplace_back(up);
  for (size_t i = common; i < t.size(); ++i) parts.push_back(t[i]);
  return Join(parts);
}

template <class Ch>
CStringT<Ch> Resolve(const CStringT<Ch>& relative, const CStringT<Ch>& base) {
  auto parts = Components(base);
  const Ch up[] = {Ch('.'), Ch('.'), 0};
  for (const auto& part : Components(relative)) {
    if (part == up) {
      // A ".." with nothing left to remove is ignored.
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  return Join(parts);
}

}  // namespace

CStringW MakeRelativePathW(const CStringW& target, const CStringW& baseFolder) { return Relative(target, baseFolder); }
CString MakeRelativePath(const CString& target, const CString& baseFolder) { return Relative(target, baseFolder); }
CStringW ResolveRelativePathW(const CStringW& relative, const CStringW& baseFolder) {
  return Resolve(relative, baseFolder);
}
CString ResolveRelativePath(const CString& relative, const CString& baseFolder) { return Resolve(relative, baseFolder); }
