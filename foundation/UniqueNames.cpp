/*
 * Finds free names by trial and cleans names by scanning them character by character. The numbered
 * disk variants, apart from those for folders, share Number, which takes the test for "taken" and
 * an optional step that shortens the name. The cleaners cut to length first and then replace, so
 * that the result stays within the limit. The name sets pass every name through SetKey, and the
 * functions that make a name unique in a set also enter it there. The disk functions create
 * nothing, so a name is free only as of the moment it was tested.
 */
#include "foundation/UniqueNames.h"

#include <string>

#include "foundation/CharClasses.h"
#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "foundation/SafeFileNames.h"
#include "foundation/StringEscaping.h"
#include "platform/mfc/CFile.h"

namespace {

const char kInvalidFileNameChars[] = "\"/*?<>:|\t\n\r";
const int kMaxFileNameLength = 240;

template <class Ch>
bool InSet(Ch c, const char* set) {
  // The loop ends at the set's own terminator, so a NUL character is never found here; the narrow
  // cleaners catch it with IsControlA.
  for (const char* p = set; *p; ++p)
    if (c == static_cast<Ch>(static_cast<unsigned char>(*p))) return true;
  return false;
}

// Splits a path into the rest and the extension (the rule of GetFileExtension).
template <class Ch>
void SplitExtension(const CStringT<Ch>& path, CStringT<Ch>& rest, CStringT<Ch>& extension) {
  const int dot = path.ReverseFind(Ch('.'));
  const int slash = path.ReverseFind(Ch('\\'));
  // A dot before the last backslash belongs to a folder: "C:\a.b\file" has no extension. Only the
  // last dot counts, so "v1.tar.gz" splits into "v1.tar" and "gz".
  if (dot >= 0 && dot > slash) {
    rest = path.Left(dot);
    extension = path.Mid(dot + 1);
  } else {
    rest = path;
    extension.Empty();
  }
}

// Leaves the name before the number as it is.
struct KeepName {
  template <class S>
  void operator()(S&, const S&) const {}
};

// Tries 1, 2, 3 and so on until `taken` says no, and writes `path` only then. With "a.txt" and
// "a_1.txt" taken the result is "a_2.txt". There is no upper limit, so `taken` has to turn false
// at some number.
template <class Ch, class Taken, class Cut = KeepName>
void Number(CStringT<Ch>& path, const Ch* before, const Ch* after, Taken taken, Cut cut = Cut()) {
  if (!taken(path)) return;
  CStringT<Ch> rest;
  CStringT<Ch> extension;
  SplitExtension(path, rest, extension);
  for (int n = 1;; ++n) {
    CStringT<Ch> suffix(before);
    for (char digit : std::to_string(n)) suffix += Ch(digit);
    suffix += after;
    if (!extension.IsEmpty()) suffix += Ch('.') + extension;
    // Each round starts again from the bare rest, so numbers do not pile up and a cut made for one
    // suffix does not carry over to the next.
    CStringT<Ch> candidate = rest;
    // The suffix already holds the number and the extension, since both need room beside the name.
    cut(candidate, suffix);
    candidate += suffix;
    if (!taken(candidate)) {
      path = candidate;
      return;
    }
  }
}

// Cuts narrow text at a byte count without splitting a UTF-8 sequence.
void CutUtf8(CString& s, int maxBytes) {
  if (s.GetLength() <= maxBytes) return;
  // s[cut] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), its character
  // began earlier and has to go as a whole: a two-byte character at 239 and 240 moves a cut at 240
  // back to 239.
  int cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  s.Truncate(cut);
}

// Cuts wide text without splitting a surrogate pair.
void CutUtf16(CStringW& s, int maxUnits) {
  if (maxUnits < 0) maxUnits = 0;
  if (s.GetLength() <= maxUnits) return;
  int cut = maxUnits;
  // Reading s[cut] is within the text because the length is above maxUnits here. With a pair at 9
  // and 10, a cut at 10 moves back to 9.
  if (cut > 0 && IsHighSurrogateW(s[cut - 1]) && IsLowSurrogateW(s[cut])) --cut;
  s.Truncate(cut);
}

bool IsControlA(char c) {
  // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control
  // character.
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 32 || u == 127;
}

// The collapsing rule, from the last character to the first: the last invalid character becomes '_', an
// invalid one before '_' disappears, any other becomes '_'. `invalidAt` answers for index i and gives the
// units of the character there (a valid surrogate pair is one character).
template <class Ch, class InvalidAt>
bool Collapse(CStringT<Ch>& s, InvalidAt invalidAt) {
  bool unchanged = true;
  std::basic_string<Ch> text(s.GetString(), static_cast<size_t>(s.GetLength()));
  // Going backwards, an edit changes only what lies at or behind `start`, so the indices still to
  // come stay right. "a<>b" first becomes "a<_b" and then "a_b"; an underscore that was there
  // before takes in its invalid neighbour too, so "a?_b" also gives "a_b".
  for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
    int start = i;
    // Step back over a surrogate pair so that it is judged as one character.
    if (i > 0 && sizeof(Ch) == 2 && IsLowSurrogateW(static_cast<WCHAR>(text[i])) &&
        IsHighSurrogateW(static_cast<WCHAR>(text[i - 1])))
      start = i - 1;
    int units = 1;
    if (!invalidAt(text, start, units)) {
      i = start;
      continue;
    }
    unchanged = false;
    // Nothing follows, so there is no character to compare with, and the next test would look past
    // the end.
    if (start + units >= static_cast<int>(text.size())) {
      text.replace(start, units, 1, Ch('_'));
    } else if (text[start + units] == Ch('_')) {
      text.erase(start, units);
    } else {
      text.replace(start, units, 1, Ch('_'));
    }
    i = start;
  }
  s = CStringT<Ch>(text.data(), static_cast<int>(text.size()));
  return unchanged;
}

