#include "library/MSGFile.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <locale.h>

#include "foundation/MD5Hashing.h"
#include "foundation/RegularExpression.h"

namespace {

const char kPropertiesStream[] = "__properties_version1.0";
const char16_t kRecipientPrefix[] = u"__recip_version1.0_";
const char16_t kAttachmentPrefix[] = u"__attach_version1.0_";
const char16_t kNamedPropertyStorage[] = u"__nameid_version1.0";
const char16_t kAttachedMessageStorage[] = u"__substg1.0_3701000D";
const DWORD kOpenMode = STGM_READ | STGM_SHARE_EXCLUSIVE;

// Releases a storage object when the scope ends.
template <class T>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (m_p) m_p->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T** operator&() { return &m_p; }
  T* operator->() const { return m_p; }
  T* get() const { return m_p; }

 private:
  T* m_p = nullptr;
};

// Leading hexadecimal digits of a piece of a stream name; 0 when it does not begin with one.
DWORD ParseHex(const CStringW& text) {
  DWORD value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const WCHAR c = text[i];
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      break;
    value = value * 16 + static_cast<DWORD>(digit);
  }
  return value;
}

CString SystemMessage(HRESULT status) {
  LPSTR text = nullptr;
  CString message;
  if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr)) {
    message = text;
    LocalFree(text);
  }
  return message;
}

bool ReadStreamBytes(IStorage* storage, const CStringW& name, CByteArray& bytes, CString& error) {
  Held<IStream> stream;
  HRESULT hr = storage->OpenStream(name, nullptr, kOpenMode, 0, &stream);
  STATSTG stat{};
  if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
  if (SUCCEEDED(hr) && stat.cbSize.QuadPart > 0x7FFFFFFFull) hr = STG_E_DOCFILECORRUPT;
  if (FAILED(hr)) {
    error = SystemMessage(hr);
    return false;
  }
  bytes.SetSize(static_cast<INT_PTR>(stat.cbSize.QuadPart));
  ULONG read = 0;
  if (!bytes.IsEmpty()) {
    hr = stream->Read(bytes.GetData(), static_cast<ULONG>(bytes.GetSize()), &read);
    if (FAILED(hr)) {
      bytes.RemoveAll();
      error = SystemMessage(hr);
      return false;
    }
  }
  bytes.SetSize(read);
  return true;
}

LONGLONG ReadLittleEndian(const BYTE* p, int count) {
  ULONGLONG value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | p[i];
  return static_cast<LONGLONG>(value);
}

// The names of a storage's elements in the storage's order, each with its type.
struct StorageElement {
  CStringW name;
  DWORD type;
};

void ListElements(IStorage* storage, CArray<StorageElement>& elements) {
  Held<IEnumSTATSTG> list;
  HRESULT hr = storage->EnumElements(0, nullptr, 0, &list);
  if (FAILED(hr)) throw CMSGFileException(hr);
  for (;;) {
    STATSTG stat{};
    ULONG fetched = 0;
    hr = list->Next(1, &stat, &fetched);
    if (FAILED(hr)) throw CMSGFileException(hr);
    if (hr != S_OK || fetched == 0) break;
    if (stat.pwcsName && stat.pwcsName[0]) elements.Add({CStringW(stat.pwcsName), stat.type});
    CoTaskMemFree(stat.pwcsName);
  }
}

bool StartsWith(const CStringW& text, const char16_t* prefix) {
  const CStringW p(prefix);
  return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()) == p;
}

// Local calendar time in the English form "%A, %B %d, %Y %H:%M:%S"; empty when it cannot be formatted.
CStringW FormatLocalTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm calendar {};
  calendar.tm_year = year - 1900;
  calendar.tm_mon = month - 1;
  calendar.tm_mday = day;
  calendar.tm_hour = hour;
  calendar.tm_min = minute;
  calendar.tm_sec = second;
  calendar.tm_isdst = -1;
  if (mktime(&calendar) == static_cast<time_t>(-1)) return CStringW();
  static locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char text[128];
  if (!classic || strftime_l(text, sizeof(text), "%A, %B %d, %Y %H:%M:%S", &calendar, classic) == 0) return CStringW();
  return CStringW(CString(text));
}

