// CAcrobatDoc: the one wrapper through which the system touches a host document. An object lives on its
// caller's stack and is bound to a document in one of these ways, which decide what it undoes:
//
//   how it got the document                 acquired  owned (closed by Close)  attached (no Close at destruction)
//   CAcrobatDoc(PDDoc, attached)            no        no                       the flag
//   CAcrobatDoc(AVDoc) / AttachView(AVDoc)  no        no                       yes
//   CAcrobatDoc(true) with an active doc    no        no                       yes
//   CAcrobatDoc(false) / no active doc      -         -                        no
//   Attach(PDDoc, attached)                 no        not the flag             the flag
//   OpenW / Open / OpenPathName succeeded   no        yes                      no (also on failure of a real try)
//   CreateNew                               no        yes                      unchanged
//   Acquire on a document it does not own   yes       unchanged                unchanged
//
// So a document handed to the PDDoc constructor is never released or closed by the object; a document
// given to Attach with attached = false becomes the object's own. Close releases what it acquired, closes
// what it opened or created, and leaves the attached flag, the save flags, the progress members and the
// message list alone; closing twice closes once.
#pragma once

#include "document/LinkProcessing.h"
#include "document/PageRanges.h"
#include "foundation/HostErrorText.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CAcrobatPage;
class CSecuritySettings;
class CTextFingerprint;
struct CFindTextEntryW;
struct CPageLabelRule;
class CSplitJobSettings;
struct CSearchString;
class CTextSearchRule;
struct CPageTextQuery;
class CFormField;
class CEmbeddedFileInfo;
struct CBatesSettings;
struct CWatermarkSettings;
struct CDocumentProperty;
struct CDocumentPropertyW;
struct CPageBoxInfo;
struct CHighlightSettings;
struct CAnnotDeletionSettings;
struct CTermAction;
class CLinkAppearance;
class CPageSelection;
class CWaterBackParams;
class CBookmarkInfoCollection;
class CTextSimilarity;
struct CPageCompareSettings;
struct CSimilarPagePair;
struct CMergeLinkedFilesResult;
struct CSearchQueryOptions;
class CMergeOptions;
class CMergeSettings;
class CHtmlStamp;
struct CPageInsertionList;

// Called for every message the object logs or notifies; the result is not used.
typedef int (*AcrobatDocMessageProc)(const CStringW& message, void* userData);

// Page indexes to page indexes (extraction: source page to the index of its copy).
typedef CMap<int, int, int, int> CPageIndexMap;

// Two page anchors naming a range of pages; an empty To names the one page From.
struct CPageAnchorPair {
  CString From;
  CString To;
};

// Counters of CAcrobatDoc::GetPageContentStats.
struct CPageContentStats {
  ASUns32 pagesRead = 0;
  ASUns32 pagesWithText = 0;
  ASUns32 pagesWithoutImages = 0;
};

class CAcrobatDoc {
 public:
  // Save flags of a new object: full save, linearized, unreferenced objects dropped.
  static const ASUns16 kDefaultSaveFlags = 0x25;

  CAcrobatDoc(PDDoc pdDoc, bool attached);
  // With useActive the host's active document, attached; otherwise an empty object to open or create.
  explicit CAcrobatDoc(bool useActive = false);
  // The view's document, attached: the view keeps it.
  explicit CAcrobatDoc(AVDoc avDoc);
  virtual ~CAcrobatDoc();
  CAcrobatDoc(const CAcrobatDoc&) = delete;
  CAcrobatDoc& operator=(const CAcrobatDoc&) = delete;

  void InitMembers();

  // Binding.
  bool OpenW(const CStringW& path);
  bool Open(const CString& path);
  bool Open(const char* path) { return Open(CString(path)); }
  // The caller keeps and releases the path name.
  bool OpenPathName(ASPathName pathName);
  // Opens into `target` the file that a relative device-independent path names from this document's file.
  bool OpenRelativeDocument(const CStringW& relativePath, CAcrobatDoc& target);
  bool Attach(PDDoc pdDoc, bool attached);
  // Closes, resets the members as a new object has them, then attaches to the view's document; true when
  // the view has one.
  bool AttachView(AVDoc avDoc);
  // A host view on the document, titled "<baseName>.pdf" made unique against the open views' titles.
  AVDoc OpenView(const CStringW& baseName);
  bool CreateNew();
  bool Acquire();
  void Close();
  // Why the last open (OpenW, Open, OpenPathName) failed: the host's error, with its reason, or for a
  // file that does not exist pdErrFileNotFound without asking the host; cleared by an open that succeeds.
  const CHostError& GetLastOpenError() const { return m_lastOpenError; }
  // Any kind of file: a PDF (by extension or first bytes) opened, PostScript (by its first bytes) and other
  // kinds converted by the host's first to-PDF handler that lists the extension ("ps" for PostScript; then
  // fallbackExtension, when given, where "txt" lays the file out as text). Plain text without a byte-order
  // mark is laid out as text. Archives, programs and the like, and the refused extensions, are not tried.
  // True when a document is held.
  bool OpenConverted(const char* path, const char* fallbackExtension, const CStringArray& refusedExtensions);
  bool OpenConvertedW(const WCHAR* path, const WCHAR* fallbackExtension, const CStringArray& refusedExtensions);
  // Appends pages of the rectangle's size holding the lines of a text file in the system code page (UTF-8):
  // each line that is not empty cut into lines of at most 80 characters, 62 lines a page. False for a file
  // that cannot be read, one with a byte-order mark, or when a page cannot be added.
  bool CreateFromTextFile(const char* path, const ASFixedRect& pageRect);

  // Messages: the log keeps every message, oldest first; the callback sees logged and notified ones.
  void LogMessageW(const CStringW& message);
  void LogMessage(const CString& message);
  void NotifyMessageW(const CStringW& message);
  void NotifyMessage(const CString& message);

  // A walk of the document's objects that the host or a walk guard stopped at its budget (the error code
  // of the walk's frame): the host's text for it is logged and kept as the structure problem, true.
  // Any other code (0 for a walk that ended whole): false, nothing recorded.
  bool NoteWalkFailure(ASErrorCode code) const;
  // Why the last stopped walk of this document stopped; empty when none did since it was opened.
  const CStringW& GetStructureProblem() const { return m_strStructureProblem; }

  // The caller's monitor when set; otherwise the host's document monitor, whose client data is kept.
  ASProgressMonitor GetProgressMonitor();

  // Pages and version.
  int GetNumPages() const;
  bool GetPage(CAcrobatPage& page, int pageIndex) const;
  bool CreatePage(CAcrobatPage& page, int afterPageIndex, const ASFixedRect& mediaBox) const;
  bool GetVersion(ASInt16& major, ASInt16& minor) const;
  // Of the first `pageLimit` pages: how many were read, how many have text and how many have no image.
  bool GetPageContentStats(int pageLimit, CPageContentStats& stats) const;