// `units` comes back as the length of the character at i, which the callers use to replace or step
// over it whole.
bool InvalidWideAt(const std::u16string& t, int i, int& units, bool backslash, const char* set) {
  const unsigned int cp = CodePointAtW(t.data(), static_cast<int>(t.size()), i, units);
  // The limit of 0x80 has to come before the cast to char: U+013A would otherwise be cut to 0x3A
  // and be taken for ":".
  if (cp < 0x80 && (InSet(static_cast<char>(cp), set) || (backslash && cp == '\\'))) return true;
  return !IsPrintableCodePoint(cp);
}

}  // namespace

CString GetInvalidFileNameChars() { return CString(kInvalidFileNameChars); }

bool MakeUniqueFileNameW(CStringW& path) {
  Number(path, u"_", u"", [](const CStringW& p) { return FileExistsW(p); });
  return true;
}

bool MakeUniqueFittingFileNameW(CStringW& path) {
  const auto cut = [](CStringW& rest, const CStringW& suffix) {
    // Only the part behind the last backslash is shortened; the folder is put back untouched. For
    // a bare name `slash` is -1, and Mid(0) and Left(0) still give the right pieces.
    const int slash = rest.ReverseFind(u'\\');
    CStringW title = rest.Mid(slash + 1);
    if (FitFileTitleW(title, suffix)) rest = rest.Left(slash + 1) + title;
  };
  Number(path, u"_", u"", [](const CStringW& p) { return FileExistsW(p); }, cut);
  return true;
}

bool MakeUniqueFileName(CString& path) {
  Number(path, "_", "", [](const CString& p) { return FileExists(p); });
  return true;
}

bool MakeUniqueFileNameParenW(CStringW& path) {
  Number(path, u" (", u")", [](const CStringW& p) { return FileExistsW(p); });
  return true;
}