// A date of the submission id: six two-digit fields and "Z", taken as local time.
CStringW DateFromSubmissionId(const CByteArray& bytes) {
  CString text;
  for (INT_PTR i = 0; i < bytes.GetSize() && bytes[i] != 0; ++i) text += bytes[i] >= 128 ? ' ' : static_cast<char>(bytes[i]);
  CRegularExpression pattern;
  CStringArray groups;
  if (!pattern.Compile("(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})Z", 0) || !pattern.GetGroups(text, 0, groups) ||
      groups.GetSize() != 6)
    return CStringW();
  int v[6];
  for (int i = 0; i < 6; ++i) v[i] = atoi(groups[i]);
  const int year = v[0] < 50 ? 2000 + v[0] : 1900 + v[0];
  if (year < 1972 || year > 2030 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 24 || v[4] > 60 || v[5] > 60)
    return CStringW();
  return FormatLocalTime(year, v[1], v[2], v[3], v[4], v[5]);
}

// The last date of the form "15 Dec 2020 10:30:00 +0100" in the headers, as it stands.
CStringW LastHeaderDate(const CStringW& headers) {
  CRegularExpression pattern;
  CStringWArray dates;
  if (!pattern.CompileW(u"\\d{1,2} [a-z]{3} \\d{4} \\d{2}:\\d{2}:\\d{2} [a-z0-9+\\-]+") || !pattern.FindAllW(headers, dates))
    return CStringW();
  return dates[dates.GetSize() - 1];
}

void AppendRecipient(CStringW& text, const CMSGFileRecipient& r) {
  if (!text.IsEmpty()) text += u"; ";
  CStringW one;
  one.Format(u"%s [%s]", r.DisplayName, r.EmailAddress);
  text += one;
}

}  // namespace

// ---- Property record ----------------------------------------------------------------------------------

void CMSGProperty::Reset() {
  StreamName.Empty();
  Type = 0;
  Id = 0;
  Text.Empty();
  Integer = 0;
  Binary.RemoveAll();
  Time = FILETIME{0, 0};
}

bool ReadPropertyStream(IStorage* storage, const CStringW& streamName, CMSGProperty& property, CString& error) {
  property.Reset();
  property.StreamName = CString(streamName);
  const int length = streamName.GetLength();
  property.Type = ParseHex(streamName.Right(4));
  property.Id = length > 4 ? ParseHex(streamName.Mid(length > 8 ? length - 8 : 0, length > 8 ? 4 : length - 4)) : 0;

  CByteArray bytes;
  switch (property.Type) {
    case 0x0102:
    case 0x0000:
    case 0x000D:
    case 0x0048:
      return ReadStreamBytes(storage, streamName, property.Binary, error);
    case 0x0002:
    case 0x0003:
    case 0x000A:
    case 0x000B:
    case 0x0014: {
      if (!ReadStreamBytes(storage, streamName, bytes, error)) return false;
      const INT_PTR n = bytes.GetSize();
      const DWORD t = property.Type;
      if (n == 2 && (t == 0x0002 || t == 0x000B))
        property.Integer = static_cast<SHORT>(ReadLittleEndian(bytes.GetData(), 2));
      else if (n == 4 && (t == 0x0003 || t == 0x000A))
        property.Integer = static_cast<LONG>(ReadLittleEndian(bytes.GetData(), 4));
      else if (n == 8 && t == 0x0014)
        property.Integer = ReadLittleEndian(bytes.GetData(), 8);
      return true;
    }
    case 0x0007:
    case 0x0040:
      if (property.Type != 0x0040) {
        error = "The property is not an PT_SYSTIME or PT_8.";
        return false;
      }
      if (!ReadStreamBytes(storage, streamName, bytes, error) || bytes.GetSize() != 8) return false;
      property.Time.dwLowDateTime = static_cast<DWORD>(ReadLittleEndian(bytes.GetData(), 4));
      property.Time.dwHighDateTime = static_cast<DWORD>(ReadLittleEndian(bytes.GetData() + 4, 4));
      return true;
    case 0x001E:
    case 0x001F: {
      if (!ReadStreamBytes(storage, streamName, bytes, error)) return false;
      if (property.Type == 0x001E) {
        const int n = static_cast<int>(bytes.GetSize());
        const int units = n ? MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes.GetData()), n, nullptr, 0) : 0;
        if (units > 0) {
          LPWSTR out = property.Text.GetBuffer(units);
          MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes.GetData()), n, out, units);
          property.Text.ReleaseBuffer(units);
        }
      } else if (bytes.GetSize() >= 2) {
        const int units = static_cast<int>(bytes.GetSize() / 2);
        LPWSTR out = property.Text.GetBuffer(units);
        for (int i = 0; i < units; ++i) out[i] = static_cast<WCHAR>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        property.Text.ReleaseBuffer(units);
      }
      return true;
    }
    default:
      return false;
  }
}

