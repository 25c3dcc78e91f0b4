#include "library/MSGExport.h"

#include <string>
#include <string_view>

#include "foundation/FileNames.h"
#include "foundation/PathSplitting.h"
#include "foundation/SafeFileNames.h"
#include "foundation/TextFile.h"
#include "library/CompressedRtf.h"

namespace {

const int kBodyNameLength = 224;
const int kAttachmentNameLength = 239;
const int kMaxUniqueTries = 100000;
const char16_t kUnknownName[] = u"Unknown";

bool WriteBytes(const CStringW& path, const void* data, size_t count, DWORD disposition) {
  CStringW longPath;
  MakeLongPathW(path, longPath);
  HANDLE file = CreateFileW(longPath, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = count == 0 || (count <= 0xFFFFFFFFu && WriteFile(file, data, static_cast<DWORD>(count), &written, nullptr) &&
                                 written == count);
  return CloseHandle(file) && ok;
}

// The export writes only new files: a path taken since it was made unique is not replaced.
bool WriteNewFile(const CStringW& path, const void* data, size_t count) { return WriteBytes(path, data, count, CREATE_NEW); }

bool IsMessagePath(const CStringW& path) {
  const CStringW tail = path.GetLength() < 4 ? path : path.Right(3);
  return tail.CompareNoCase(u"msg") == 0;
}

CString FormatMessageText(const char* format, const CStringW& value) {
  CString text;
  text.Format(format, CString(value));
  return text;
}

// The folder and a safe file name, made unique; false when the name is not safe or no free path exists.
bool MakeOutputPath(const CString& folder, const CStringW& name, CStringW& path) {
  return JoinSafeFileNameW(CStringW(folder), name, path) && MakeUniqueOutputPathW(path);
}

}  // namespace

void CollectOutputFileNames(CStringWArray& names, const CMSGOutputFileEntry& entry) {
  for (INT_PTR i = 0; i < entry.Children.GetSize(); ++i) {
    names.Add(entry.Children[i].FileName);
    CollectOutputFileNames(names, entry.Children[i]);
  }
}

bool MakeUniqueOutputPathW(CStringW& path) {
  if (path.IsEmpty()) return false;
  // Any item of that name counts as taken, also one that cannot be read.
  if (!FileExistsW(path)) return true;
  CStringW drive, folder, name, extension;
  SplitPathW(path, drive, folder, name, extension);
  for (int n = 1; n <= kMaxUniqueTries; ++n) {
    CStringW candidate;
    candidate.Format(u"%s%s%s%d%s", drive, folder, name, n, extension);
    if (!FileExistsW(candidate)) {
      path = candidate;
      return true;
    }
  }
  return false;
}

bool WriteMessageTextFile(const CStringW& path, const CStringW& text, bool utf8) {
  CTextFileWrite file(path, utf8 ? TEXTFILE_UTF8 : TEXTFILE_ANSI, false);
  if (!file.IsOpen()) return false;
  file.WriteW(text.GetString(), text.GetLength());
  file.Close();
  return true;
}

bool WriteStringBytesToFile(const CStringW& path, const CString& text) {
  return WriteBytes(path, text.GetString(), static_cast<size_t>(text.GetLength()), CREATE_ALWAYS);
}

bool WriteBytesToFile(const CStringW& path, const CByteArray& bytes) {
  return WriteBytes(path, bytes.GetData(), static_cast<size_t>(bytes.GetSize()), CREATE_ALWAYS);
}

bool WritePropertyToFile(const CStringW& path, const CMSGProperty& property) {
  switch (property.Type) {
    case 0x000D:
    case 0x0102:
      return WriteBytesToFile(path, property.Binary);
    case 0x001E:
    case 0x001F:
      try {
        return WriteMessageTextFile(path, property.Text, true);
      } catch (const CTextFileException&) {
        return false;
      }
    default:
      return false;
  }
}

// ---- Message export -----------------------------------------------------------------------------------

bool CMSGFile::WriteBody(const CString& folder, const CStringW& baseName, CMSGOutputFileEntry& entry,
                         CStringArray& messages) {
  CStringW path;
  bool written = false;
  if (!RtfCompressed.IsEmpty() && UseRtfBody) {
    CByteArray rtf;
    if (!DecompressRtf(RtfCompressed, rtf)) return false;
    CString text(reinterpret_cast<const char*>(rtf.GetData()), static_cast<int>(rtf.GetSize()));
    const int brace = text.GetLength() > 2 ? text.Find('{', 3) : -1;
    if (brace >= 0) {
      CStringW header;
      GetMessageText(header, true);
      text.Insert(brace, CString(header));
    }
    written = MakeOutputPath(folder, baseName + u".rtf", path) &&
              WriteNewFile(path, text.GetString(), static_cast<size_t>(text.GetLength()));
  } else {
    // The text file's bytes (UTF-8 with byte-order mark) go into a new file like every file of the export.
    CStringW text;
    GetBodyText(text);
    const std::string bytes = "\xEF\xBB\xBF" + QvUtf16ToUtf8(std::u16string_view(text.GetString(), text.GetLength()));
    written = MakeOutputPath(folder, baseName + u".txt", path) && WriteNewFile(path, bytes.data(), bytes.size());
  }
  if (!written) {
    messages.Add(FormatMessageText("An error occured while saving body of the message %s to a file.",
                                   path.IsEmpty() ? CStringW(folder) + baseName : path));
    return false;
  }
  entry.FileName = path;
  return true;
}

bool CMSGFile::Export(const CString& folder, CMSGOutputFileEntry& entry, CStringArray& messages,
                      bool openMessageAttachments) {
  entry.FileName.Empty();
  entry.Children.RemoveAll();
  CStringW baseName = Subject;
  MakeSafeFileNameW(baseName, kBodyNameLength, kUnknownName);
  if (!WriteBody(folder, baseName, entry, messages)) return false;

  CStringWArray paths;
  const bool attachmentsWritten = ExtractAttachments(folder, paths, messages);
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
    CMSGOutputFileEntry child;
    child.FileName = paths[i];
    if (openMessageAttachments && IsMessagePath(paths[i]) && m_depth + 1 <= kMaxMessageDepth) {
      CMSGFile attached(true);
      attached.m_depth = m_depth + 1;
      CString error;
      bool loaded = false;
      try {
        loaded = attached.Open(CString(paths[i]), error);
      } catch (const CMSGFileException&) {
        loaded = false;
      }
      CMSGOutputFileEntry exported;
      if (!loaded) {
        messages.Add(FormatMessageText("An error occured while trying to load MSG attachment: %s.", paths[i]));
      } else if (!attached.Export(folder, exported, messages, true)) {
        messages.Add(FormatMessageText("An error occured while trying to extract content of MSG attachment: %s.", paths[i]));
      } else {
        child = exported;
      }
    }
    entry.Children.Add(child);
  }
  if (!attachmentsWritten) {
    messages.Add(FormatMessageText("An error occured while trying to extract attachments: %s.", CStringW(Name)));
    return false;
  }
  return true;
}