bool MakeUniqueFileNameParen(CString& path) {
  Number(path, " (", ")", [](const CString& p) { return FileExists(p); });
  return true;
}

bool MakeUniqueFolderName(CString& folder) {
  if (folder.IsEmpty()) return false;
  CString base(folder);
  // The number has to stand before the closing backslash: "C:\out\" becomes "C:\out_1\". The
  // backslash is added again at the end, also for a free path that came without one.
  if (base[base.GetLength() - 1] == '\\') base.Truncate(base.GetLength() - 1);
  CString candidate(base);
  CFileStatus status;
  for (int n = 1; CFile::GetStatus(candidate, status); ++n) candidate.Format("%s_%d", base.GetString(), n);
  folder = candidate + '\\';
  return true;
}

bool MakeUniqueFolderNameW(CStringW& folder) {
  if (folder.IsEmpty()) return false;
  CStringW base(folder);
  if (base[base.GetLength() - 1] == u'\\') base.Truncate(base.GetLength() - 1);
  CStringW candidate(base);
  // Each candidate is formatted from `base`, not from the one before, so the second try is "out_2"
  // and not "out_1_2".
  for (int n = 1; FolderExistsW(candidate); ++n) candidate.Format(u"%s_%d", base.GetString(), n);
  folder = candidate + u'\\';
  return true;
}

bool MakeValidFileName(CString& name, char replacement) {
  bool unchanged = true;
  if (name.GetLength() > kMaxFileNameLength) {
    CutUtf8(name, kMaxFileNameLength);
    unchanged = false;
  }
  // One byte replaces one byte, so the length set by the cut still holds. Multi-byte UTF-8
  // characters pass unchanged, as both tests match only bytes below 0x80. `replacement` is not
  // tested itself and has to be a valid character.
  for (int i = 0; i < name.GetLength(); ++i) {
    const char c = name[i];
    if (InSet(c, kInvalidFileNameChars) || c == '\\' || IsControlA(c)) {
      name.SetAt(i, replacement);
      unchanged = false;
    }
  }
  return unchanged;
}

bool MakeValidFileNameW(CStringW& name) {
  bool unchanged = true;
  if (name.GetLength() > kMaxFileNameLength) {
    CutUtf16(name, kMaxFileNameLength);
    unchanged = false;
  }
  // Runs after the cut and never makes the name longer. Its result is kept in a variable so that
  // the cleaning takes place even when the name was already cut.
  const bool clean = Collapse(name, [](const std::u16string& t, int i, int& units) {
    return InvalidWideAt(t, i, units, true, kInvalidFileNameChars);
  });
  return unchanged && clean;
}

bool MakeValidNameCompactA(CString& name) {
  // Judges single bytes, so `units` is always 1, and the surrogate step in Collapse does not apply
  // to narrow text.
  return Collapse(name, [](const std::string& t, int i, int& units) {
    units = 1;
    return InSet(t[i], kInvalidFileNameChars) || IsControlA(t[i]);
  });
}

namespace {

// Replaces invalid characters left to right; true when none was found.
bool ReplaceInvalid(CStringW& s, WCHAR replacement, bool backslash, const char* set) {
  std::u16string text(s.GetString(), static_cast<size_t>(s.GetLength()));
  std::u16string out;
  bool unchanged = true;
  for (int i = 0; i < static_cast<int>(text.size());) {
    int units = 1;
    // An invalid surrogate pair gives one replacement, not two, so the output can be shorter than
    // the input.
    if (InvalidWideAt(text, i, units, backslash, set)) {
      out += replacement;
      unchanged = false;
    } else {
      out.append(text, i, units);
    }
    i += units;
  }
  s = CStringW(out.data(), static_cast<int>(out.size()));
  return unchanged;
}

}  // namespace

