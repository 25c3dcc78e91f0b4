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

#include "document/ActionParseResult.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CDestinationViewOptions;
class TiXmlElement;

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

  // --- the action text form (AcrobatActionText.cpp) ---
  // One record per action of the "next:" chain; false (no records) for a blank text. "plabel:" items
  // look their label up in this object's document.
  bool ParseActionText(const CStringW& text, CActionParseResultArray& records, WCHAR separator);
  bool ParseSingleActionText(const CStringW& text, CActionParseResult& record, WCHAR separator);
  bool ParseSingleActionTextA(const char* text, CActionParseResult& record, char separator);
  // The action and its following actions as one line of items. resolveFile takes the full path of the
  // target file; preferView writes a GoTo to a named destination as its page and view.
  bool GetDescriptionW(CStringW& text, bool resolveFile, bool preferView, WCHAR separator);
  bool GetDescription(CStringA& text, bool resolveFile, bool preferView, char separator);

  // --- readable descriptions (AcrobatActionDescription.cpp) ---
  bool GetReadableDescription(CStringA& kindText, CStringArray& lines, bool resolveFile);

  // --- more entries (AcrobatActionEntries.cpp) ---
  // Integer "%d", real "%f", boolean "Yes"/"No", name, string; true with an empty text for containers.
  bool GetDictValueText(const char* key, CStringA& text);
  bool GetJavaScript(CStringW& script, bool replaceNonPrintable);
  // A GoToE action dictionary in the object XML form, on one line.
  bool GetEmbeddedTargetXml(CStringA& xml);
  bool GetAttachmentName(CStringW& name);
  // The full path of a GoToR or Launch action's file, resolved against the document's file; `message`
  // says why not ("No action specified.", "Destination file is not specified.").
  bool GetDestinationFile(CStringW& path, CStringW& message);
  bool GetDocumentPath(CStringW& path);
  bool HasAbsoluteFileSpec();
  bool GetURIW(CStringW& uri);
  bool GetURI(CStringA& uri);

  // --- creation (AcrobatActionCreate.cpp); each binds the object to `doc` and the new action ---
  bool CreateGoToPage(PDDoc doc, int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom);
  bool CreateGoToDest(PDDoc doc, const CStringW& destName);
  bool CreateGoToRemoteNamed(const CStringW& file, PDDoc doc, const CStringW& destName);
  bool CreateGoToRemotePage(const CStringW& file, PDDoc doc, PDViewDestination dest, int page);
  bool CreateGoToRemoteView(const CStringW& file, const CStringW& base, PDDoc doc, PDViewDestination dest, int page);
  bool CreateFileAction(PDDoc doc, const CStringW& file, const CStringW& destName);
  bool CreateGoToRemoteViewEx(PDDoc doc, const CStringW& file, const CStringW& base, int page, ASAtom fitType,
                              const ASFixedRect* rect, ASFixed zoom);
  bool CreateGoToRemoteFileView(PDDoc doc, const CStringW& file, int page, ASAtom fitType, const ASFixedRect* rect,
                                ASFixed zoom);
  bool CreateGoToRemoteFileViewRelative(PDDoc doc, const CStringW& file, ASPathName base, int page, ASAtom fitType,
                                        const ASFixedRect* rect, ASFixed zoom);
  bool CreateGoToRemoteNamedA(PDDoc doc, const char* file, const CString& destName);
  bool CreateLaunchFromASText(PDDoc doc, ASText path);
  bool CreateLaunch(PDDoc doc, const WCHAR* path);
  bool CreateURIFromASText(PDDoc doc, ASText uri);
  bool CreateURIW(PDDoc doc, const CStringW& uri);
  bool CreateURI(PDDoc doc, const char* uri);
  bool CreateJavaScriptFromASText(PDDoc doc, ASText script);
  bool CreateJavaScript(PDDoc doc, const CStringW& script);
  bool CreateNamedFromASText(PDDoc doc, ASText menuItem);
  bool CreateNamedW(PDDoc doc, const WCHAR* menuItem);
  bool CreateNamed(PDDoc doc, const char* menuItem);
  bool CreateGoToEmbedded(PDDoc doc, const CString& attachment);
  bool CreateGoToEmbeddedFromResult(PDDoc doc, const CActionParseResult& record);

  // --- building from the text form (AcrobatActionBuild.cpp) ---
  // `message` receives "Incorrect action description. Cannot parse action.", "Destination page number does
  // not exist." or "Destination page number is incorrect."; it is not touched otherwise.
  bool CreateFromParsedText(PDDoc doc, const CStringW& text, CStringW& message, WCHAR separator);
  bool CreateFromTextW(PDDoc doc, const CStringW& text, WCHAR separator);
  bool CreateFromText(PDDoc doc, const CString& text, char separator);

  // --- setters and XML readers (AcrobatActionSetters.cpp) ---
  // 0 removes "NewWindow", 1 and 2 write true and false.
  bool SetNewWindow(int mode);
  // "D" as a string: the narrow name as PDF text (UTF-16 when unicode); the wide name in UTF-16 when the
  // document's destination tree holds it so, else its bytes; the host text's PDF text.
  bool SetNamedDestination(const CString& name, bool unicode);
  bool SetNamedDestinationW(const CStringW& name);
  bool SetNamedDestinationText(ASText name);
  // Replaces an existing "URI" string; characters beyond ASCII are percent-encoded from UTF-8.
  bool SetURIW(const CStringW& uri);
  bool SetURI(const CString& uri);
  bool SetJavaScript(ASText script);
  bool SetJavaScriptW(const CStringW& script);
  // The path into the existing "F" (a string, or the first of "F", "DOS", "Mac", "Unix" of a dictionary,
  // and "UF" in UTF-16 when the dictionary has it).
  bool WriteFileSpecPathW(const CStringW& path);
  bool WriteFileSpecPath(const CString& path);
  // The path relative to the document's file when it can be, else as given.
  bool SetFilePath(const CStringW& path);
  bool SetAttachmentName(const CStringW& name);
  bool SetEmbeddedTargetXml(const char* xml);
  // The "element" children of the root of the XML text into the action dictionary; false without a root.
  bool SetEntriesFromXml(const char* xml);
  // A new action of the subtype in the element's "S" child with its "element" children as entries. The
  // document is not set.
  bool CreateFromXmlElement(PDDoc doc, const TiXmlElement* element);

  // --- conversions and file references (AcrobatActionConversions.cpp); a conversion rebinds the object
  // to a new action of the same document and is false when it did not ---
  bool CanResolvePath(const CStringW& path);
  bool MakeFilePathRelative(ASPathName base);
  bool MakeFileURIRelative(ASPathName base);
  bool ConvertFileActionToURI();
  bool ConvertJavaScriptToGoTo();
  bool ConvertURIToLaunch();
  bool ConvertURIToJavaScript(bool newWindow);
  bool RetargetFile(const CMapStringToString& paths);
  // The local file of a "file://" or plain path URI, joined to baseFolder when relative.
  bool GetFileLink(CStringW& path, const CStringW& baseFolder);
  // "file://" URIs: the path (absolute when it begins with "/") and what follows it.
  bool SplitFileURI(CStringW& path, CStringW& rest, bool& absolute);
  bool HasAbsoluteFileURI();
  bool IsLocalFilePath(const CStringW& path);

  // --- destination views (AcrobatActionViews.cpp) ---
  bool ApplyDestinationViewOptions(const CDestinationViewOptions* options, bool& replaced);
  // A GoTo action with an explicit destination is replaced by a new one (replaced true; the old one is
  // left to the document); its named destination's entry is rewritten instead when it has one.
  bool SetDestinationView(const char* fitType, const ASFixedRect* rect, ASFixed zoom, bool keepPosition,
                          bool processNamedDest, bool& replaced);
  bool SetRemoteDestinationView(const char* fitType, const ASFixedRect* rect, ASFixed zoom, bool keepPosition);
  // "D" := [page /FitType numbers...], a side not given written as null.
  bool SetRemoteDestination(int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom);
  bool SetRemoteDestinationFromView(PDViewDestination dest, int page);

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

