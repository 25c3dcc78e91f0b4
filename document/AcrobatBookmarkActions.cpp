// What a bookmark does when clicked: new actions of each kind, the present action changed, views and
// titles. Each setter leaves the replaced action in the file: other bookmarks or links may share it, and
// an unreferenced one is dropped when the document is saved.
#include <cstring>
#include <vector>

#include "document/AcrobatAction.h"
#include "document/AcrobatBookmark.h"
#include "foundation/HostText.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinCrt.h"

namespace {

// The text form of an action is written and read back with this same separator in RebuildAction.
// Both directions must use one character, or the comparison there would reject each action.
const WCHAR kRebuildSeparator = u'\t';

// All four sides get the bit pattern 0x80000000, the lowest value of a signed 16.16 number
// (-32768.0), so the rectangle reads as having no coordinates rather than as one at the page
// origin.
ASFixedRect UndefinedRect() {
  const ASFixed undefined = static_cast<ASFixed>(0x80000000u);
  return ASFixedRect{undefined, undefined, undefined, undefined};
}

// The action `make` builds on a temporary action object of the bookmark's document, set on the bookmark.
template <class Make>
bool SetMadeAction(CAcrobatBookmark& bookmark, Make make) {
  // The validity test comes first because GetDocument is asked of the bookmark next.
  if (!bookmark.IsValid()) return false;
  CAcrobatAction made;
  // When the action cannot be made, the bookmark has not been touched yet and keeps its present
  // action.
  if (!make(made, bookmark.GetDocument())) return false;
  return bookmark.SetAction(made.m_action);
}

}  // namespace

// The setters that make a new action end here. An invalid action is refused before the host sees
// it, so this call cannot be used to clear an action; RemoveAction does that.
bool CAcrobatBookmark::SetAction(PDAction action) {
  if (!IsValid() || !PDActionIsValid(action)) return false;
  PDBookmarkSetAction(m_bookmark, action);
  return true;
}

// A "Fit" view shows the whole page and uses neither rectangle nor zoom, so the rectangle is left
// undefined and the zoom is a plain 1.0 (0x10000 in 16.16).
bool CAcrobatBookmark::SetGoToFit(int page) {
  const ASFixedRect rect = UndefinedRect();
  return SetGoTo(page, ASAtomFromString("Fit"), &rect, 0x10000);
}

// Page indexes count from 0. The lambda captures the arguments by reference, which works because
// SetMadeAction runs it before returning and does not keep it.
bool CAcrobatBookmark::SetGoTo(int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom) {
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateGoToPage(doc, page, fitType, rect, zoom);
  });
}

bool CAcrobatBookmark::SetGoToRemote(const CStringW& path, int page, const CStringW& fitType, const ASFixedRect* rect,
                                     ASFixed zoom) {
  const CASText fit(fitType);
  // Atoms are made from narrow strings, so the wide fit type goes through a host text first. That
  // text has to stay alive until the atom exists; afterwards the atom stands alone.
  const ASAtom atom = ASAtomFromString(fit.GetEncoded());
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateGoToRemoteFileView(doc, path, page, atom, rect, zoom);
  });
}

bool CAcrobatBookmark::SetGoToRemote(const char* path, int page, const char* fitType, const ASFixedRect* rect,
                                     ASFixed zoom) {
  // Both strings are tested before use: the fit type is turned into an atom and the path into a
  // wide string without a further check.
  if (path == nullptr || fitType == nullptr) return false;
  const ASAtom atom = ASAtomFromString(fitType);
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateGoToRemoteFileView(doc, CStringW(path), page, atom, rect, zoom);
  });
}

// The zero rectangle and zoom are only fillers, since a "Fit" destination has no use for them.
bool CAcrobatBookmark::SetGoToRemoteFit(const char* path, int page) {
  const ASFixedRect zeros{0, 0, 0, 0};
  return SetGoToRemote(path, page, "Fit", &zeros, 0);
}

// The target is given by name instead of page and view, so the other file's own destination of
// that name decides both.
bool CAcrobatBookmark::SetGoToRemoteNamedW(const CStringW& path, const CStringW& destination) {
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateFileAction(doc, path, destination);
  });
}

