// Records of merging: CMergeFilesSettings (merging the PDF files of input folders into new documents),
// CMergeOptions (inserting one input document or folder into a merged document) and CMergeSettings (a
// named list of documents with the page ranges taken from each). Records, defaults and cabinet forms only.
#pragma once

#include "document/OutputNamingSettings.h"
#include "document/PageRanges.h"
#include "foundation/SecuritySettings.h"
#include "page/Barcode.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CMergeFilesSettings {
 public:
  // Writes every key into the cabinet without emptying it first; always true.
  bool SaveToCab(ASCab cab) const;
  // False when the sub-cabinet "SecuritySettings" is missing (nothing read) or "FilenameSettings" is
  // (only the security settings read).
  bool LoadFromCab(ASCab cab);

  bool CreatePortfolio = false;
  CStringWArray InputFolders;
  bool PDFOnly = false;
  bool AddBookmarks = false;
  bool TransferBookmarks = false;
  bool CreateReportFile = true;
  CSecuritySettings SecuritySettings;
  COutputNamingSettings FilenameSettings;
  int MinMaxLength = 4;
  CStringW RegexToCompareFilenames;
  bool UseRegexToCompareFilename = false;
  bool LimitOutputFilenameToMinMatch = true;
  bool CreateCoverPage = true;
  bool ProcessSubfolders = false;
  CMapStringWToStringW AllowedFileExtensions;
  int PostProcessing = 0;
  CStringW DestinationFolder;
};

// A new record differs from one read from an empty cabinet in LastPage (0 / -1), NumPagesPerInsert (0 / 1)
// and TransferBookmarks (true / false): stored settings of older versions rely on the read defaults.
class CMergeOptions {
 public:
  // Both write into the cabinet without emptying it first; always true.
  bool Write(ASCab cab) const;
  bool Read(ASCab cab);

  CStringW InputDocument;
  int StartPage = 0;
  int LastPage = 0;
  CStringW StartPageExpression;
  CStringW LastPageExpression;
  int NthPageFilter = 1;
  int NumPagesPerInsert = 0;
  CStringW BookmarkTitle;
  bool UseFileExtensionInBookmarkName = true;
  bool ReversePageOrder = false;
  int PageSubset = 0;
  bool TransferBookmarks = true;
  int BookmarksCopyToLevel = 0;  // below 1: every level
  bool UseLastBookmarkParent = false;
  int Indent = 0;
  bool InsertCoverPage = false;
  CString CoverPageText;  // host encoding
  bool AddBarcode = false;
  CBarcode Barcode;
  bool SortFilesInFolder = true;
  int SortOrder = 0;
  bool IncludeSubfolders = false;
  bool HierarchicalFolderBookmarks = true;
  bool PointFolderBookmarkToFirstFile = true;
  bool UsePDFOnly = false;
  int CurrentPage = 0;
  int TotalPages = 0;
  int StopPage = 0;
  // Run state of one merge, not kept in the cabinet form: the folder the input was found below (for
  // folder bookmarks), whether it could not be prepared, and its count of page blocks.
  CStringW BaseFolder;
  bool InputFailed = false;
  int BlockCount = 0;
};

// One document of a merge: its path, a second text and the pages taken (with the output's name, title and
// properties).
struct CMergeDocumentInfo {
  CString Path;
  CString Text;
  CGroupOfPageRanges Pages;
  bool AllPages = false;  // every page, whatever the ranges say
};

typedef CArray<CMergeDocumentInfo, const CMergeDocumentInfo&> CMergeDocumentInfoArray;

class CMergeSettings {
 public:
  virtual ~CMergeSettings() = default;

  CString Name;
  int Count = 0;
  CMergeDocumentInfoArray Documents;
  bool UseDefaultSaveFlags = false;  // the result is saved full, linearized, without unused objects
};