  // The document's file.
  CString GetFilePath() const;
  CStringW GetFilePathText() const;
  void GetFileName(CString& name, bool withExtension) const;
  void GetFileTitle(CStringW& name, bool withExtension) const;
  CStringW GetPathName() const;
  // Bytes of the document's file; 64-bit, so files of 2 GiB and more are counted right.
  LONGLONG GetFileSize() const;
  // The caller releases the path name.
  ASPathName AcquireFilePathName() const;

  // Objects.
  CosDoc GetCosDoc() const;
  CosObj GetCatalog() const;
  CosObj GetPageCosObj(int pageIndex) const;

  // Permission requests: 0 granted; anything else (and -1 without a document) not granted.
  ASInt32 PermRequestDoc(ASInt32 operation) const;
  ASInt32 PermRequestPage(ASInt32 operation) const;
  ASInt32 PermRequestBookmark(ASInt32 operation) const;
  ASInt32 PermRequestForm(ASInt32 operation) const;
  bool GetSecurityPermissions(ASUns32& permissions) const;

  // State and copies; the copies hand back a path name that the caller releases.
  bool IsModified() const;
  void SetModified();
  ASPathName CopyToTempFile();
  ASPathName CopyToTempFileWithAlert();
  ASPathName CopyToFile(const CString& path);
  ASPathName CopyToFileW(const CStringW& path);

  // Saving. Paths of 260 characters or more are saved to a host temporary file first and copied over.
  bool SaveAsW(const CStringW& path);
  bool SaveAs(const CString& path);
  bool SaveWithParamsW(const CStringW& path, bool extendedOptions);
  bool SaveWithParams(const CString& path);
  bool SaveWithVersionW(const CStringW& path, ASUns16 major, ASUns16 minor);
  bool SaveWithVersion(const CString& path, ASUns16 major, ASUns16 minor);
  bool SaveToPathName(ASPathName pathName);
  // Why the last save (SaveAs, the parameter-block saves, SaveToPathName) failed, as GetLastOpenError;
  // cleared by a save that succeeds.
  const CHostError& GetLastSaveError() const { return m_lastSaveError; }
  // A new temporary path name holding the saved document (the caller releases it), or null.
  ASPathName SaveToTempFile();
  // The save flags ask for a linearized file and the document's file is not one: after a save, the host
  // wrote a plain file because no linearized form of the document could be written or read back.
  bool IsSavedWithoutLinearization() const;
  // Another format through the host's from-PDF handlers: the one of the identifier, or without one the first
  // that lists the path's extension. True when a handler converted the document.
  bool SaveAsFormatW(const CStringW& path, const char* handlerId);
  bool SaveAsFormat(const CString& path, const char* handlerId);

  // Page text: every page's words (inside the view-space `area` when `useArea`), each page after the first
  // behind `separator`, fed into the fingerprint, which is cleared first and takes the page count; with
  // `includeExtras` annotation text and every bookmark title too. `progress` (file path, page index, page count, data) is asked
  // before each page; false stops the walk. False without a document or when the walk was stopped: the
  // fingerprint is then incomplete and must not be kept.
  bool FingerprintPages(CTextFingerprint& fingerprint, const ASFixedRect* area, bool useArea, bool includeExtras,
                        const CString& separator, bool (*progress)(const CString&, int, int, void*), void* data);

  // Document information. Narrow members move the stored bytes undecoded (GetInfo: up to the first zero
  // byte, true when not empty); wide members decode PDF text and write UTF-16 with its mark. Values are
  // read whole, however long.
  bool GetInfo(const char* key, CString& value) const;
  // GetInfo's value as a decimal integer (0 without digits); the default when GetInfo is false.
  int GetInfoInt(const char* key, int defaultValue) const;
  // The entry of the key decoded as PDF text; true when the entry has a byte.
  bool GetInfoText(const char* key, CStringW& value) const;
  bool SetInfo(const char* key, const CString& value);
  bool SetInfoText(const CStringW& key, const CStringW& value);
  // Information entries (Title ... CreationDate, whole values) and catalog entries of the source; false
  // only without a document here.
  bool CopyDocumentProperties(CAcrobatDoc& source);
  // A deep copy of the source catalog's entry; false when it has none.
  bool CopyCatalogEntry(CAcrobatDoc& sourceDoc, const char* key);

  // XMP metadata: the packet; the custom (pdfx) property names in packet order; a "dc" property; a
  // property of the program's own namespace set.
  bool GetXMPPacket(CStringW& text) const;
  bool GetCustomMetadataNames(CStringWArray& names) const;
  bool GetXMPProperty(const CStringW& path, CStringW& value) const;
  bool SetXMPProperty(const CStringW& path, const CStringW& value);

  // The 23 properties of the metadata export, in their order (DocumentProperties.h).
  bool GetDocumentProperties(CArray<CDocumentProperty>& properties) const;
  bool GetDocumentPropertiesW(CArray<CDocumentPropertyW>& properties) const;
  bool HasUsageRights() const;
  // The host's forms table says the document has a form; false when the host offers no forms table.
  bool IsAcroForm() const;
  bool HasXFAForm() const;
  bool HasFormFields() const;
  bool HasFormField(const char* name) const;
  int GetFormFieldCount() const;
  bool HasEmbeddedFiles() const;
  int GetEmbeddedFileCount() const;
  // Crop box and rotation of every page; pages that cannot be read stay all zero.
  bool GetPageBoxes(CArray<CPageBoxInfo>& boxes) const;
  // The first element of the document ID as lower-case hexadecimal, two digits a byte.
  bool GetDocumentIDHex(CString& text) const;
  // The page's label; true when it is not empty.
  bool GetPageLabel(int pageIndex, CStringW& label) const;

  // Form fields (FormField.h): the terminal fields in tree order; the form's "XFA" entry (the null object
  // when none); changes to every field.
  bool GetFormFields(CArray<CFormField>& fields) const;
  void GetXFAObject(CosObj& xfa) const;
  bool HasSignatureFields() const;
  bool HideEmptyTextFields();
  bool SetAllFieldsReadOnly();

  // Embedded files (EmbeddedFileInfo.h): one record per entry of the "EmbeddedFiles" name tree, in its
  // order; a file specification or attachment annotation found again by its object number.
  bool GetEmbeddedFiles(CArray<CEmbeddedFileInfo>& files) const;
  bool ReadEmbeddedFileByObjectNumber(ASInt32 objectNumber, CEmbeddedFileInfo& info) const;
  // The tree's records followed by those of every page's file-attachment annotations, collection-item
  // keys shown by the portfolio schema's display names.
  bool GetFileAttachments(CArray<CEmbeddedFileInfo>& files) const;
  // Every file GetFileAttachments lists written into the folder under unique names (ExtractEmbeddedFile).
  bool ExtractEmbeddedFiles(const CString& folder, bool readDocuments, CArray<CEmbeddedFileInfo>& files) const;

