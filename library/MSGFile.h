// Outlook message files (".msg", a message object stored as a compound file): the header fields, the plain
// and compressed RTF bodies, recipients and attachments, with attached messages read into messages of
// their own; the header block placed before a body, and the attachment summary. Writing a read message
// out as files is in MSGExport.h.
#pragma once

#include "platform/mfc/Mfc.h"
#include "platform/win/Windows.h"

class CMSGFile;
class CMSGOutputFileEntry;

// Attached messages deeper than this below the file's own message are not read.
const int kMaxMessageDepth = 32;

// The status code of a storage that could not be opened or enumerated.
class CMSGFileException {
 public:
  explicit CMSGFileException(HRESULT status) : m_status(status) {}
  HRESULT GetStatus() const { return m_status; }

 private:
  HRESULT m_status;
};

// One property read from a stream of the message.
class CMSGProperty {
 public:
  CMSGProperty() { Reset(); }
  void Reset();

  CString StreamName;
  DWORD Type;
  DWORD Id;
  CStringW Text;
  LONGLONG Integer;
  CByteArray Binary;
  FILETIME Time;
};

class CMSGFileRecipient {
 public:
  // True for the ids a recipient keeps.
  bool SetProperty(const CMSGProperty& property);

  LONG Reserved = 0;  // kept for the record's layout; nothing sets it
  CStringW DisplayName;
  CStringW EmailAddress;
  LONG RecipientType = 0;  // 1 To, 2 CC
};

class CMSGFileAttachment {
 public:
  CMSGFileAttachment() = default;
  // Copies make a new copy of the attached message.
  CMSGFileAttachment(const CMSGFileAttachment& other);
  CMSGFileAttachment& operator=(const CMSGFileAttachment& other);
  ~CMSGFileAttachment();

  bool SetProperty(const CMSGProperty& property);

  // Writes the attachment into the folder: an attached message through ExportEmbeddedMessage, any other
  // through SaveData. The paths written are appended to `names`.
  bool Extract(const CString& folder, CStringWArray& names, CStringArray& messages);
  bool ExportEmbeddedMessage(const CString& folder, CStringWArray& names, CStringArray& messages);
  // False when there is nothing to write (no file name or no data) or the file cannot be written; the
  // chosen name field is made a safe file name in place.
  bool SaveData(const CString& folder, CStringWArray& names);
  // Something to write: an attached message, or a file name and data.
  bool HasContent() const;

  CStringW Filename;
  CStringW LongFilename;
  CStringW DisplayName;
  CByteArray Data;
  CMSGFile* EmbeddedMessage = nullptr;  // owned

};

class CMSGFile {
 public:
  explicit CMSGFile(bool isTopLevel = true);
  // Copies take every member but FilePath.
  CMSGFile(const CMSGFile& other);
  CMSGFile& operator=(const CMSGFile& other);
  ~CMSGFile();

  // False ("This is not a valid storage file.") for a file that is not a compound file; raises
  // CMSGFileException when the storage cannot be opened or enumerated.
  bool Open(const CString& path, CString& error);
  // Reads a message from an open storage; `name` receives the storage's own name. Raises
  // CMSGFileException on enumeration errors. Loading again appends recipients and attachments.
  void Load(IStorage* storage, CString& name);

  void GetBodyText(CStringW& text) const;
  // Inserts the plain or RTF header block at the start of `text`; true.
  bool GetMessageText(CStringW& text, bool rtf) const;
  // "name [address]" of the recipients of one type (0: all), joined by "; "; true.
  bool JoinRecipients(CStringW& text, int type) const;
  // "Size: %d MD5: %s\r\n" per attachment; true.
  bool GetAttachmentSummary(CStringW& text) const;
  bool HasSenderAddress() const { return !SenderAddress.IsEmpty(); }
  static bool LooksLikeHtml(const CStringW& text);

  // True for the ids a message keeps.
  bool SetProperty(const CMSGProperty& property);

  // Writes the body file and the attachment files into the folder (a prefix that ends with a separator);
  // true when the body and every attachment were written. Problems are appended to `messages`.
  bool Export(const CString& folder, CMSGOutputFileEntry& entry, CStringArray& messages, bool openMessageAttachments);
  // Writes every attachment; false when one that has content could not be written (each is reported).
  bool ExtractAttachments(const CString& folder, CStringWArray& names, CStringArray& messages);

  CString Name;
  CArray<CMSGFileRecipient> Recipients;
  CArray<CMSGFileAttachment> Attachments;
  CStringW Subject;
  CStringW Body;
  CStringW DisplayName;
  CStringW SenderAddress;
  CStringW SenderName;
  CStringW MessageClass;
  CStringW DisplayTo;
  CStringW Date;
  CByteArray RtfCompressed;
  CStringW TransportHeaders;
  bool UseRtfBody = true;
  bool IsTopLevel;
  CString FilePath;

 private:
  void CopyFrom(const CMSGFile& other);
  void LoadAttachment(IStorage* storage, CMSGFileAttachment& attachment);
  void ReadPropertiesStream(const CByteArray& bytes);
  void SetDateFromFileTime(const FILETIME& time);
  bool WriteBody(const CString& folder, const CStringW& baseName, CMSGOutputFileEntry& entry, CStringArray& messages);

  int m_depth = 0;  // levels of attached messages above this one
};

// Reads one stream of the storage as a property: id and type from the stream's name, the value by type.
// False with `error` set for a type that is not read or a stream that cannot be read.
bool ReadPropertyStream(IStorage* storage, const CStringW& streamName, CMSGProperty& property, CString& error);
// True when the text holds "@" after its first and before its last character and none of ( ) < > , ; : \ /
// " [ ] or a blank.
bool IsPlausibleEmailAddress(const CStringW& text);
// One line describing the property, for diagnostics.
CString DescribeProperty(const CMSGProperty& property);
// Frees every value of the map (blocks from malloc), then empties it.
void FreeStringToPtrMap(CMapStringToPtr& map);
// Closes a valid handle and sets it to INVALID_HANDLE_VALUE.
void CloseHandleIfValid(HANDLE& handle);