bool CAcrobatBookmark::SetGoToRemoteNamed(const char* path, const char* destination) {
  if (path == nullptr || destination == nullptr) return false;
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateGoToRemoteNamedA(doc, path, CString(destination));
  });
}

bool CAcrobatBookmark::SetJavaScript(const CStringW& script) {
  // The host text is built outside the lambda and lives until the action has been made from it.
  const CASText text(script);
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateJavaScriptFromASText(doc, text);
  });
}

bool CAcrobatBookmark::SetJavaScript(const char* script) {
  if (script == nullptr) return false;
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateJavaScript(doc, CStringW(script));
  });
}

bool CAcrobatBookmark::SetLaunch(const CStringW& path) {
  const CASText text(path);
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateLaunchFromASText(doc, text);
  });
}

// A named action carries the name of a command for the viewer to run, such as "NextPage" in the
// PDF standard, and no destination.
bool CAcrobatBookmark::SetNamedAction(const CStringW& menuItem) {
  const CASText text(menuItem);
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateNamedFromASText(doc, text);
  });
}

bool CAcrobatBookmark::SetNamedAction(const char* menuItem) {
  if (menuItem == nullptr) return false;
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateNamed(doc, menuItem);
  });
}

bool CAcrobatBookmark::SetUri(const CStringW& uri) {
  const CASText text(uri);
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateURIFromASText(doc, text);
  });
}

bool CAcrobatBookmark::SetUri(const char* uri) {
  if (uri == nullptr) return false;
  return SetMadeAction(*this, [&](CAcrobatAction& made, PDDoc doc) {
    return made.CreateURI(doc, uri);
  });
}

namespace {

// The bookmark's action, a new GoTo action set on it when it has none; false when neither works.
bool ActionForDestination(CAcrobatBookmark& bookmark, CAcrobatAction& action) {
  PDAction present = PDBookmarkGetAction(bookmark.m_bookmark);
  if (!PDActionIsValid(present)) {
    // A bookmark without an action gets an empty GoTo first, so that there is an object to write
    // the destination into. It is set on the bookmark before the destination is known.
    present = PDActionNew(bookmark.GetDocument(), ASAtomFromString("GoTo"));
    bookmark.SetAction(present);
  }
  // The wrapper refers to the action the bookmark already holds, not to a copy. The callers do not
  // call SetAction afterwards, so they depend on their change landing in this very object, and
  // whatever else shares the action sees it too.
  action = CAcrobatAction(present, bookmark.GetDocument());
  return true;
}

}  // namespace

bool CAcrobatBookmark::SetNamedDestination(ASText name) {
  if (!IsValid() || name == nullptr) return false;
  CAcrobatAction action;
  ActionForDestination(*this, action);
  return action.SetNamedDestinationText(name);
}

bool CAcrobatBookmark::SetNamedDestination(const char* name, bool unicode) {
  if (!IsValid() || name == nullptr) return false;
  CAcrobatAction action;
  ActionForDestination(*this, action);
  return action.SetNamedDestination(CString(name), unicode);
}

// With keepWide the name goes to the wide setter as it is; otherwise it is converted to a narrow
// string and stored with the unicode flag off.
bool CAcrobatBookmark::SetNamedDestination(const WCHAR* name, bool keepWide) {
  if (!IsValid() || name == nullptr) return false;
  CAcrobatAction action;
  ActionForDestination(*this, action);
  if (keepWide) return action.SetNamedDestinationW(CStringW(name));
  return action.SetNamedDestination(CString(CStringW(name)), false);
}

// Unlike the named destination setters, this makes no action for a bookmark that has none; the
// answer is then whatever the wrapper gives for the action it was handed.
bool CAcrobatBookmark::SetNewWindow(int mode) {
  if (!IsValid()) return false;
  CAcrobatAction action(PDBookmarkGetAction(m_bookmark), GetDocument());
  return action.SetNewWindow(mode);
}