  // Attaching (AcrobatDocAttachments.cpp). A file becomes an entry of the "EmbeddedFiles" tree under a key
  // not yet taken: its name, then "name (1).ext" ...; the wide forms use Doc, Doc1 ... (a portfolio's
  // initial document is "Doc") and keep the name in "F" and "UF", with collection-item values in "CI".
  // False without a document, when modification is refused, or for a file that cannot be read.
  bool AttachFile(const char* path, const char* description);
  bool AttachFileW(const CStringW& path, const WCHAR* description);
  bool AttachFileW(const CStringW& path, const WCHAR* description, const CMapStringWToStringW& itemValues);
  // writeNamesDirectly puts the pair into the root's "Names" array itself (in key order, replacing an
  // entry of the same key) instead of through the host's tree insertion.
  bool AttachStream(const char* name, const char* description, CosObj stream, bool writeNamesDirectly);
  bool AttachStreamW(const CStringW& name, const WCHAR* description, CosObj stream, bool writeNamesDirectly);
  bool AttachStreamW(const CStringW& name, const WCHAR* description, CosObj stream, bool writeNamesDirectly,
                     const CMapStringWToStringW& itemValues);
  // True also when the tree had no such key.
  bool RemoveEmbeddedFile(const char* name);

  // Portfolios (AcrobatDocPortfolio.cpp): the object's document replaced by a new one-page portfolio whose
  // schema has a text field per name; the schema read back (records owned by the map, CollectionField.h).
  bool CreatePortfolio(const CStringWArray& fieldNames);
  bool GetCollectionSchema(CMapStringToPtr& fields) const;
  // Collection-item keys of the records that name schema fields replaced by the fields' display names;
  // false (records unchanged) without a readable schema.
  bool BuildRenameMap(CArray<CEmbeddedFileInfo>& files) const;

  // Macros ("{filename}", "{page4}", "{Title}", ...) in the text replaced by values of this document for the
  // page index; true when the text held a macro. The short form is page index 0 and no auto value.
  bool ExpandMacros(CStringW& text, int pageIndex, const CStringW& autoValue) const;
  bool ExpandMacros(CStringW& text) const;

  // Page anchors: texts that name a page ("last", "r:2", "b:Title>>1", "d:name", "l:iv", "7", "-1"); see
  // PageAnchors.h. False (page -1, plus the offset after a prefix) when the anchor names no page.
  bool ResolvePageAnchor(const CString& anchor, int& page) const;
  bool FindPageByLabel(const char* label, int& page) const;
  bool FindPageByLabelW(const WCHAR* label, int& page) const;
  // The GoTo target of the first bookmark (pre-order) whose title equals the text, case ignored.
  bool FindBookmarkPage(const char* title, int& page) const;
  bool FindBookmarkPageW(const CStringW& title, int& page) const;
  bool FindNamedDestPage(const char* name, int& page) const;

  // Bookmarks (AcrobatDocBookmarks.cpp). The page a bookmark's GoTo or page-setting script leads to.
  bool GetBookmarkPage(PDBookmark bookmark, int& page) const;
  // The outline's root: the null bookmark when the document has no outline.
  PDBookmark& GetBookmarkRoot(PDBookmark& root) const;
  bool HasBookmarks() const;
  // Every bookmark below the root; false without an outline.
  bool GetBookmarkCount(int& count) const;
  // The top-level bookmarks.
  bool GetBookmarks(CArray<PDBookmark, const PDBookmark&>& bookmarks) const;
  // Whether the bookmark (or, withDescendants, one below it) leads to a page inside one of the group's ranges.
  bool BookmarkLeadsIntoGroup(PDBookmark bm, const CGroupOfPageRanges& group, bool withDescendants) const;

  // Navigation that follows pages into other documents (AcrobatDocActions.cpp). This document receives
  // the copies; a GoTo whose page lives in another output document becomes a remote action into that
  // file, one whose page went nowhere a remote action into the source file (makeRemote) or an empty GoTo.
  // Chains and subtrees that loop are copied up to the repeat.
  PDAction& ImportAction(PDAction& result, PDAction source, CAcrobatDoc& sourceDoc, int docIndex,
                         CGroupOfPageRangesArray& groups, bool fixFileLinks, bool makeRemote, int pageOffset);
  PDAction& ImportGoToAction(PDAction& result, PDAction source, CAcrobatDoc& sourceDoc, int docIndex,
                             CGroupOfPageRangesArray& groups, bool makeRemote, int newWindow, int pageOffset);
  // Source pages windowFirst..windowLast stay local, shifted by pageOffset.
  PDAction& ImportGoToActionInWindow(PDAction& result, PDAction source, CAcrobatDoc& sourceDoc, int pageOffset,
                                     int windowFirst, int windowLast, bool makeRemote);
  PDBookmark& ImportBookmark(PDBookmark& result, PDBookmark parent, PDBookmark source, CAcrobatDoc& sourceDoc,
                             int docIndex, CGroupOfPageRangesArray& groups, bool makeRemote, bool fixFileLinks,
                             int pageOffset);
  void ImportBookmarkInWindow(PDBookmark& result, PDBookmark parent, PDBookmark source, CAcrobatDoc& sourceDoc,
                              int pageOffset, const CMergeOptions& options, bool makeRemote, bool fixFileLinks);
  bool ImportBookmarkSubtree(PDBookmark parent, PDBookmark source, CAcrobatDoc& sourceDoc, int docIndex,
                             CGroupOfPageRangesArray& groups, bool makeRemote, bool fixFileLinks, int pageOffset);
  bool ImportBookmarks(CAcrobatDoc& sourceDoc, int docIndex, CGroupOfPageRangesArray& groups, bool makeRemote,
                       bool fixFileLinks, int pageOffset);
  // Only the part of the source tree below bookmarks titled "<name\>" whose name is this document's file title.
  bool ImportMarkedBookmarks(bool inSubtree, PDBookmark parent, PDBookmark source, CAcrobatDoc& sourceDoc,
                             int docIndex, CGroupOfPageRangesArray& groups);
  bool ImportBookmarkTree(CAcrobatDoc& sourceDoc, int docIndex, CGroupOfPageRangesArray& groups);
  PDAnnot& CopyAnnotation(PDAnnot& result, PDAnnot source, int pageIndex);
  // This is the source of a split; outputDoc still holds its leading page, so position p is page p + 1.
  void AdjustBookmarks(CAcrobatDoc& outputDoc, int docIndex, CGroupOfPageRangesArray& groups);
  void AdjustBookmarkSubtree(CAcrobatDoc& outputDoc, PDBookmark bm, int docIndex, CGroupOfPageRangesArray& groups);
  void AdjustBookmarkAction(CAcrobatDoc& outputDoc, PDBookmark bm, int docIndex, CGroupOfPageRangesArray& groups);
  // Bookmarks and named destinations to oldPage lead to newPage, with the same view.
  bool RetargetPage(int newPage, int oldPage);
  // The source catalog's "Perms" copied in; true also when it has none.
  bool CopyPermsFrom(const char* path);