bool MakeValidFileNameExW(CStringW& name, WCHAR replacement, int maxLength) {
  bool unchanged = true;
  if (name.GetLength() > maxLength) {
    CutUtf16(name, maxLength);
    unchanged = false;
  }
  // The call stands to the left of && so that it runs even when the cut has already set
  // `unchanged` to false.
  unchanged = ReplaceInvalid(name, replacement, true, kInvalidFileNameChars) && unchanged;
  const WCHAR pair[] = {replacement, replacement, 0};
  const WCHAR one[] = {replacement, 0};
  while (name.Find(pair) >= 0) name.Replace(pair, one);
  return unchanged;
}

bool MakeValidPathW(CStringW& path, WCHAR replacement, int maxLength) {
  bool unchanged = true;
  if (path.GetLength() > maxLength) {
    CutUtf16(path, maxLength);
    unchanged = false;
  }
  // The set leaves out the colon and both slashes, and the backslash test is off, so that drive
  // and folders survive: "C:\a?b" with "_" becomes "C:\a_b". Runs of the replacement are not
  // merged here.
  return ReplaceInvalid(path, replacement, false, "<>?*|\"") && unchanged;
}

// Name sets.

namespace {
// Every lookup, insertion and removal has to use this key; a name stored in its own spelling would
// not be found again.
CStringW SetKey(const CStringW& name) {
  CStringW key(name);
  MakeLowerInvariant(key);
  return key;
}
}  // namespace

bool NameSetContains(const CNameSet& set, const CStringW& name) {
  CStringW value;
  return set.Lookup(SetKey(name), value) != FALSE;
}

// The value stays empty because only the key counts for membership; adding a name that is already
// there replaces its stored value with an empty one.
void NameSetAdd(CNameSet& set, const CStringW& name) { set.SetAt(SetKey(name), CStringW()); }

bool NameSetRemove(CNameSet& set, const CStringW& name) { return set.RemoveKey(SetKey(name)) != FALSE; }

void NameSetCopy(CNameSet& destination, const CNameSet& source) {
  // The destination is emptied first, so it must not be the same set as the source. The keys are
  // already folded and are copied as they are.
  destination.RemoveAll();
  POSITION pos = source.GetStartPosition();
  while (pos) {
    CStringW key;
    CStringW value;
    source.GetNextAssoc(pos, key, value);
    destination.SetAt(key, value);
  }
}

CStringW MakeNameUniqueInSet(CNameSet& set, const CStringW& name) {
  CStringW rest;
  CStringW extension;
  SplitExtension(name, rest, extension);
  CStringW result(name);
  // Only the set is asked, not the disk. With "A.txt" in the set, "a.txt" becomes "a (1).txt", and
  // because the result is added below, the same call again gives "a (2).txt".
  for (int n = 1; NameSetContains(set, result); ++n) {
    result.Format(u"%s (%d)", rest.GetString(), n);
    if (!extension.IsEmpty()) result += u'.' + extension;
  }
  NameSetAdd(set, result);
  return result;
}

// Goes through the wide form, so narrow and wide callers can share one set.
CString MakeNameUniqueInSet(CNameSet& set, const CString& name) {
  return CString(MakeNameUniqueInSet(set, CStringW(name)));
}

CStringW MakeNameUniqueInSetEx(CNameSet& set, const CStringW& name, bool skipDiskCheck) {
  CStringW result(name);
  if (!skipDiskCheck) MakeUniqueFileNameW(result);
  CStringW key = SetKey(result);
  CStringW value;
  for (int n = 1; set.Lookup(key, value); ++n) {
    CStringW insertion;
    insertion.Format(u" (%d)", n);
    // Key and result get the same insertion, so they stay the same name apart from case. Neither
    // is reset between rounds, so the insertions add up, unlike in MakeNameUniqueInSet.
    InsertBeforeExtensionW(key, insertion);
    InsertBeforeExtensionW(result, insertion);
  }
  // Here the value keeps the name in its own spelling, where NameSetAdd stores an empty one.
  set.SetAt(key, result);
  return result;
}