// ---- Recipients and attachments ----------------------------------------------------------------------

bool CMSGFileRecipient::SetProperty(const CMSGProperty& property) {
  switch (property.Id) {
    case 0x3001:
      DisplayName = property.Text;
      return true;
    case 0x3003:
    case 0x39FE:
      EmailAddress = property.Text;
      return true;
    case 0x403E:
      if (IsPlausibleEmailAddress(property.Text)) EmailAddress = property.Text;
      return true;
    case 0x0C15:
      RecipientType = static_cast<LONG>(property.Integer);
      return true;
    case 0x0000: {
      if (property.StreamName != kPropertiesStream) return false;
      const CByteArray& b = property.Binary;
      for (INT_PTR at = 8; at + 4 <= b.GetSize(); at += 16) {
        const DWORD type = static_cast<DWORD>(ReadLittleEndian(b.GetData() + at, 2));
        if (ReadLittleEndian(b.GetData() + at + 2, 2) != 0x0C15) continue;
        const INT_PTR left = b.GetSize() - (at + 8);
        if (type == 0x0002 && left >= 2)
          RecipientType = static_cast<LONG>(ReadLittleEndian(b.GetData() + at + 8, 2));
        else if (type == 0x0003 && left >= 4)
          RecipientType = static_cast<LONG>(ReadLittleEndian(b.GetData() + at + 8, 4));
        else
          RecipientType = 0;
        break;
      }
      return true;
    }
    default:
      return false;
  }
}

CMSGFileAttachment::CMSGFileAttachment(const CMSGFileAttachment& other)
    : Filename(other.Filename),
      LongFilename(other.LongFilename),
      DisplayName(other.DisplayName),
      Data(other.Data),
      EmbeddedMessage(other.EmbeddedMessage ? new CMSGFile(*other.EmbeddedMessage) : nullptr) {}

CMSGFileAttachment& CMSGFileAttachment::operator=(const CMSGFileAttachment& other) {
  if (&other == this) return *this;
  CMSGFile* copy = other.EmbeddedMessage ? new CMSGFile(*other.EmbeddedMessage) : nullptr;
  delete EmbeddedMessage;
  EmbeddedMessage = copy;
  Filename = other.Filename;
  LongFilename = other.LongFilename;
  DisplayName = other.DisplayName;
  Data = other.Data;
  return *this;
}

CMSGFileAttachment::~CMSGFileAttachment() { delete EmbeddedMessage; }

bool CMSGFileAttachment::SetProperty(const CMSGProperty& property) {
  switch (property.Id) {
    case 0x3001:
      DisplayName = property.Text;
      return true;
    case 0x3701:
      Data = property.Binary;
      return true;
    case 0x3704:
      Filename = property.Text;
      return true;
    case 0x3707:
      LongFilename = property.Text;
      return true;
    case 0x3709:
      return true;
    default:
      return false;
  }
}

bool CMSGFileAttachment::HasContent() const {
  return EmbeddedMessage || ((!LongFilename.IsEmpty() || !Filename.IsEmpty()) && !Data.IsEmpty());
}

// ---- Message ------------------------------------------------------------------------------------------

CMSGFile::CMSGFile(bool isTopLevel) : IsTopLevel(isTopLevel) {}

CMSGFile::CMSGFile(const CMSGFile& other) : IsTopLevel(other.IsTopLevel) { CopyFrom(other); }

CMSGFile& CMSGFile::operator=(const CMSGFile& other) {
  if (&other != this) CopyFrom(other);
  return *this;
}

CMSGFile::~CMSGFile() = default;