  // Links (AcrobatDocLinks.cpp, LinkProcessing.h). ProcessLinks walks the selected pages, each from its
  // last annotation to its first; true also when a callback stopped the walk.
  bool ProcessLinks(const CPageSelection& selection, LinkProc linkProc, PageFilterProc pageFilter, void* clientData);
  bool AdjustLinks(CAcrobatDoc& outputDoc, int docIndex, CGroupOfPageRangesArray& groups);
  void RewriteLinkActions(CAcrobatDoc& outputDoc, int pageIndex, PDAnnot annot, int docIndex,
                          CGroupOfPageRangesArray& groups);
  bool RedirectLinksToAppendedFiles(const CExternalReferenceArray& references, int& linksChanged,
                                    int& bookmarksChanged);
  bool GetExternalReferences(CExternalReferenceArray& references);
  bool RemoveLinksAndAttachments();
  bool ConvertLinksToNamedDests(const CPageSelection& selection, LinkNameCounts& counts);

  // Go-to actions set on a link or bookmark (AcrobatDocLinkActions.cpp); false (target unchanged) when
  // the action could not be made. The remote "View" forms make the file relative to this document.
  bool SetLinkGoToRemoteView(const CStringW& file, PDAnnot link, PDViewDestination dest, int page);
  bool SetLinkGoToRemoteViewEx(const CStringW& file, PDAnnot link, int page, ASAtom fitType, const ASFixedRect* rect,
                               ASFixed zoom);
  // The named destination is made on the page with the view only when the name is not there yet.
  bool SetLinkGoToNamedDest(PDAnnot link, const CStringW& name, int page, ASAtom fitType, const ASFixedRect* rect,
                            ASFixed zoom);
  bool SetLinkGoToPage(PDAnnot link, int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom);
  bool SetLinkGoToRemoteNamed(const CStringW& file, PDAnnot link, const CStringW& name);
  bool SetLinkGoToRemotePage(const CStringW& file, PDAnnot link, PDViewDestination dest, int page);
  bool SetBookmarkGoToRemoteView(const CStringW& file, PDBookmark bm, PDViewDestination dest, int page);
  bool SetBookmarkGoToPage(PDBookmark bm, int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom);
  bool SetBookmarkGoToRemoteNamed(const CStringW& file, PDBookmark bm, const CStringW& name);
  bool SetBookmarkGoToRemotePage(const CStringW& file, PDBookmark bm, PDViewDestination dest, int page);

  // Embedded files by the object numbers of their attachment annotations or file specifications (all
  // that GetFileAttachments lists when none are given), written under unique names
  // (AcrobatDocExtraction.cpp). False without a folder or document, or when the host raised (the records
  // made by then stay).
  bool ExtractEmbeddedFilesById(const CString& folder, bool nested, const CDWordArray& numbers,
                                CArray<CEmbeddedFileInfo>& files) const;
  bool ExtractEmbeddedObject(ASInt32 number, const CString& folder, bool unique, bool nested,
                             CEmbeddedFileInfo& record) const;

  // Adding pages (AcrobatDocPageInsertion.cpp). Indexes name the page after which new pages go, -1 the
  // front. A first source page past the source's end inserts nothing (true); a count past it is cut.
  bool InsertPages(CAcrobatDoc& source, int after, int firstSourcePage, int count);
  bool InsertPagesWithFlags(CAcrobatDoc& source, int after, int firstSourcePage, int count, ASUns16 flags);
  bool InsertFile(const char* path, int after, int firstSourcePage, int count);
  bool AppendFile(const char* path, int after);
  // A page the size of page `after`'s crop box (612 by 828 in a document without pages); an index outside
  // the pages appends. InsertBlankPageEx puts a page before the first for a negative index.
  bool InsertBlankPage(int after);
  bool InsertBlankPageEx(int after);
  // A last page with the lines from (10, y), 12 points apart; x is not read. A new document is made
  // when the object holds none.
  bool AppendTextPage(const CStringArray& lines, const ASFixedRect& mediaBox, ASFixed x, ASFixed y);
  bool AppendTextPageW(const CStringWArray& lines, const ASFixedRect& mediaBox, ASFixed x, ASFixed y);
  // A new page after `after` with the content, annotations, rotation, transition and duration of
  // `sourcePage` of this document.
  bool CopyPageContents(int after, int sourcePage);
  // A new page after `after` rebuilt from the top-level content elements of the source's page.
  bool CopyPageElementsToNewPage(CAcrobatDoc& source, int after, int sourcePage);
  // Pages firstPage .. endPage - 1 carry the text in their private data.
  bool SetPagesPrivateString(int firstPage, int endPage, const CString& text);
  // A new last bookmark `level` levels down the last children (fewer where the tree ends), leading to
  // the page when it is one of the document's.
  void AddBookmarkAtLevel(const CString& title, int level, int page);

  // Copying pages into another document (AcrobatDocPageExtraction.cpp). Extraction makes the target a new
  // document; a map's keys are source pages, and after extraction each value is the index of its copy.
  // A cancel keeps the pages copied so far and answers false.
  bool ExtractPagesInMap(CAcrobatDoc& target, CPageIndexMap& pages, bool showProgress);
  bool ExtractPages(CAcrobatDoc& target, const CDWordArray& pages, bool showProgress);
  bool ExtractPageList(CAcrobatDoc& target, CDWordArray& pages, bool sort, bool allowDuplicates, bool showProgress);
  // The pages the bookmarks lead to; with titles, only bookmarks with one of them (any case, trimmed).
  bool ExtractBookmarkedPages(CAcrobatDoc& target, bool useTitles, const CStringWArray& titles);
  // The pages of the query's matches saved beside the source (or in its OutputFolder); matchCount is the
  // number of matches saved. True, with nothing saved, when nothing matched.
  bool ExtractPagesWithTextToFile(const CPageTextQuery& query, int& matchCount);
  // Appending to the target's end: the map's values in the order of its keys, the list in its order.
  bool AppendPagesInMap(CAcrobatDoc& target, const CPageIndexMap& pages);
  bool AppendPageList(CAcrobatDoc& target, const CDWordArray& pages);
  // `count` pages from `start` (options: 1 odd, 2 even, 4 reversed, 16 start counted from the end). A
  // target without pages gets a first placeholder page, removed at the end unless `keepPlaceholder`.
  bool InsertPageSubset(CAcrobatDoc& target, int start, int count, int options, bool keepPlaceholder = false);
  void GetPageBoxSummary(ASFixedRect& cropUnion, int& trimBoxPages, int& bleedBoxPages);