bool CMSGFile::ExtractAttachments(const CString& folder, CStringWArray& names, CStringArray& messages) {
  bool all = true;
  for (INT_PTR i = 0; i < Attachments.GetSize(); ++i) {
    CMSGFileAttachment& attachment = Attachments[i];
    // An attachment with nothing to write (no file name or no data) is left out without a message.
    if (!attachment.HasContent() || attachment.Extract(folder, names, messages)) continue;
    all = false;
    const CStringW& label = !attachment.DisplayName.IsEmpty() ? attachment.DisplayName
                            : !attachment.LongFilename.IsEmpty() ? attachment.LongFilename
                                                                 : attachment.Filename;
    messages.Add(FormatMessageText("An error occured while saving attachment %s to a file.", label));
  }
  return all;
}

// ---- Attachment export --------------------------------------------------------------------------------

bool CMSGFileAttachment::Extract(const CString& folder, CStringWArray& names, CStringArray& messages) {
  return EmbeddedMessage ? ExportEmbeddedMessage(folder, names, messages) : SaveData(folder, names);
}

bool CMSGFileAttachment::ExportEmbeddedMessage(const CString& folder, CStringWArray& names, CStringArray& messages) {
  if (!EmbeddedMessage) return false;
  CMSGOutputFileEntry entry;
  if (!EmbeddedMessage->Export(folder, entry, messages, false)) return false;
  names.Add(entry.FileName);
  CollectOutputFileNames(names, entry);
  return true;
}

bool CMSGFileAttachment::SaveData(const CString& folder, CStringWArray& names) {
  if ((LongFilename.IsEmpty() && Filename.IsEmpty()) || Data.IsEmpty()) return false;
  CStringW& name = !LongFilename.IsEmpty() ? LongFilename : Filename;
  MakeSafeFileNameW(name, kAttachmentNameLength, kUnknownName);
  CStringW path;
  if (!MakeOutputPath(folder, name, path) || !WriteNewFile(path, Data.GetData(), static_cast<size_t>(Data.GetSize())))
    return false;
  names.Add(path);
  return true;
}
