/*
 * Stores the two merge records as named cabinet keys and reads them back, one key per field. The
 * key string is the only link between a writer and its reader: a spelling that differs on one side
 * raises no error, the reader just takes its default. The order of the keys has no meaning.
 * CMergeFilesSettings hands its security and naming parts to shared helpers, and its load depends
 * on them; CMergeOptions has a default or a tolerated gap for each value, so even an empty cabinet
 * can be read.
 */
#include "document/MergeSettings.h"

#include "document/OutputNamingCabinet.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

// The cabinet is the caller's and may already hold other keys; those not named here stay in it. A
// field added to the class needs a line here and one in LoadFromCab, or it is lost without notice
// on the way through a cabinet.
bool CMergeFilesSettings::SaveToCab(ASCab cab) const {
  SaveOutputSecurityAndNaming(SecuritySettings, FilenameSettings, cab);
  ASCabPutBool(cab, "UseRegexToCompareFilename", UseRegexToCompareFilename);
  PutCabStringW("RegexToCompareFilenames", cab, RegexToCompareFilenames);
  PutCabStringArrayW("InputFolders", cab, InputFolders);
  ASCabPutBool(cab, "LimitOutputFilenameToMinMatch", LimitOutputFilenameToMinMatch);
  ASCabPutBool(cab, "PDFOnly", PDFOnly);
  ASCabPutBool(cab, "AddBookmarks", AddBookmarks);
  ASCabPutBool(cab, "CreateReportFile", CreateReportFile);
  ASCabPutInt(cab, "MinMaxLength", MinMaxLength);
  ASCabPutBool(cab, "CreatePortfolio", CreatePortfolio);
  ASCabPutBool(cab, "TransferBookmarks", TransferBookmarks);
  ASCabPutBool(cab, "ProcessSubfolders", ProcessSubfolders);
  PutCabStringW("DestinationFolder", cab, DestinationFolder);
  ASCabPutInt(cab, "PostProcessing", PostProcessing);
  ASCabPutBool(cab, "CreateCoverPage", CreateCoverPage);
  PutCabStringMapW("AllowedFileExtensions", cab, AllowedFileExtensions);
  return true;
}

// The defaults given here repeat the initializers in the class, so a cabinet without a key yields
// what a new record has. Change the two together.
bool CMergeFilesSettings::LoadFromCab(ASCab cab) {
  // Comes first because it is the only step that can refuse the cabinet: on false the fields below
  // keep the values they had before the call.
  if (!LoadOutputSecurityAndNaming(SecuritySettings, FilenameSettings, cab)) return false;
  UseRegexToCompareFilename = ASCabGetBool(cab, "UseRegexToCompareFilename", false) != 0;
  RegexToCompareFilenames = GetCabStringW("RegexToCompareFilenames", cab, CStringW());
  // Filled in place and without a default argument, unlike the strings and numbers around it.
  GetCabStringArrayW("InputFolders", cab, InputFolders);
  PDFOnly = ASCabGetBool(cab, "PDFOnly", false) != 0;
  AddBookmarks = ASCabGetBool(cab, "AddBookmarks", false) != 0;
  CreateReportFile = ASCabGetBool(cab, "CreateReportFile", true) != 0;
  // Without the key this gives 4, as in a new record; a stored 0 is a value like others and comes
  // back as 0.
  MinMaxLength = ASCabGetInt(cab, "MinMaxLength", 4);
  CreatePortfolio = ASCabGetBool(cab, "CreatePortfolio", false) != 0;
  TransferBookmarks = ASCabGetBool(cab, "TransferBookmarks", false) != 0;
  CreateCoverPage = ASCabGetBool(cab, "CreateCoverPage", true) != 0;
  ProcessSubfolders = ASCabGetBool(cab, "ProcessSubfolders", false) != 0;
  LimitOutputFilenameToMinMatch = ASCabGetBool(cab, "LimitOutputFilenameToMinMatch", true) != 0;
  DestinationFolder = GetCabStringW("DestinationFolder", cab, CStringW());
  PostProcessing = ASCabGetInt(cab, "PostProcessing", 0);
  GetCabStringMapW("AllowedFileExtensions", cab, AllowedFileExtensions);
  return true;
}

