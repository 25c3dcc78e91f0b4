// Files carried inside a PDF document: document-level attachments (file specifications in the
// "EmbeddedFiles" name tree) and file-attachment annotations, as CEmbeddedFileInfo records, with the small
// dictionary and stream readers they share. The listing itself is CAcrobatDoc::GetEmbeddedFiles.
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/Mfc.h"

class CEmbeddedFileInfo {
 public:
  CEmbeddedFileInfo();
  CEmbeddedFileInfo(const CEmbeddedFileInfo& other);
  CEmbeddedFileInfo& operator=(const CEmbeddedFileInfo& other);
  ~CEmbeddedFileInfo();

  // The property stored under the key, in the narrow encoding; empty when absent.
  CString GetValue(const char* key) const;

  CStringW m_strName;      // the name the document gives; after an extraction, the path written
  CStringW m_strFileName;  // the cleaned name an extraction wrote under
  LONGLONG m_nSize;
  CStringW m_strDescription;
  CString m_strModDate;       // PDF date text as stored
  CString m_strCreationDate;  // PDF date text as stored
  CString m_strMD5;           // 32 lower-case hex digits of the decoded data
  CString m_strReserved1;
  CString m_strReserved2;
  CArray<CEmbeddedFileInfo> m_arrChildren;
  ASInt32 m_nObjectNumber;  // of the file specification, or of the annotation
  ASInt32 m_nReserved1;
  ASInt32 m_nReserved2;
  CString m_strDocumentID;
  CMapStringWToStringW m_mapProperties;  // collection-item values and "Original Filename"
};

typedef CArray<CEmbeddedFileInfo> CEmbeddedFileInfoArray;

// The client data of the name-tree callback: it appends to the array and leaves the rest alone.
struct CEmbeddedFileEnumData {
  BYTE flag = 0;
  CEmbeddedFileInfoArray files;
  CString text;
};

// A name's text or a string's PDF text (decoded); empty for other values, a missing key or a host
// exception.
CString GetCosDictString(CosObj dict, const char* key);
CStringW GetCosDictStringW(CosObj dict, const char* key);
// 32 lower-case hex digits of the stream's decoded data; empty for no stream, empty data or a failure.
void ComputeStreamMD5(CosObj stream, CString& md5);
// Size (the stream's length, or "Params" "Size") and the "Params" dates of an embedded file stream.
void ReadEmbeddedFileParams(CosObj stream, CEmbeddedFileInfo& info);

// A file specification with an embedded stream ("EF" "F") into the record; true unless a host exception
// occurred (a dictionary without a stream leaves the record as it was).
bool ReadEmbeddedFileInfo(CosObj fileSpec, CEmbeddedFileInfo& info);
// A file-attachment annotation ("FS" with an embedded stream) into the record.
bool ReadAttachmentAnnotation(CosObj annot, CEmbeddedFileInfo& info);
// An annotation (has "FS") or a file specification (has "EF"); false for anything else.
bool ReadEmbeddedFileObject(CosObj obj, CEmbeddedFileInfo& info);

// One embedded file written into the folder (ExtractEmbeddedFile): an annotation names it by "F", "UF",
// "Dos" or "Mac", a file specification by "UF", "F", "Dos" or "Mac" (which must be a string); an object
// (has "FS": annotation, has "EF": file specification). True when the file was written.
bool ExtractAttachmentAnnotation(CosObj annot, const CString& folder, bool unique, bool nested,
                                 CEmbeddedFileInfo& record);
bool ExtractFileSpecification(CosObj fileSpec, const CString& folder, bool unique, bool nested,
                              CEmbeddedFileInfo& record);
bool ExtractEmbeddedFromCosObject(CosObj obj, const CString& folder, bool unique, bool nested,
                                  CEmbeddedFileInfo& record);

// Name-tree callback: a record for every entry (an empty one for an entry without an embedded stream),
// appended to the CEmbeddedFileEnumData's array; always true.
ASBool EnumEmbeddedFileProc(CosObj key, CosObj value, void* clientData);
// Per attachment annotation: a record appended to the CEmbeddedFileEnumData's array when it reads; true.
ASBool AddAttachmentAnnotProc(CosObj annot, void* clientData);
// Collection-item callback: the entry's value as text into the CEmbeddedFileInfo's properties; true.
ASBool EnumCollectionItemProc(CosObj key, CosObj value, void* clientData);