  // Removing and reordering pages (AcrobatDocPageDeletion.cpp). Deleting the last page leaves a notice page.
  bool DeletePages(int first, int last);
  // The list is walked from its end; with replaceWithStub the pages stay, emptied, showing stubText.
  bool DeletePageList(const CDWordArray& pages, bool showProgress, bool replaceWithStub, const WCHAR* stubText);
  bool DeletePagesInMap(const CPageIndexMap& pages, bool showProgress);
  // Pairs of page anchors (an empty To: one page); each unusable anchor is reported in `errors`.
  bool DeletePagesByAnchors(const CArray<CPageAnchorPair>& pairs, int& deletedCount, CStringWArray& errors);
  // The pages where the query's terms occur; with its ReplaceWithStub they stay as stubs.
  bool DeletePagesWithText(const CPageTextQuery& query, int& pagesFound);
  void MovePage(int after, int page);
  // Moves groups of pagesPerGroup pages from firstPage..lastPage in between the pages before them, one group
  // every `step` pages after `start`.
  bool MovePageRange(int start, int step, int firstPage, int lastPage, int pagesPerGroup);
  // Pages first..last in reverse order.
  bool MovePages(int first, int last);
  // Pages from firstPage show the content of the source's pages; what leads to them and their annotations stay.
  bool ReplacePages(CAcrobatDoc& source, int firstPage, int firstSourcePage, int count);
  bool ReplacePagesFromFile(const char* path, int firstPage, int firstSourcePage, int count);
  // The page becomes its first part, each further part a new page after `after`; parts are view-space
  // rectangles (mode 0), the crop box's halves (1) or quarters (2), in reading order.
  bool SplitPage(int page, int after, const CArray<ASFixedRect>& rects, int mode);
  bool MovePageContent(int page, ASFixed dx, ASFixed dy);
  // (AcrobatDocPageLabels.cpp)
  bool RemovePageLabels(int& pagesVisited, int& labelsRemoved);
  void RemoveAllBookmarks();

  // Page text (AcrobatDocPageText.cpp, PageText.h). Areas are in view space; words count at an overlap of 0.5.
  bool FindTextMatches(int firstPage, int lastPage, const ASFixedRect* area, bool includeAnnotText,
                       const CArray<CSearchString, const CSearchString&>& terms,
                       CArray<CFindTextEntryW, const CFindTextEntryW&>& matches) const;
  bool GetBatesText(int pageIndex, CStringW& text) const;
  bool GetTextInAreaW(int pageIndex, const ASFixedRect* area, CStringW& text, bool includeAnnotText) const;
  bool GetTextInArea(int pageIndex, const ASFixedRect* area, CString& text, bool includeAnnotText) const;
  bool CanExtractText() const;
  bool CanModifyDocument() const;
  // Labels each page with the rule's first match in its text; pages without one get their number and are
  // listed in `unmatched`.
  bool LabelPagesFromText(const CPageLabelRule& rule, CStringWArray& unmatched);
  // The page and the pages after it up to the next label range show the text.
  bool SetPageLabel(int pageIndex, const CStringW& label);
  // Sets the current value of the caller's progress monitor (not of the host's document monitor).
  void StepProgress(ASInt32 value);
  // Every rule over the document's pages; what a rule finds is appended to its Matches. False without a
  // document or rules, or when a host exception ended the search (what was found stays).
  // (search/DocumentTextSearch.cpp)
  bool SearchText(CArray<CTextSearchRule, const CTextSearchRule&>& rules, bool newlineAtLineEnd);
  // The rules run over the document (SearchText, with the first rule's line-end flag), then gathered:
  // every match, rule by rule, with its rule's index (CollectRuleMatches); the page of every match, rule
  // by rule, and the pages with a match, ascending (CollectRuleMatchPages); only the latter
  // (CollectRulePages). The outputs are emptied first; false for no rules or a failed search.
  // (search/AcrobatDocTermPages.cpp)
  bool CollectRuleMatches(CArray<CTextSearchRule, const CTextSearchRule&>& rules,
                          CArray<CFindTextEntryW, const CFindTextEntryW&>& matches);
  bool CollectRuleMatchPages(CArray<CTextSearchRule, const CTextSearchRule&>& rules, CDWordArray& matchPages,
                             CDWordArray& pages);
  bool CollectRulePages(CArray<CTextSearchRule, const CTextSearchRule&>& rules, CDWordArray& pages);
  // One rule per non-empty line of `terms`, gathered by the collector of the same form (FindTermPages stops
  // at a page's first match of each term).
  bool FindTermMatches(const CStringW& terms, bool useRegExp, bool matchCase, bool wholeWords, bool ignoreLineEnds,
                       CArray<CFindTextEntryW, const CFindTextEntryW&>& matches);
  bool FindTermMatchPages(const CStringW& terms, bool useRegExp, bool matchCase, bool wholeWords,
                          bool ignoreLineEnds, CDWordArray& matchPages, CDWordArray& pages);
  bool FindTermPages(const CStringW& terms, bool useRegExp, bool matchCase, bool wholeWords, bool ignoreLineEnds,
                     CDWordArray& pages);
  bool FindQueryMatches(const CPageTextQuery& query, CArray<CFindTextEntryW, const CFindTextEntryW&>& matches);
  bool FindQueryPages(const CPageTextQuery& query, CDWordArray& pages);

  // Splitting at pages a condition finds (search/AcrobatDocSplitting.cpp); only range lists are filled,
  // writing the output documents is the caller's. Modes: 0 blank, 1 blank within the tolerance, 2 pattern,
  // 3 area text changes, 4 match changes, 5 page size changes, 6 stamp text, 7 keyword list (one line each).
  bool FindSplitPages(CDWordArray& pages, CStringArray& texts, signed char mode, double tolerance,
                      const CTextMatchCondition& condition);
  bool SplitByCondition(CGroupOfPageRangesArray& groups, unsigned mode, double tolerance,
                        const CTextMatchCondition& condition, bool allowDuplicates);
  bool SplitEveryNPages(CGroupOfPageRangesArray& groups, int pagesPerGroup, unsigned options);

  // Page queries of output documents (search/AcrobatDocPageQueries.cpp). ResolvePageQueries evaluates all
  // queries in one pass through the Unicode word finder; ExpandPageQueries one query at a time on layout
  // text. Spans: a negative first page is 0, a last page outside the document the last page.
  bool ResolvePageQueries(CGroupOfPageRangesArray& groups, int firstPage, int lastPage);
  bool EvaluatePageQuery(const CPageQuery& query, CGroupOfPageRanges& group, int firstPage, int lastPage);
  bool FindPagesWithAttributes(const CDWordArray& kinds, CGroupOfPageRanges& group, int firstPage, int lastPage);
  bool ExpandGroupPageQueries(CGroupOfPageRanges& group);
  bool ExpandPageQueries(CGroupOfPageRangesArray& groups);

  // Narrow page text readers (search/AcrobatDocTextReaders.cpp). Every non-empty match of each expression
  // (always a regular expression) on the pages first..last, in page, expression and match order.
  bool FindRegexListInPages(int firstPage, int lastPage, const ASFixedRect* area, bool matchCase, bool wholeWords,
                            bool appendAnnotText, const CStringArray& expressions,
                            CArray<CFindTextEntry, const CFindTextEntry&>& results) const;
  bool FindRegexInPages(int firstPage, int lastPage, const ASFixedRect* area, bool matchCase, bool wholeWords,
                        bool appendAnnotText, const char* expression,
                        CArray<CFindTextEntry, const CFindTextEntry&>& results) const;
  // Every page's text, each opened page after the first behind the separator.
  bool GetDocumentText(CString& text, const ASFixedRect* area, bool useArea, bool appendAnnotText,
                       const CString& separator);
  bool GetTextInAreas(int pageIndex, const CArray<ASFixedRect, const ASFixedRect&>& areas, CString& text,
                      bool appendAnnotText) const;