void CMSGFile::CopyFrom(const CMSGFile& other) {
  Name = other.Name;
  Recipients = other.Recipients;
  Attachments = other.Attachments;
  Subject = other.Subject;
  Body = other.Body;
  DisplayName = other.DisplayName;
  SenderAddress = other.SenderAddress;
  SenderName = other.SenderName;
  MessageClass = other.MessageClass;
  DisplayTo = other.DisplayTo;
  Date = other.Date;
  RtfCompressed = other.RtfCompressed;
  TransportHeaders = other.TransportHeaders;
  UseRtfBody = other.UseRtfBody;
  IsTopLevel = other.IsTopLevel;
  m_depth = other.m_depth;
}

bool CMSGFile::Open(const CString& path, CString& error) {
  FilePath = path;
  const CStringW widePath(path);
  if (StgIsStorageFile(widePath) != S_OK) {
    error = "This is not a valid storage file.";
    return false;
  }
  Held<IStorage> storage;
  const HRESULT hr = StgOpenStorage(widePath, nullptr, kOpenMode, nullptr, 0, &storage);
  if (FAILED(hr)) throw CMSGFileException(hr);
  Load(storage.get(), Name);
  return true;
}

void CMSGFile::Load(IStorage* storage, CString& name) {
  STATSTG stat{};
  name.Empty();
  if (SUCCEEDED(storage->Stat(&stat, STATFLAG_DEFAULT)) && stat.pwcsName) name = CString(CStringW(stat.pwcsName));
  CoTaskMemFree(stat.pwcsName);

  CArray<StorageElement> elements;
  ListElements(storage, elements);
  for (INT_PTR i = 0; i < elements.GetSize(); ++i) {
    const CStringW& elementName = elements[i].name;
    if (elements[i].type == STGTY_STORAGE) {
      // The named-property mapping holds no property of the message itself: it is not read.
      const bool recipient = StartsWith(elementName, kRecipientPrefix);
      if (!recipient && !StartsWith(elementName, kAttachmentPrefix)) continue;
      Held<IStorage> sub;
      if (FAILED(storage->OpenStorage(elementName, nullptr, kOpenMode, nullptr, 0, &sub))) continue;
      if (recipient) {
        CMSGFileRecipient r;
        CArray<StorageElement> streams;
        ListElements(sub.get(), streams);
        for (INT_PTR k = 0; k < streams.GetSize(); ++k) {
          CMSGProperty property;
          CString error;
          if (streams[k].type == STGTY_STREAM && ReadPropertyStream(sub.get(), streams[k].name, property, error))
            r.SetProperty(property);
        }
        Recipients.Add(r);
      } else {
        CMSGFileAttachment a;
        LoadAttachment(sub.get(), a);
        Attachments.Add(a);
      }
    } else {
      CMSGProperty property;
      CString error;
      if (ReadPropertyStream(storage, elementName, property, error)) SetProperty(property);
    }
  }
}

void CMSGFile::LoadAttachment(IStorage* storage, CMSGFileAttachment& attachment) {
  CArray<StorageElement> elements;
  ListElements(storage, elements);
  for (INT_PTR i = 0; i < elements.GetSize(); ++i) {
    const CStringW& name = elements[i].name;
    if (elements[i].type == STGTY_STORAGE) {
      // Attached messages below the depth limit are left out; the attachment stays without one.
      if (name != kAttachedMessageStorage || m_depth + 1 > kMaxMessageDepth) continue;
      Held<IStorage> sub;
      if (FAILED(storage->OpenStorage(name, nullptr, kOpenMode, nullptr, 0, &sub))) continue;
      if (!attachment.EmbeddedMessage) {
        attachment.EmbeddedMessage = new CMSGFile(false);
        attachment.EmbeddedMessage->m_depth = m_depth + 1;
      }
      CString unused;
      attachment.EmbeddedMessage->Load(sub.get(), unused);
    } else {
      CMSGProperty property;
      CString error;
      if (ReadPropertyStream(storage, name, property, error)) attachment.SetProperty(property);
    }
  }
}