// A new action of the kind (2 or 3) whose "F" is the file specification.
PDAction NewActionFromFileSpec(PDDoc doc, int kind, PDFileSpec fileSpec);
// A direct "URI" string: ASCII as it is, other characters percent-encoded from UTF-8.
CosObj MakeURIString(CosDoc doc, const CStringW& uri);
// Puts the key's entry, its value copied into the target dictionary's document (client data: CosObj*).
ASBool CopyActionEntryProc(CosObj key, CosObj value, void* clientData);
// A copy of the action dictionary, entry by entry, in another document.
PDAction CopyActionToCosDoc(CosDoc destination, PDAction action);
// `path` as a device-independent path relative to `base` ("../a/x.pdf"; the file name for base itself).
bool MakeRelativeDIPath(const WCHAR* path, ASPathName base, CStringW& relative);
// `relativePath` joined to the folder of `filePath`, in backslash form.
CStringW ResolvePathAgainstFile(const CStringW& relativePath, const CStringW& filePath);
// The new view of a go-to action for a new fit type: GoTo gives a new destination, GoToR and GoToE are
// rewritten in place. keepPosition takes the position from the old destination and the page's box.
bool ChangeDestinationView(PDDoc doc, PDAction action, ASAtom newFitType, const ASFixedRect* rect, bool keepPosition,
                           const ASFixed* zoom, PDViewDestination* newDestination);
void TrimCosArray(CosObj array, int n);
// The view items of a page and view as readable lines.
bool DescribeViewDestination(int pageIndex, const ASFixedRect& rect, ASAtom fitType, ASFixed zoom, CStringArray& lines);
// Whether the action's subtype is the named one.
bool IsActionSubtype(PDAction action, const char* name);
