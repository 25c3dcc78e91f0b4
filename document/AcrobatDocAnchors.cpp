// Page anchors of a document: keywords, counts from the end, named destinations, bookmark titles, page
// labels and page numbers.
#include <cctype>
#include <climits>
#include <cstdlib>

#include "document/AcrobatAction.h"
#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"
#include "document/NamedDestinations.h"
#include "document/PageAnchors.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The leading decimal number (blanks skipped, sign read), kept inside the 32-bit range.
long long LeadingNumber(const char* text) {
  // strtoll stops at the 64-bit limits instead of wrapping, so even a very long row of digits
  // comes out as INT_MAX. Text without a leading number gives 0.
  const long long n = strtoll(text, nullptr, 10);
  return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : n;
}

bool StartsWith(const CString& text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// Sums and negations are done in 64 bits and brought back here: negating INT_MIN gives 2147483648,
// which becomes INT_MAX instead of overflowing.
int Clamp(long long value) { return static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value); }

}  // namespace

// Splits the text from `start` into a reference and a signed shift. "d:Intro>>2" with start 2
// finds the mark at 7 and gives "Intro" and 2; "<<2" gives -2. "<<" is searched first, so it wins
// over a ">>" in the same text. The search begins at start + 1, so a mark right at the start
// belongs to the reference.
bool ParsePageAnchorOffset(const CString& anchor, int start, CString& reference, int& offset) {
  offset = 0;
  for (const char* mark : {"<<", ">>"}) {
    const int at = anchor.Find(mark, start + 1);
    if (at < 0) continue;
    const CString after = anchor.Mid(at + 2);
    // A mark with nothing behind it is still cut off the reference and leaves the shift at 0.
    if (!after.IsEmpty()) offset = Clamp(mark[0] == '<' ? -LeadingNumber(after) : LeadingNumber(after));
    reference = anchor.Mid(start, at - start);
    return !reference.IsEmpty();
  }
  reference = anchor.Mid(start);
  return !reference.IsEmpty();
}

// Gives a zero-based page. The forms are tried from the most specific to plain numbers. Keywords
// and prefixes are matched on the lower-case copy, while references are cut from the original
// text, so names, titles and labels keep their case.
bool CAcrobatDoc::ResolvePageAnchor(const CString& anchor, int& page) const {
  page = -1;
  if (!m_pdDoc) return false;
  CString lower = anchor;
  lower.MakeLower();
  const int count = GetNumPages();
  if (lower == "last") {
    page = count - 1;
    return true;
  }
  // True with page still -1: the place ahead of the first page is a valid answer, so callers can't
  // take -1 alone as failure.
  if (lower == "beforefirst" || lower == "before first" || lower == "asfirst" || lower == "before") return true;
  if (StartsWith(lower, "r:")) {
    const CString rest = anchor.Mid(2);
    // The digit test refuses a sign or blank after the colon. In a document of 10 pages "r:1"
    // gives 9 and "r:3" gives 7; a number outside 1 to 10 falls through to the final false.
    if (!rest.IsEmpty() && isdigit(static_cast<unsigned char>(rest[0]))) {
      const long long n = LeadingNumber(rest);
      if (n >= 1 && n <= count) {
        page = static_cast<int>(count - n);
        return true;
      }
    }
  }
  const char kind = lower.GetLength() >= 2 && lower[1] == ':' ? lower[0] : '\0';
  if (kind == 'd' || kind == 'b' || kind == 'l') {
    CString reference;
    int offset = 0;
    ParsePageAnchorOffset(anchor, 2, reference, offset);
    const bool found = kind == 'd'   ? FindNamedDestPage(reference, page)
                       : kind == 'b' ? FindBookmarkPage(reference, page)
                                     : FindPageByLabel(reference, page);
    // Added in 64 bits so that a huge shift can't overflow. The shift is applied whether or not
    // the reference was found, so the page means something only when the result is true.
    page = Clamp(static_cast<long long>(page) + offset);
    return found;
  }
  // Plain numbers count from 1, negative ones from the end. With 10 pages "3" gives 2, "-1" gives
  // 9 and "-25" is held at 0, while "11" and "0" fail.
  if (!anchor.IsEmpty() && (isdigit(static_cast<unsigned char>(anchor[0])) || anchor[0] == '-')) {
    const long long n = LeadingNumber(anchor);
    if (n >= 1) {
      if (n > count) return false;
      page = static_cast<int>(n - 1);
      return true;
    }
    if (n < 0) {
      page = count + n < 0 ? 0 : static_cast<int>(count + n);
      return true;
    }
  }
  return false;
}

bool CAcrobatDoc::FindPageByLabel(const char* label, int& page) const {
  page = -1;
  if (!m_pdDoc || label == nullptr) return false;
  DURING
    page = PDDocFindPageNumForLabel(m_pdDoc, label, static_cast<ASInt32>(strlen(label)));
  HANDLER
    page = -1;
  END_HANDLER
  return page >= 0;
}

// The label goes through the ANSI code page, so characters it lacks can't be matched.
bool CAcrobatDoc::FindPageByLabelW(const WCHAR* label, int& page) const {
  page = -1;
  return label != nullptr && FindPageByLabel(CString(CStringW(label)), page);
}

bool CAcrobatDoc::FindBookmarkPage(const char* title, int& page) const {
  return FindBookmarkPageW(CStringW(title ? title : ""), page);
}

bool CAcrobatDoc::FindBookmarkPageW(const CStringW& title, int& page) const {
  page = -1;
  if (!m_pdDoc) return false;
  bool found = false;
  DURING
    PDBookmark root = NullBookmark();
    PDBookmark match = NullBookmark();
    CAcrobatBookmark(GetBookmarkRoot(root)).FindByTitle(match, title, false, false);
    const CAcrobatBookmark bookmark(match);
    // A bookmark with another kind of action counts as not found, even when its title matches.
    if (bookmark.IsValid() && bookmark.IsGoToAction()) {
      // A GoTo that leads nowhere names no page.
      found = CAcrobatAction(PDBookmarkGetAction(match), m_pdDoc).GetTargetPage(&page) && page >= 0;
    }
  HANDLER
    found = false;
  END_HANDLER
  if (!found) page = -1;
  return found;
}

bool CAcrobatDoc::FindNamedDestPage(const char* name, int& page) const {
  page = -1;
  if (!m_pdDoc || name == nullptr) return false;
  bool found = false;
  DURING
    PDViewDestination dest{0, 0};
    // Older files keep their names in the catalog's "Dests" dictionary instead of the name tree.
    const CosObj dests = GetCatalogDestsDictionary(m_pdDoc);
    // The name tree is asked first, and the dictionary is searched only when the tree doesn't know
    // the name. The type test comes before CosDictGet because a catalog need not have that
    // dictionary.
    const bool known = GetNamedDestinationPage(m_pdDoc, name, dest) ||
                       (CosObjGetType(dests) == CosDict &&
                        ViewDestinationFromValue(CosDictGet(dests, ASAtomFromString(name)), dest));
    if (known) {
      ASInt32 index = -1;
      PDViewDestGetAttr(dest, &index, nullptr, nullptr, nullptr);
      page = index;
      found = page >= 0;
    }
  HANDLER
    found = false;
  END_HANDLER
  if (!found) page = -1;
  return found;
}