  // Search and mark (search/AcrobatDocMarking.cpp): every place found gets a text-markup annotation of the
  // kind (0 highlight, 1 underline, 2 strike-out, 3 squiggly); an item's text may carry inline options
  // ",{color:RRGGBB}", ",{note:...}", ",{author:...}", ",{subject:...}". `count` is the number added. The
  // annotation author is the user name when asked, else empty.
  bool SearchAndComment(const CHighlightTextArray& items, const CPageSelection& pages, bool matchCase, bool wholeWords,
                        bool addComments, UINT& count, bool userNameAsAuthor, UINT markupKind);
  bool HighlightItems(const CHighlightSettings& settings, UINT& count, bool userNameAsAuthor);
  bool SearchAndCommentRange(const CHighlightTextArray& items, int firstPage, int lastPage, bool matchCase,
                             bool wholeWords, bool addComments, UINT& count, bool userNameAsAuthor);
  // One expression per line of the settings' Regex.
  bool HighlightRegexList(const CHighlightSettings& settings, UINT& count, bool userNameAsAuthor);
  // Highlights the view's text selection and clears it; false unless the selection is text.
  bool HighlightViewSelection(AVDoc view, COLORREF color);
  bool HighlightTextSelect(AVDoc view, PDTextSelect selection, COLORREF color);

  // Links over every occurrence of the terms on pages first..last (search/TermLinks.cpp): each term, trimmed,
  // leads where its action (text form, comma-separated) says; `linkCount` gets the number of links made.
  void LinkSearchTerms(const CArray<CTermAction, const CTermAction&>& terms, const CLinkAppearance& appearance,
                       int firstPage, int lastPage, bool matchCase, bool wholeWords, int& linkCount);

  // Removing markup and comments (search/AcrobatDocMarkupRemoval.cpp); the caller saves. False when the
  // expression does not compile or the host raised; `count` says what was removed in any case.
  bool DeleteMarkupAnnotations(const CAnnotDeletionSettings& settings, UINT& count);
  bool DeleteHighlights(const CPageSelection& pages, UINT& count);
  bool DeleteAllHighlights();
  // Notes, their pop-ups and free-text boxes of every page; false when the host raised.
  bool DeleteComments();
  // -1 when no page carries an annotation.
  int GetLastAnnotatedPage();

  // A new page after the index ruled like writing paper: rules `spacing` points apart (none when the
  // spacing is not positive), squared when asked, and a margin rule 100 points from the left edge.
  void AddRuledPage(ASUns32 after, const ASFixedRect& mediaBox, double lineWidth, COLORREF backgroundColor,
                    COLORREF ruleColor, COLORREF marginColor, bool fillBackground, bool drawRules,
                    bool drawVerticalRules, double spacing);

  // The script run on the document through the host's "JavaScript" command; the command's status (2 done),
  // 4 when the command is missing or the host raised.
  ASUns16 ExecuteJavaScript(const char* script);
  ASUns16 ExecuteJavaScriptW(const CStringW& script);
  // Host commands on the document (HostCommandSettings.h); the status as above.
  ASUns16 AddBatesNumbers(const CBatesSettings& settings);
  ASUns16 ApplyWatermark(const CWatermarkSettings& settings);
  // The host's "WaterBackCmd" with these parameters on the document; false only when it failed (status 4).
  bool RunWaterBackCommand(CWaterBackParams& params);
  // Runs "PaperCapture" step by step while it answers "working", until its cancel procedure says stop.
  ASUns16 RunOcr();
  ASUns16 ReduceFileSize();
  // A script run through the forms table; false when the host raised or has no forms table. The wide
  // form hands back the script's result text (empty when none).
  bool RunScript(const char* script);
  bool RunScriptW(const WCHAR* script, CStringW& result);
  // The XFA data as XML (CosObjectXml.h) in a text file; false without XFA or when it cannot be written.
  bool ExportXfaAsXml(const CString& path);
  // Gives up what Acquire took; nothing else changes.
  void ReleaseDoc();

  // Form fields and the digital ID by script (AcrobatDocScripts.cpp): each copy of a named field on the
  // 0-based page; the host's annotation scan; login with the certificate of that SHA-1 hash (empty: the
  // user picks one), logout. True when the host ran the script.
  bool DuplicateFormFields(const CStringArray& fieldNames, int page);
  bool SyncAnnotScan();
  bool LoginDigitalId(const CStringW& certificateHash);
  bool LogoutDigitalId();
  // Certifies every signature field (or a new hidden "_Signature" field on the last page) with the user's
  // digital ID by script; true when filling in is refused afterwards, else false with the reason in
  // `message`. CertifySignatureFields: the same for the existing fields, judged the same way.
  bool SignDocument(bool addHiddenField, CStringW& message);
  bool CertifySignatureFields();
  // Field values from maps of fully qualified names (AcrobatDocFieldValues.cpp). A read-only field only
  // with overrideReadOnly (read-only again afterwards); check boxes and radio buttons of an XFA form by
  // script; push buttons of the wide form also get their value's icon (relative to basePath). `count`
  // says how many were set, a script's entries counted when the host ran it. False without a form, for a
  // field that is missing or not set (logged), or when the host raised (the rest is skipped).
  bool SetFieldValues(const CMapStringToString& values, int& count, bool overrideReadOnly);
  bool SetFieldValuesW(const CMapStringWToStringW& values, int& count, bool overrideReadOnly, const CStringW& basePath);
  // Each field found by name made read-only; false only without a document.
  bool SetFieldsReadOnly(const CStringArray& names, int& count);

  // Pages made from HTML (HtmlPages.cpp) by the host's converter: the code, cropped to its content; a
  // template with its keys replaced by the values (in the map's order).
  bool CreateFromHtmlCode(const CStringW& html);
  bool CreateFromHtmlTemplate(const CStringW& templatePath, const CMapStringWToStringW& replacements);

  // Text centred on page pageIndex's crop box (on every page at that place with allPages), turned by the
  // angle, in grey (colour 0) or nearly pure red, green or blue (1, 2, 3). False when the font cannot be
  // made or the host raised while stamping (pages stamped by then stay so); nothing is shown.
  bool AddCenteredPageText(bool allPages, int pageIndex, const char* text, int fontSize, int angleDegrees, int colour,
                           float opacity, bool behind);

  // Form flattening (AcrobatDocFlattening.cpp, FormFlattening.h): each field widget's normal appearance
  // drawn into its page and the widget removed; hidden widgets go undrawn. The "AcroForm" entry goes once
  // no widget is left. An XFA form is flattened by the host's script. A host without the forms table knows
  // no form: FlattenFormFields changes nothing (true), the script route fails.
  // False when the form may not be changed or a page failed (the other pages are still flattened).
  bool FlattenFormFields();
  bool FlattenPagesByScript(int firstPage, int lastPage);
  bool FlattenAllPagesByScript();
  bool FlattenPageWidgets(int pageIndex);
  bool RemoveAcroForm();
  int CountWidgets() const;

