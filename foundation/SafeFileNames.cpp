/*
 * Checks, repairs and shortens single file names under Windows naming rules. MakeSafeFileNameW
 * repairs a name in place, while JoinSafeFileNameW refuses one that IsSafeFileNameW rejects. Both
 * rely on the same tests for device names and trailing dots or blanks. Two units of length are in
 * use: Cut counts UTF-16 units, FitFileTitleW counts UTF-8 bytes.
 */
#include "foundation/SafeFileNames.h"

#include "foundation/UniqueNames.h"

namespace {

bool IsTrailingJunk(WCHAR c) { return c == u'.' || c == u' '; }

void StripTrailingJunk(CStringW& name) {
  int length = name.GetLength();
  while (length > 0 && IsTrailingJunk(name[length - 1])) --length;
  name.Truncate(length);
}

// Cuts at a character count without splitting a surrogate pair.
void Cut(CStringW& name, int maxLength) {
  if (maxLength <= 0 || name.GetLength() <= maxLength) return;
  int cut = maxLength;
  if (cut > 0 && name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut;
  name.Truncate(cut);
}

// b must be upper-case ASCII, since only a is folded; the final length test rejects a longer a,
// such as "CONX" against "CON".
bool EqualsNoCase(const CStringW& a, const char* b) {
  int i = 0;
  for (; b[i]; ++i) {
    if (i >= a.GetLength()) return false;
    WCHAR c = a[i];
    if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - u'a' + u'A');
    if (c != static_cast<WCHAR>(b[i])) return false;
  }
  return i == a.GetLength();
}

// Bytes of the UTF-8 form of the character at i (a lone surrogate becomes U+FFFD) and its units.
int Utf8Bytes(const CStringW& text, int i, int& units) {
  const WCHAR c = text[i];
  units = 1;
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.GetLength() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    units = 2;
    return 4;
  }
  return 3;
}

int Utf8Length(const CStringW& text) {
  int bytes = 0;
  for (int i = 0, units = 0; i < text.GetLength(); i += units) bytes += Utf8Bytes(text, i, units);
  return bytes;
}

}  // namespace

bool IsReservedDeviceNameW(const CStringW& name) {
  // The device is named by the part before the first dot, trailing blanks ignored.
  const int dot = name.Find(u'.');
  CStringW base = dot < 0 ? name : name.Left(dot);
  base.TrimRight(u' ');
  for (const char* device : {"CON", "PRN", "AUX", "NUL"})
    if (EqualsNoCase(base, device)) return true;
  // Digits 1 to 9 only, so "COM0" and "COM10" pass as ordinary names.
  if (base.GetLength() == 4 && base[3] >= u'1' && base[3] <= u'9')
    return EqualsNoCase(base.Left(3), "COM") || EqualsNoCase(base.Left(3), "LPT");
  return false;
}

bool IsSafeFileNameW(const CStringW& name) {
  if (name.IsEmpty() || IsTrailingJunk(name[name.GetLength() - 1]) || IsReservedDeviceNameW(name)) return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    const WCHAR c = name[i];
    if (c == u'\\' || c == u'/' || c == u':' || c < 0x20) return false;
  }
  return true;
}

// Returns true when the name came through unchanged. A maxLength of zero or less sets no limit.
bool MakeSafeFileNameW(CStringW& name, int maxLength, LPCWSTR fallback) {
  const CStringW original = name;
  MakeValidFileNameW(name);
  Cut(name, maxLength);
  // Must follow the cut: "ab.cd" cut to 3 units leaves "ab.", which ends in a dot again.
  StripTrailingJunk(name);
  if (name.IsEmpty()) name = fallback;
  if (IsReservedDeviceNameW(name)) {
    // The prefix changes the part before the dot, so "CON.txt" becomes "_CON.txt"; it also adds a
    // unit, hence the second cut and strip.
    name = u"_" + name;
    Cut(name, maxLength);
    StripTrailingJunk(name);
  }
  return name == original;
}

bool JoinSafeFileNameW(const CStringW& folder, const CStringW& name, CStringW& path) {
  // On refusal path keeps its old value.
  if (!IsSafeFileNameW(name)) return false;
  path = folder;
  if (!path.IsEmpty() && path[path.GetLength() - 1] != u'\\') path += u'\\';
  path += name;
  return true;
}

// Returns true only when the title was cut. With 4 bytes left by the tail, "aéé" stops at 3 bytes,
// as the next é needs 2, and becomes "aé". A tail that uses up the whole budget empties the title.
bool FitFileTitleW(CStringW& title, const CStringW& tail) {
  const int budget = kMaxFileNameBytes - Utf8Length(tail);
  int bytes = 0, i = 0;
  for (int units = 0; i < title.GetLength(); i += units) {
    const int next = Utf8Bytes(title, i, units);
    if (bytes + next > budget) break;
    bytes += next;
  }
  if (i >= title.GetLength()) return false;
  title.Truncate(i);
  return true;
}