// The run state BaseFolder, InputFailed and BlockCount has no key here, while the counters
// CurrentPage, TotalPages and StopPage do have one and so return with the record.
bool CMergeOptions::Write(ASCab cab) const {
  ASCabPutInt(cab, "BookmarksCopyToLevel", BookmarksCopyToLevel);
  ASCabPutInt(cab, "Indent", Indent);
  ASCabPutInt(cab, "StartPage", StartPage);
  ASCabPutInt(cab, "LastPage", LastPage);
  ASCabPutInt(cab, "NthPageFilter", NthPageFilter);
  ASCabPutInt(cab, "NumPagesPerInsert", NumPagesPerInsert);
  ASCabPutInt(cab, "CurrentPage", CurrentPage);
  ASCabPutInt(cab, "TotalPages", TotalPages);
  ASCabPutInt(cab, "StopPage", StopPage);
  ASCabPutInt(cab, "SortOrder", SortOrder);
  ASCabPutBool(cab, "SortFilesInFolder", SortFilesInFolder);
  ASCabPutBool(cab, "IncludeSubfolders", IncludeSubfolders);
  ASCabPutBool(cab, "ReversePageOrder", ReversePageOrder);
  ASCabPutInt(cab, "PageSubset", PageSubset);
  ASCabPutBool(cab, "TransferBookmarks", TransferBookmarks);
  ASCabPutBool(cab, "HierarchicalFolderBookmarks", HierarchicalFolderBookmarks);
  ASCabPutBool(cab, "PointFolderBookmarkToFirstFile", PointFolderBookmarkToFirstFile);
  ASCabPutBool(cab, "UseLastBookmarkParent", UseLastBookmarkParent);
  ASCabPutBool(cab, "UsePDFOnly", UsePDFOnly);
  ASCabPutBool(cab, "UseFileExtensionInBookmarkName", UseFileExtensionInBookmarkName);
  ASCabPutBool(cab, "InsertCoverPage", InsertCoverPage);
  ASCabPutBool(cab, "AddBarcode", AddBarcode);
  // Written whether or not AddBarcode is set, so switching the barcode off does not lose its
  // settings.
  Barcode.Write("Barcode", cab);
  PutCabStringW("InputDocument", cab, InputDocument);
  PutCabStringW("BookmarkTitle", cab, BookmarkTitle);
  // The narrow put matches the narrow CString field; Read has to use the narrow get for this key
  // as well.
  PutCabString("CoverPageText", cab, CoverPageText);
  PutCabStringW("StartPageExpression", cab, StartPageExpression);
  PutCabStringW("LastPageExpression", cab, LastPageExpression);
  return true;
}

// Works on a record already in use: the run state fields are not touched, so a caller that needs
// them cleared has to start from a new record.
bool CMergeOptions::Read(ASCab cab) {
  BookmarksCopyToLevel = ASCabGetInt(cab, "BookmarksCopyToLevel", 0);
  Indent = ASCabGetInt(cab, "Indent", 0);
  StartPage = ASCabGetInt(cab, "StartPage", 0);
  // The default counts only when the key is missing. Write stores LastPage each time, so a new
  // record's 0 comes back as 0, and -1 appears only for a cabinet that never had the key.
  LastPage = ASCabGetInt(cab, "LastPage", -1);
  NthPageFilter = ASCabGetInt(cab, "NthPageFilter", 1);
  NumPagesPerInsert = ASCabGetInt(cab, "NumPagesPerInsert", 1);
  CurrentPage = ASCabGetInt(cab, "CurrentPage", 0);
  TotalPages = ASCabGetInt(cab, "TotalPages", 0);
  StopPage = ASCabGetInt(cab, "StopPage", 0);
  SortOrder = ASCabGetInt(cab, "SortOrder", 0);
  SortFilesInFolder = ASCabGetBool(cab, "SortFilesInFolder", true) != 0;
  IncludeSubfolders = ASCabGetBool(cab, "IncludeSubfolders", false) != 0;
  ReversePageOrder = ASCabGetBool(cab, "ReversePageOrder", false) != 0;
  PageSubset = ASCabGetInt(cab, "PageSubset", 0);
  TransferBookmarks = ASCabGetBool(cab, "TransferBookmarks", false) != 0;
  HierarchicalFolderBookmarks = ASCabGetBool(cab, "HierarchicalFolderBookmarks", true) != 0;
  PointFolderBookmarkToFirstFile = ASCabGetBool(cab, "PointFolderBookmarkToFirstFile", true) != 0;
  UseLastBookmarkParent = ASCabGetBool(cab, "UseLastBookmarkParent", false) != 0;
  UsePDFOnly = ASCabGetBool(cab, "UsePDFOnly", false) != 0;
  UseFileExtensionInBookmarkName = ASCabGetBool(cab, "UseFileExtensionInBookmarkName", true) != 0;
  InsertCoverPage = ASCabGetBool(cab, "InsertCoverPage", false) != 0;
  AddBarcode = ASCabGetBool(cab, "AddBarcode", false) != 0;
  Barcode.Read("Barcode", cab);  // a missing sub-cabinet leaves the barcode as it was
  InputDocument = GetCabStringW("InputDocument", cab, CStringW());
  BookmarkTitle = GetCabStringW("BookmarkTitle", cab, CStringW());
  CoverPageText = GetCabString("CoverPageText", cab, "");
  // The expressions travel as plain text beside the numbers StartPage and LastPage; nothing is
  // evaluated on reading.
  StartPageExpression = GetCabStringW("StartPageExpression", cab, CStringW());
  LastPageExpression = GetCabStringW("LastPageExpression", cab, CStringW());
  return true;
}