  // Page comparison (AcrobatDocPageComparison.cpp, PageComparison.h): each later page that repeats an
  // earlier one, paired with the earliest page of its group; a page is the second page of one pair at
  // most. False without a document, on a cancel (the pairs found stay) or when a page image fails.
  bool FindSimilarPages(CPageCompareSettings settings, CArray<CSimilarPagePair>& pairs);
  bool FindIdenticalPageImages(CPageCompareSettings settings, CArray<CSimilarPagePair>& pairs);
  // The page's words normalised as the settings say; false when the page cannot be had.
  bool GetComparablePageText(int pageIndex, PDWordFinder wordFinder, CPageCompareSettings settings, CStringW& text);
  // The caller deletes the result; null when the page cannot be had.
  CTextSimilarity* CreatePageFingerprint(int pageIndex, CPageCompareSettings settings);
  // The page's label in the host's narrow code page; "Unknown" without one.
  CString GetComparedPageLabel(int pageIndex) const;

  // Linked files (AcrobatDocLinkedFiles.cpp, MergeLinkedFilesResult.h): every file a link or bookmark
  // points to appended once at the end (names compared without case; this document's own file never),
  // with a bookmark each and the links redirected when asked; counts and a report in `result`. False with
  // the reason in `error` without a document, when it may not be changed, has no linked files, or on a
  // cancel (files appended by then stay); files that fail are counted and reported.
  bool MergeLinkedFiles(CMergeLinkedFilesResult& result, CString& error);
  // Assembling documents from others (AcrobatDocMerge.cpp, AcrobatDocMergeInputs.cpp,
  // AcrobatDocFieldRenaming.cpp, AcrobatDocBookmarkCopies.cpp).
  // Inputs after page `after`, one after the other or (arrangement 1) interleaved in blocks; each input's
  // StopPage becomes the index of its last page here. Inputs that cannot be used are skipped with a
  // message; false when cancelled or the host raised outside an input (pages inserted stay).
  bool MergeDocuments(int arrangement, int after, CArray<CMergeOptions>& inputs, bool padOddInputs,
                      bool equalBlockCounts, int view, bool flattenForms, bool renameFields);
  bool MergeWithSettings(CMergeSettings& settings);
  // A loose copy of the other document's catalog in this document's object store.
  bool CopyRootObjects(CAcrobatDoc& other);
  // The source page's content elements added on top of the target page, moved by dx, dy (16.16).
  void OverlayPage(int targetPage, int sourcePage, ASFixed dx, ASFixed dy);
  // Appends the file's pages, converting a file that is not a PDF unless skipNonPdf; `error` says why not.
  bool InsertPagesFromFile(const CStringW& path, const CStringArray& refusedExtensions, bool skipNonPdf,
                           CString& error);
  // HTML rendered and stamped on one page, or on the stamp's pages, through the host's watermark command.
  bool StampHtmlOnPage(const CStringW& html, const CHtmlStamp& position, int page);
  bool StampHtmlOnPages(const CHtmlStamp& stamp);
  // Opens every input once to check it and count its blocks; the largest count.
  int PrepareMergeInputs(CArray<CMergeOptions>& inputs, ASProgressMonitor monitor);
  // Opens input `index` into `source` and settles its page range; false (logged, InputFailed) when the
  // input cannot be used.
  bool PrepareMergeInput(CAcrobatDoc& source, int index, CArray<CMergeOptions>& inputs, int& blocks);
  // Field names: a prefix put once on each top-level field and a suffix on each terminal field's own
  // name; table and pattern renames change only the terminal part and refuse one that moves the field.
  bool RenameFields(const CString& prefix, const CString& suffix);
  bool RenameFieldsReadOnly(const CString& prefix, const CString& suffix);
  bool RenameFieldsFromMap(const CMapStringToString& names, int& renameCount);
  bool RenameFieldsByPattern(const CStringW& pattern, const CStringW& replacement, bool isRegex, bool matchCase,
                             const CStringW& prefix, const CStringW& suffix, int& renameCount);
  bool PreviewFieldRenaming(const CStringW& pattern, const CStringW& replacement, bool isRegex, bool matchCase,
                            const CStringW& prefix, const CStringW& suffix, CMapStringToString& names);
  bool ConvertWidgetsToFreeText(int firstPage, int pageCount);
  // Copies of pages first..last: appended as a block `copies` times, or each page followed by its copies.
  bool DuplicatePages(int copies, bool inPlace, int firstPage, int lastPage);
  // The source's bookmark tree below `parent` here, GoTo pages moved by the offset, to the options' depth.
  void CopyBookmarks(CAcrobatDoc& source, PDBookmark parent, int offset, const CMergeOptions& options);
  // Bookmarks of the source below sourceParent that lead into pages of the map (source page to page here),
  // copied below targetParent of the target; folders without a page come along when they hold some.
  bool CopyBookmarkSubtree(CAcrobatDoc& targetDoc, CMap<int, int, int, int>& pageMap, PDBookmark targetParent,
                           PDBookmark sourceParent);
  // A new top-level bookmark to the page; with position >= 0 put before the position-th bookmark.
  bool AddBookmark(int page, const CStringW& title, int position);
  bool AddBookmark(int page, const CStringA& title, int position);
  // Bookmark sections (AcrobatDocBookmarkSections.cpp): bookmarks leading nowhere and holding nothing
  // removed; records of the bookmarks
  // of levels levelFrom..levelTo with their sections' pages; the output documents of a split by bookmarks.
  bool RemoveDeadBookmarks();
  bool CollectBookmarkInfo(PDBookmark bookmark, int level, CBookmarkInfoCollection& collection, int levelFrom,
                           int levelTo);
  bool BuildBookmarkInfo(CBookmarkInfoCollection& collection, int levelFrom, int levelTo);
  bool CollectBookmarkSections(const CStringW& prefix, PDBookmark bookmark, CList<CBookmarkInfo>& sections, int level,
                               int maxLevel, bool inGroup, bool nestedPaths);
  bool GetOutputDocumentsFromBookmarks(int levelFrom, int levelTo, CGroupOfPageRangesArray& groups, bool nestedPaths);
  // The bookmark's section and those of its descendants, the output document named after the bookmark.
  bool AddBookmarkRanges(PDBookmark bookmark, CBookmarkInfoCollection& collection, CGroupOfPageRanges& group);
  bool GetOutputDocumentsForLevel(int level, int levelFrom, int levelTo, CGroupOfPageRangesArray& groups);
  // The source's GoTo links on the selected pages copied onto their pages here, both moved by the offset;
  // GoTo links of the selected pages here moved by the offset. Links leading outside the pages stay away.
  void CopyLinks(CAcrobatDoc& source, const CPageSelection& selection, int offset);
  void OffsetGoToLinks(const CPageSelection& selection, int offset);
  // Insertions, replacements and deletions named by pages of the document as it was; messages appended.
  bool InsertOrReplacePages(CPageInsertionList& list, CStringArray& messages, ASProgressMonitor monitor);
  // MovePages with the progress shown (AcrobatDocPageDeletion.cpp); the text on the caller's monitor
  // (AcrobatDocPageLabels.cpp).
  bool MovePagesWithProgress(int first, int last);
  void SetProgressText(const char* text);

