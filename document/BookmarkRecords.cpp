#include "document/BookmarkRecords.h"

#include <algorithm>
#include <vector>

#include "document/AcrobatAction.h"
#include "document/ActionValidation.h"
#include "platform/hostapi/HostCalls.h"

bool CBookmarkTextDefinition::FromBookmark(PDBookmark bookmark, char separator, bool recursive) {
  Level = 0;
  Title.Empty();
  Action.Empty();
  ActionType = 0;
  Children.RemoveAll();
  const CAcrobatBookmark bm(bookmark);
  if (!bm.IsValid()) return false;
  bm.GetTitleW(Title, false);
  Level = PDBookmarkGetIndent(bookmark);
  CAcrobatAction action(PDBookmarkGetAction(bookmark), bm.GetDocument());
  if (action.IsValid()) {
    CStringW text;
    if (action.GetDescriptionW(text, false, false, static_cast<WCHAR>(static_cast<unsigned char>(separator))))
      Action = text;
    ActionType = action.GetSubtype();
  }
  if (recursive && PDBookmarkHasChildren(bookmark)) {
    for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); PDBookmarkIsValid(child);
         child = PDBookmarkGetNext(child)) {
      CBookmarkTextDefinition record;
      if (record.FromBookmark(child, separator, true)) Children.Add(record);
    }
  }
  return true;
}

bool LookupBookmarkInfo(const CBookmarkInfoCollection& collection, PDBookmark bookmark, CBookmarkInfo& info) {
  return collection.Map.Lookup(bookmark, info) != FALSE;
}

bool SetBookmarkEndPages(CBookmarkInfoCollection& collection, int pageCount) {
  if (collection.Map.GetCount() == 0) return false;
  // Unsigned, so that bookmarks without a page (-1) sort after every real page.
  std::vector<ASUns32> starts;
  starts.reserve(static_cast<size_t>(collection.Map.GetCount()) + 1);
  PDBookmark key{0, 0};
  CBookmarkInfo info;
  for (POSITION pos = collection.Map.GetStartPosition(); pos != nullptr;) {
    collection.Map.GetNextAssoc(pos, key, info);
    starts.push_back(static_cast<ASUns32>(info.StartPage));
  }
  starts.push_back(static_cast<ASUns32>(pageCount));
  std::sort(starts.begin(), starts.end());
  for (POSITION pos = collection.Map.GetStartPosition(); pos != nullptr;) {
    collection.Map.GetNextAssoc(pos, key, info);
    const ASUns32 start = static_cast<ASUns32>(info.StartPage);
    const auto next = std::upper_bound(starts.begin(), starts.end(), start);
    info.EndPage = next == starts.end() ? info.StartPage : static_cast<int>(*next - 1);
    collection.Map.SetAt(key, info);
  }
  return true;
}

bool CAcrobatBookmark::Check(CStringArray& messages, int flags) const {
  messages.RemoveAll();
  if (GetDocument() == nullptr) {
    messages.Add("Invalid document handle specified.");
    return false;
  }
  if (!IsValid()) {
    messages.Add("Invalid bookmark object.");
    return false;
  }
  CStringW title;
  GetTitleW(title, false);
  title.Trim();
  if (title.IsEmpty()) messages.Add("Empty bookmark title.");
  const PDAction pdAction = PDBookmarkGetAction(m_bookmark);
  if (!PDActionIsValid(pdAction)) {
    messages.Add("Empty bookmark action.");
    return false;
  }
  CAcrobatAction action(pdAction, GetDocument());
  return ValidateActionA(&action, static_cast<DWORD>(flags), messages);
}

namespace {

struct CheckContext {
  BookmarkWalkProc callback;
  void* data;
  int flags;
  CMapStringToString pageTitles;
  CBookmarkCheckResultArray* results;
};

bool CheckBookmarkProc(PDBookmark bookmark, void* data) {
  CheckContext& context = *static_cast<CheckContext*>(data);
  const CAcrobatBookmark bm(bookmark);
  CBookmarkCheckResult result;
  result.Bookmark = bookmark;
  bm.Check(result.Messages, context.flags);
  int page = -1;
  if ((context.flags & kCheckSharedPages) != 0 && bm.GetDestPageNum(page)) {
    CString pageText;
    pageText.Format("%d", page);
    CString earlier;
    if (context.pageTitles.Lookup(pageText, earlier)) {
      CString message;
      message.Format("Bookmark points to a page (%s) that is referenced by another bookmark: %s",
                     pageText.GetString(), earlier.GetString());
      result.Messages.Add(message);
    } else {
      CStringW title;
      context.pageTitles.SetAt(pageText, CString(bm.GetTitleW(title, false)));
    }
  }
  if (result.Messages.GetSize() > 0) context.results->Add(result);
  return context.callback(bookmark, context.data);
}

}  // namespace

bool CheckBookmarks(PDDoc doc, CBookmarkCheckResultArray& results, int flags, BookmarkWalkProc callback, void* data) {
  if (callback == nullptr) return false;
  const PDBookmark root = PDDocGetBookmarkRoot(doc);
  CheckContext context;
  context.callback = callback;
  context.data = data;
  context.flags = flags;
  context.results = &results;
  results.RemoveAll();
  return CAcrobatBookmark::EnumDescendants(root, CheckBookmarkProc, &context, true);
}
