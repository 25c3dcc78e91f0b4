// CAcrobatAction: one host action (what a link, a bookmark or another trigger does) and the document
// that holds its dictionary. It owns nothing: destruction releases nothing, only Destroy removes the
// host action. Kinds are small integers derived from the subtype:
//
//   0 none or unknown   1 GoTo     2 GoToR   3 Launch      4 Thread       5 Sound   6 Movie
//   7 URI               8 Hide     9 ImportData  10 JavaScript  11 Named   12 GoToE  13 ResetForm
//   14 a tool tip (only in parse records of the action text form, never a host action)
//
// Queries answer with the result and leave their outputs at the documented start values (page index -1,
// new-window value 0, empty array or text). Those that read destinations, the following actions or the
// destination name catch host exceptions themselves; the rest let them reach the caller's frame.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

typedef CArray<PDAction, const PDAction&> CPDActionArray;

class CAcrobatAction {
 public:
  CAcrobatAction();
  CAcrobatAction(PDAction action, PDDoc document);
  virtual ~CAcrobatAction();

  // --- life cycle ---
  // Removes the host action when the document is set and the action valid; the document becomes null.
  void Destroy();
  // A new action of the kind in the document (kind 13 and unknown kinds make a GoTo action).
  bool Create(PDDoc doc, int kind);
  // Writes an entry of the action dictionary; false for a null key or an action that is no dictionary.
  bool SetKey(const char* key, CosObj value);

  // --- kind and identity ---
  bool IsValid() const;
  ASAtom GetSubtype() const;
  int GetType() const;
  CosDoc GetCosDoc() const;
  // Fills a missing document from the action's object (null when that fails); returns it.
  PDDoc EnsureDocument();

  // --- where it leads ---
  // GoTo: the resolved destination's page; JavaScript: a page the script assigns to this.pageNum; GoToR:
  // the page number the remote destination stores; other kinds: true with page index -1.
  bool GetTargetPage(int* pageIndex);
  bool GetTargetPageEx(int* pageIndex, ASFixedRect* rect);
  bool GetTargetPageLabel(CStringW& label);
  // GoTo (resolved), GoToR and GoToE destinations: page, fit type, rectangle and zoom.
  bool GetDestinationView(int* pageIndex, ASAtom* fitType, ASFixedRect* rect, ASFixed* zoom);
  // 1 new window, 2 same window, 0 not given (false).
  bool GetNewWindow(int* value);
  // "file#nameddest=name", "file#page=n", the file, the URI; false for other kinds.
  bool GetTargetURL(const CStringW& documentFile, CStringW& url);
  // The action as one XML element: <action>, a <destination> when it has a view, and the dictionary's
  // main entries in the object XML form. Empty for an invalid action.
  void ToXml(CString& xml);

  // --- entries ---
  // The entry of the action dictionary; the null object when absent or not a dictionary.
  CosObj GetDictValue(const char* key);
  // The "F" file specification as stored (a string, or the first of "F", "DOS", "Mac", "Unix", "UF").
  bool GetFileSpecTextW(CStringW& text);
  bool GetFileSpecText(CString& text);
  // The "URI" string with the catalog's base URI ("URI" dictionary, "Base") in front when there is one.
  bool GetFullURI(CStringW& uri);

  // --- bare handles ---
  // The destination name of an action (a string object itself, or the "D" entry when a name or string).
  static bool GetDestinationNameW(PDAction action, CStringW& name);
  static bool GetDestinationName(PDAction action, CString& name);
  // The actions of the "Next" entry in order; false when there is none (or an empty array).
  static bool GetNextActions(PDAction action, CPDActionArray& next);

  PDAction m_action;
  PDDoc m_document;
};

ASAtom GetActionSubtypeAtom(int kind);
PDAction NewActionOfKind(PDDoc doc, int kind);
// Appends `next` to the "Next" entry, which is always an array afterwards; false when "Next" holds
// anything but a dictionary or an array.
bool AppendNextAction(PDAction action, PDAction next);
// Appends the following actions of `source` to `action`. Always true.
bool AppendNextActions(PDAction action, CAcrobatAction& source);
// A copy of the action's dictionary in its own document (indirect parts copied too when asked).
PDAction CopyAction(PDAction action, bool copyIndirect);
// The integer page a GoToR destination array starts with.
bool GetRemotePageNumber(PDAction action, int* page);
// A view destination to a page; the numbers stand in the file as given, undefined ones as null.
PDViewDestination CreateViewDestination(PDDoc doc, int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom);
// The page a script sets: the integer after the first "=" that follows "this.pageNum".
bool GetJavaScriptPageNumber(const char* script, int* pageIndex);
// A name's characters or a string's bytes (the host's); null for other objects.
const char* GetCosNameOrStringText(CosObj obj);
// 0, 0x80000000 and 0x7FFFFFFF: the viewer keeps its zoom.
bool IsInheritedZoom(ASFixed zoom);
// Units below 256 as bytes, others as "<low high>" in hexadecimal: for diagnostic output.
bool FormatWideTextBytes(const WCHAR* text, CString& out);