void CMSGFile::SetDateFromFileTime(const FILETIME& time) {
  // A date before 1970 or outside the calendar (often an unset time of 0) leaves the date as it was.
  SYSTEMTIME utc;
  SYSTEMTIME local;
  if (!FileTimeToSystemTime(&time, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return;
  if (local.wYear < 1970 || local.wMonth < 1 || local.wMonth > 12 || local.wDay < 1 || local.wDay > 31 ||
      local.wHour > 23 || local.wMinute > 59 || local.wSecond > 59)
    return;
  const CStringW text = FormatLocalTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
  if (!text.IsEmpty()) Date = text;
}

void CMSGFile::ReadPropertiesStream(const CByteArray& bytes) {
  const INT_PTR size = bytes.GetSize();
  for (INT_PTR at = IsTopLevel ? 32 : 24; at + 4 <= size; at += 16) {
    // A last entry shorter than 16 bytes is read as far as the stream goes.
    BYTE entry[16] = {};
    for (INT_PTR k = 0; k < 16 && at + k < size; ++k) entry[k] = bytes[at + k];
    CMSGProperty property;
    property.Type = static_cast<DWORD>(ReadLittleEndian(entry, 2));
    property.Id = static_cast<DWORD>(ReadLittleEndian(entry + 2, 2));
    if (property.Id == 0) continue;
    if (property.Type == 0x0002)
      property.Integer = ReadLittleEndian(entry + 8, 2);
    else if (property.Type == 0x0003)
      property.Integer = ReadLittleEndian(entry + 8, 4);
    else if (property.Type == 0x0040)
      property.Time = FILETIME{static_cast<DWORD>(ReadLittleEndian(entry + 8, 4)),
                               static_cast<DWORD>(ReadLittleEndian(entry + 12, 4))};
    else
      continue;
    SetProperty(property);
  }
}

bool CMSGFile::SetProperty(const CMSGProperty& property) {
  switch (property.Id) {
    case 0x0037:
      Subject = property.Text;
      return true;
    case 0x1000:
      Body = property.Text;
      return true;
    case 0x3001:
      DisplayName = property.Text;
      return true;
    case 0x0C1A:
      SenderName = property.Text;
      return true;
    case 0x001A:
      MessageClass = property.Text;
      return true;
    case 0x0E04:
      DisplayTo = property.Text;
      return true;
    case 0x3003:
    case 0x39FE:
      SenderAddress = property.Text;
      return true;
    case 0x0C1F:
    case 0x403E:
      if (IsPlausibleEmailAddress(property.Text)) SenderAddress = property.Text;
      return true;
    case 0x1009:
      RtfCompressed = property.Binary;
      return true;
    case 0x0039:
    case 0x004E:
      SetDateFromFileTime(property.Time);
      return true;
    case 0x0047: {
      const CStringW date = DateFromSubmissionId(property.Binary);
      if (!date.IsEmpty()) Date = date;
      return true;
    }
    case 0x007D:
      TransportHeaders = property.Text;
      if (Date.IsEmpty()) Date = LastHeaderDate(TransportHeaders);
      return true;
    case 0x0000:
      if (property.StreamName != kPropertiesStream || property.Binary.IsEmpty()) return false;
      ReadPropertiesStream(property.Binary);
      return true;
    default:
      return false;
  }
}

// ---- Texts --------------------------------------------------------------------------------------------

void CMSGFile::GetBodyText(CStringW& text) const {
  text = Body;
  GetMessageText(text, false);
}

bool CMSGFile::JoinRecipients(CStringW& text, int type) const {
  text.Empty();
  for (INT_PTR i = 0; i < Recipients.GetSize(); ++i) {
    const CMSGFileRecipient& r = Recipients[i];
    if (r.DisplayName.IsEmpty() && r.EmailAddress.IsEmpty()) continue;
    if (type != 0 && r.RecipientType != type) continue;
    AppendRecipient(text, r);
  }
  return true;
}

bool CMSGFile::GetMessageText(CStringW& text, bool rtf) const {
  CStringW to;
  CStringW cc;
  JoinRecipients(to, 1);
  JoinRecipients(cc, 2);
  if (to.IsEmpty()) to = DisplayTo;
  CStringW block;
  CStringW line;
  if (!rtf) {
    const CStringW separator = CStringW(u'_', 83) + u"\r\n\r\n";
    block.Format(u"%sFrom: %s [%s]\r\nTo: %s\r\nCC: %s\r\nSubject: %s\r\nSent: %s\r\n", separator, SenderName,
                 SenderAddress, to, cc, Subject, Date);
    for (INT_PTR i = 0; i < Attachments.GetSize(); ++i) {
      line.Format(u"Attachment %d: %s\r\n", static_cast<int>(i + 1), Attachments[i].DisplayName);
      block += line;
    }
    block += separator;
  } else {
    if (!cc.IsEmpty())
      block.Format(u"{\\sectd\\pard\\plain\\fs18\\b\r\nFrom:\\b0\\tx1600\\tab %s [%s]\\par\\pard\\b\r\n"
                   u"To:\\b0\\tx1600\\tab %s\\par\\pard\\b\r\nCC:\\b0\\tx1600\\tab %s\\par\\pard\\b\r\n"
                   u"Subject:\\b0\\tx1600\\tab %s\\par\\pard\\b\r\nDate:\\b0\\tx1600\\tab %s\\par\\pard\r\n",
                   SenderName, SenderAddress, to, cc, Subject, Date);
    else
      block.Format(u"{\\sectd\\pard\\plain\\fs18\\b\r\nFrom:\\b0\\tx1600\\tab %s [%s]\\par\\pard\\b\r\n"
                   u"To:\\b0\\tx1600\\tab %s\\par\\pard\\b\r\n"
                   u"Subject:\\b0\\tx1600\\tab %s\\par\\pard\\b\r\nDate:\\b0\\tx1600\\tab %s\\par\\pard\r\n",
                   SenderName, SenderAddress, to, Subject, Date);
    for (INT_PTR i = 0; i < Attachments.GetSize(); ++i) {
      const CMSGFileAttachment& a = Attachments[i];
      const CStringW& name = !a.DisplayName.IsEmpty() ? a.DisplayName : !a.LongFilename.IsEmpty() ? a.LongFilename : a.Filename;
      line.Format(u"\\b\r\nAttachment %d:\\b0\\tx1600\\tab %s\\par\\pard\r\n", static_cast<int>(i + 1), name);
      block += line;
    }
    block += u"\\b\r\n" + CStringW(u'_', 100) + u"\\par\\b0\r\n\\par\r\n";
    block += u"\\par}";
  }
  text.Insert(0, block);
  return true;
}

bool CMSGFile::GetAttachmentSummary(CStringW& text) const {
  text.Empty();
  for (INT_PTR i = 0; i < Attachments.GetSize(); ++i) {
    const CByteArray& data = Attachments[i].Data;
    CString md5;
    GetMD5Hash(data.GetData(), static_cast<DWORD>(data.GetSize()), md5);
    CStringW line;
    line.Format(u"Size: %d MD5: %s\r\n", static_cast<int>(data.GetSize()), CStringW(md5));
    text += line;
  }
  return true;
}

bool CMSGFile::LooksLikeHtml(const CStringW& text) {
  return text.Find(u"<html") >= 0 && text.Find(u"</html>") >= 0 && text.Find(u"</body>") >= 0;
}

// ---- Helpers ------------------------------------------------------------------------------------------

bool IsPlausibleEmailAddress(const CStringW& text) {
  const int at = text.Find(u'@', 1);
  if (at < 1 || at >= text.GetLength() - 1) return false;
  for (int i = 0; i < text.GetLength(); ++i) {
    switch (text[i]) {
      case u'(': case u')': case u'<': case u'>': case u',': case u';': case u':':
      case u'\\': case u'/': case u'"': case u'[': case u']': case u' ':
        return false;
      default:
        break;
    }
  }
  return true;
}

CString DescribeProperty(const CMSGProperty& property) {
  CString preview;
  for (INT_PTR i = 0; i < property.Binary.GetSize() && i < 80; ++i) {
    const BYTE b = property.Binary[i];
    preview += b < 21 ? ' ' : static_cast<char>(b);
  }
  CString text;
  text.Format("Name: %s, ID: %d, Type: %d, Text: %s, Integer: %I64d, Binary size: %d (%s)\n", property.StreamName,
              static_cast<int>(property.Id), static_cast<int>(property.Type), CString(property.Text), property.Integer,
              static_cast<int>(property.Binary.GetSize()), preview);
  return text;
}

void FreeStringToPtrMap(CMapStringToPtr& map) {
  POSITION position = map.GetStartPosition();
  while (position) {
    CString key;
    void* value = nullptr;
    map.GetNextAssoc(position, key, value);
    std::free(value);
  }
  map.RemoveAll();
}

void CloseHandleIfValid(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}