bool CAcrobatBookmark::RemoveAction(bool includeDescendants) {
  if (!IsValid()) return false;
  PDBookmarkRemoveAction(m_bookmark);
  if (includeDescendants) {
    CPDBookmarkArray children;
    CollectChildren(children);
    // Only direct children are collected; the recursive call takes care of the levels below.
    // Results of the children are not passed on.
    for (INT_PTR i = 0; i < children.GetSize(); ++i) CAcrobatBookmark(children[i]).RemoveAction(true);
  }
  return true;
}

bool CAcrobatBookmark::RebuildAction() {
  if (!IsValid()) return false;
  // A bookmark without an action skips the rebuilding and is only relinked.
  if (HasAction(false)) {
    CAcrobatAction present(PDBookmarkGetAction(m_bookmark), GetDocument());
    CStringW text;
    if (!present.GetDescriptionW(text, false, false, kRebuildSeparator)) return false;
    // The text form cannot carry every kind, nor values holding the separator: only an action that reads
    // back as the same kind with the same text replaces the present one.
    CAcrobatAction rebuilt;
    CStringW again;
    // The order of the tests matters: the subtype and text of the rebuilt action are read only
    // once it parsed and is valid. A failure leaves the bookmark with its present action and its
    // place in the tree.
    if (!rebuilt.CreateFromTextW(GetDocument(), text, kRebuildSeparator) || !rebuilt.IsValid() ||
        rebuilt.GetSubtype() != present.GetSubtype() ||
        !rebuilt.GetDescriptionW(again, false, false, kRebuildSeparator) || again != text)
      return false;
    SetAction(rebuilt.m_action);
  }
  Relink();
  return true;
}

// Moves the destination by `offset` pages with the same view. False also when the target lies
// outside the document, whether or not the action was removed then.
bool CAcrobatBookmark::ShiftDestPage(int offset, bool removeWhenOutside) {
  if (!IsValid()) return false;
  int page = -1;
  ASAtom fitType = ASAtomNull;
  ASFixedRect rect{};
  ASFixed zoom = 0;
  if (!GetDestinationView(page, fitType, rect, zoom)) return false;
  // Added in 64 bits so that a large offset cannot overflow. In a document of 10 pages, page 7
  // with offset 2 gives 9, the last page; page 3 with offset -4 gives -1 and counts as outside.
  const long long target = static_cast<long long>(page) + offset;
  if (target >= 0 && target < PDDocGetNumPages(GetDocument())) {
    // The view is already held in local variables, so the old action can go before the new one is
    // made from them.
    RemoveAction(false);
    return SetGoTo(static_cast<int>(target), fitType, &rect, zoom);
  }
  if (removeWhenOutside) RemoveAction(false);
  return false;
}

bool CAcrobatBookmark::SetDestinationView(const char* fitType, const ASFixedRect* rect, ASFixed zoom, bool keepPosition,
                                          bool updateNamedDest) {
  if (!IsValid() || fitType == nullptr) return false;
  const PDAction present = PDBookmarkGetAction(m_bookmark);
  if (!PDActionIsValid(present)) return false;
  // A GoToR destination lies in another file, so its page is not one of this document's and takes
  // a separate route.
  if (PDActionGetSubtype(present) == ASAtomFromString("GoToR"))
    return SetRemoteDestinationView(fitType, rect, zoom, keepPosition);
  CAcrobatAction action(present, GetDocument());
  bool replaced = false;
  if (!action.SetDestinationView(fitType, rect, zoom, keepPosition, updateNamedDest, replaced)) return false;
  // The wrapper reports through `replaced` that it now holds a different action, which the
  // bookmark does not know yet. Without this call the new view would be lost; an action changed in
  // place needs nothing more.
  return !replaced || SetAction(action.m_action);
}

bool CAcrobatBookmark::SetRemoteDestinationView(const char* fitType, const ASFixedRect* rect, ASFixed zoom,
                                                bool keepPosition) {
  if (!IsValid()) return false;
  CAcrobatAction action(PDBookmarkGetAction(m_bookmark), GetDocument());
  return action.SetRemoteDestinationView(fitType, rect, zoom, keepPosition);
}