  // Splitting into output files (AcrobatDocSplitOutputs.cpp). Each group becomes the file its Filename
  // names; groups saved before a failure stay. SplitEveryNPages writes "<folder>\\Page<first page>.pdf"
  // files and fails for fewer than one page per file. SummarizeComments: the host command's status, 4
  // when the host has no "Summarize" command or raised.
  bool SplitByGroups(CGroupOfPageRangesArray& groups, const CSplitJobSettings& settings);
  bool MakeGroupDocument(int index, CGroupOfPageRangesArray& groups, const CSplitJobSettings& settings,
                         ASProgressMonitor monitor);
  bool SplitEveryNPages(const CString& folder, int pagesPerFile, int options);
  ASUns16 SummarizeComments(const CStringW& outputPath, bool showDialog, int startPage, int endPage);
  void ApplyTextEditToPages(int firstPage, int lastPage);
  // Page utilities (AcrobatDocPageUtilities.cpp). The content elements of the source document's page
  // put in front of this document's page, in their order; false when either page is missing.
  bool CopyPageElements(CAcrobatDoc& sourceDoc, int targetPage, int sourcePage);
  // True when a page-label range covers the page.
  bool HasPageLabel(int page);
  // Search and mark from lists (search/AcrobatDocMarking.cpp). The query file's terms highlighted with
  // their notes and the found text as contents, no default author; `hitCount` is the number added. False
  // when the file cannot be opened.
  bool SearchAndCommentFromFile(const CSearchQueryOptions& options, int& hitCount);
  // A tooltip button (the item's note as tooltip) over every line of every occurrence of the items' texts
  // on pages firstPage..lastPage; a cancel ends the walk with what was made counted.
  bool AddTooltipButtonsForTerms(const CHighlightTextArray& terms, int firstPage, int lastPage, bool matchCase,
                                 bool wholeWords, int& hitCount);
  // By script (AcrobatDocScripts.cpp): a read-only field ("signature", "datestamp", "text:value",
  // "image:path" as the rule's description) at the rule's CustomFields "Offset" from the "AnchorPoint"
  // corner of every match, all added by one script; true when the host ran it. False when changes are
  // refused or the search fails.
  bool AddFieldsAtTextMatches(CArray<CTextSearchRule, const CTextSearchRule&>& rules);
  // Contents pages (HtmlPages.cpp): a page listing this document's bookmarks (page numbers moved by the
  // offset) converted into target; and that list, after the cover file's pages, put in front of this
  // document with working links, padded to an even count when asked, with a first bookmark to it when
  // a title is given. Stops at the first failing step.
  bool BuildTocDocument(CAcrobatDoc& target, const CStringW& css, const CStringW& header, const CStringW& footer,
                        int pageOffset);
  bool CreateTableOfContents(const CStringW& css, const CStringW& header, const CStringW& footer,
                             const CStringW& bookmarkTitle, const CStringW& coverFile, bool padToEven);

  // Password security; the caller saves afterwards.
  bool ApplySecurity(const CSecuritySettings& settings);
  bool ApplySecurityLegacy(const CSecuritySettings& settings);

  AcrobatDocMessageProc m_pfnMessageCallback;
  void* m_pMessageCallbackData;
  void* m_pProgressClientData;
  PDDoc m_pdDoc;
  bool m_bAcquired;
  bool m_bOwned;
  CStringW m_strPathName;
  ASUns16 m_nSaveFlags;
  ASProgressMonitor m_pProgressMonitor;
  bool m_bAttached;
  // Mutable: queries that read the document log why they could not.
  mutable CStringWArray m_arrMessages;

 private:
  mutable CStringW m_strStructureProblem;

  enum class BlockVersion { Own, Given };
  CHostError m_lastOpenError;
  CHostError m_lastSaveError;
  bool SaveWithBlock(const CStringW& path, bool useReturnedFileSys, BlockVersion version, ASUns16 major,
                     ASUns16 minor, ASUns32 extendedOptions);
  bool SaveBlockToPathName(ASPathName pathName, ASFileSys fileSys, BlockVersion version, ASUns16 major,
                           ASUns16 minor, ASUns32 extendedOptions);
  ASPathName CopyTo(ASPathName pathName, ASFileSys fileSys, bool alert);
  CosObj NewAttachmentStream(const CStringW& path);
  bool ApplySecurityRecord(const CSecuritySettings& settings, bool legacy);
};

// Both objects strings of the same bytes.
bool CosStringsEqual(CosObj a, CosObj b);
// Writes the embedded file stream into the folder (ending with a separator) under the cleaned name ("Doc"
// when empty, "Unnamed" before a leading dot; unique when asked) and fills the record. With readDocument a
// PDF written is opened to read its pages and ID, and what it embeds is extracted beside it. False when the
// stream cannot be read or the file cannot be written whole; no partial file is left.
bool ExtractEmbeddedFile(CosObj stream, CosObj name, const CString& folder, bool makeUnique, const CString& description,
                         CEmbeddedFileInfo& info, bool readDocument);

// Whether the name tree has the name with a value other than the null object.
bool NameTreeHasName(PDNameTree tree, const char* name);
// LoginDigitalId and LogoutDigitalId on the host's active document.
bool LoginDigitalId(const CStringW& certificateHash);
bool LogoutDigitalId();
// The digital ID the user picks on the active document: login name, certificate hash and validity end;
// true when a hash came back.
bool GetDigitalIdInfo(CStringW& loginName, CStringW& hash, CStringW& validityEnd);

// The document of the host's active document view; null when there is none.
PDDoc GetActivePDDoc();
// A procedure of the host's view enumeration (AVAppEnumDocs): hands the view and the client data to the
// host's call 50 and its answer with 0 to the host's call 483; always goes on with the next view.
ASBool ViewEnumProc(AVDoc view, void* clientData);
CString GetPDDocFilePath(PDDoc pdDoc);
void GetPDDocFilePathText(PDDoc pdDoc, ASText text);

// True for a file that starts with "%PDF-1." and whose last "%EOF" is followed by one or two bytes.
bool IsValidPdfFile(const CString& path);

int FindUIntInArray(const CUIntArray& array, UINT value);
// Inserts `count` entries 0xFFFFFFFF at `index`; false when the index is not inside the array.
bool InsertUIntPlaceholders(CUIntArray& array, int index, int count);
int CompareUInt(const void* a, const void* b);

// The atom text of a name, the raw bytes of a string (owned by the host), else null.
const char* CosObjToString(CosObj obj);