bool CAcrobatBookmark::SetViewXYZ(const ASFixedRect* rect) {
  return SetDestinationView("XYZ", rect, 0x10000, true, false);
}
bool CAcrobatBookmark::SetViewFit(const ASFixedRect* rect) { return SetDestinationView("Fit", rect, 0, true, false); }
bool CAcrobatBookmark::SetViewFitH(const ASFixedRect* rect) {
  return SetDestinationView("FitH", rect, 0x10000, true, false);
}
bool CAcrobatBookmark::SetViewFitBH(const ASFixedRect* rect) {
  return SetDestinationView("FitBH", rect, 0x10000, true, false);
}
// In an "XYZ" destination a zoom of 0 means that the reader's current zoom is kept, while
// SetViewXYZ asks for 1.0.
bool CAcrobatBookmark::SetViewXYZInheritZoom(const ASFixedRect* rect) {
  return SetDestinationView("XYZ", rect, 0, false, false);
}

// Only the crop box of `page` is read; the page itself does not become the destination.
bool CAcrobatBookmark::SetViewToPageCropBox(PDPage page) {
  if (!IsValid() || page == nullptr) return false;
  ASFixedRect box{};
  PDPageGetCropBox(page, &box);
  return SetDestinationView("XYZ", &box, 0, false, true);
}

bool CAcrobatBookmark::SetDestinationXYZ() {
  const ASFixedRect zeros{0, 0, 0, 0};
  return SetDestinationView("XYZ", &zeros, 0, true, true);
}

bool CAcrobatBookmark::SetTitle(const CStringW& title) {
  if (!IsValid()) return false;
  const CASText text(title);
  ASInt32 length = 0;
  // PDF text may be UTF-16 with zero bytes inside, so the length travels with the bytes. The copy
  // belongs to this method and is freed once the host has taken the title.
  char* bytes = ASTextGetPDTextCopy(text, &length);
  PDBookmarkSetTitle(m_bookmark, bytes, length);
  ASfree(bytes);
  return true;
}

bool CAcrobatBookmark::SetTitleFromHostText(const char* text, bool useUnicode) {
  if (!IsValid() || text == nullptr) return false;
  const size_t length = std::strlen(text);
  // Room for four bytes per input byte plus 16: a text of 5 bytes gets 36, where UTF-16 with its
  // mark needs at most 12.
  std::vector<char> buffer(length * 4 + 16, 0);
  const ASInt32 written = PDXlateToPDFDocEncEx(useUnicode, text, static_cast<ASUns32>(length), buffer.data(),
                                               static_cast<ASUns32>(buffer.size()));
  // A negative count from the conversion is taken as no bytes, which gives an empty title.
  PDBookmarkSetTitle(m_bookmark, buffer.data(), written < 0 ? 0 : written);
  return true;
}

bool CAcrobatBookmark::CopyTitleFrom(PDBookmark source) {
  if (!IsValid() || !PDBookmarkIsValid(source)) return false;
  // The first call has no buffer and only asks for the length. The bytes are then copied
  // undecoded, so the title keeps the encoding it has in the source.
  const ASInt32 n = PDBookmarkGetTitle(source, nullptr, 0);
  std::vector<char> buffer(static_cast<size_t>(n < 0 ? 0 : n) + 4, 0);
  PDBookmarkGetTitle(source, buffer.data(), n + 2);
  PDBookmarkSetTitle(m_bookmark, buffer.data(), n);
  return true;
}

// Takes the bookmark out of the tree and puts it back at the same place. The neighbours must be
// read before the unlinking, which cuts those ties. With A, B, C, relinking B adds it after A;
// relinking A, which has no predecessor, adds it before B; an only child goes back under its
// parent.
void CAcrobatBookmark::Relink() {
  if (!IsValid()) return;
  const PDBookmark parent = PDBookmarkGetParent(m_bookmark);
  const PDBookmark prev = PDBookmarkGetPrev(m_bookmark);
  const PDBookmark next = PDBookmarkGetNext(m_bookmark);
  PDBookmarkUnlink(m_bookmark);
  if (PDBookmarkIsValid(prev))
    PDBookmarkAddNext(prev, m_bookmark);
  else if (PDBookmarkIsValid(next))
    PDBookmarkAddPrev(next, m_bookmark);
  else
    PDBookmarkAddChild(parent, m_bookmark);
}
