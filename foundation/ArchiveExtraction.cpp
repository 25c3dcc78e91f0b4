#include "foundation/ArchiveExtraction.h"

#include <zip.h>

#include <string>
#include <vector>

#include "foundation/FileNames.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinHandle.h"

namespace {

// The entry's parts; false when the name would leave the destination.
bool SafeParts(const std::string& name, std::vector<std::string>& parts) {
  parts.clear();
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    const char c = i < name.size() ? name[i] : '/';
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  return true;
}

bool CreateFolders(const CStringW& root, const std::vector<std::string>& parts, size_t count) {
  CStringW folder = root;
  for (size_t i = 0; i < count; ++i) {
    folder += CStringW(parts[i].c_str());
    CStringW longFolder;
    MakeLongPathW(folder, longFolder);
    if (!CreateDirectoryW(longFolder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    folder += u'\\';
  }
  return true;
}

bool ExtractEntry(zip_t* archive, zip_uint64_t index, const CStringW& path, CString& error) {
  zip_file_t* entry = zip_fopen_index(archive, index, 0);
  if (!entry) {
    error = zip_strerror(archive);
    return false;
  }
  CStringW longPath;
  MakeLongPathW(path, longPath);
  const HANDLE file = CreateFileW(longPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  if (!ok) error.Format("Can't create %s (error %u)", CString(path).GetString(), static_cast<unsigned>(GetLastError()));
  char buffer[65536];
  while (ok) {
    const zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
    if (got < 0) {
      error = zip_file_strerror(entry);
      ok = false;
    } else if (got == 0) {
      break;
    } else {
      DWORD written = 0;
      if (!WriteFile(file, buffer, static_cast<DWORD>(got), &written, nullptr) || written != static_cast<DWORD>(got)) {
        error.Format("Can't write %s (error %u)", CString(path).GetString(), static_cast<unsigned>(GetLastError()));
        ok = false;
      }
    }
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  zip_fclose(entry);
  return ok;
}

}  // namespace

bool UnzipToFolder(const char* archivePath, const char* destinationFolder, CString& error) {
  error.Empty();
  if (!archivePath || !destinationFolder) {
    error = "No archive or destination folder";
    return false;
  }
  std::string linuxArchive;
  if (!QvResolveWindowsPathA(archivePath, linuxArchive)) {
    error.Format("Can't open %s", archivePath);
    return false;
  }
  int code = 0;
  zip_t* archive = zip_open(linuxArchive.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    zip_error_t reason;
    zip_error_init_with_code(&reason, code);
    error = zip_error_strerror(&reason);
    zip_error_fini(&reason);
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<std::vector<std::string>> entries(static_cast<size_t>(count > 0 ? count : 0));
  bool ok = true;
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name || !SafeParts(name, entries[static_cast<size_t>(i)])) {
      error.Format("Entry outside the destination folder refused: %s", name ? name : "");
      ok = false;
    }
  }
  CStringW root(destinationFolder);
  AddTrailingBackslashW(root);
  if (ok) {
    CStringW longRoot;
    MakeLongPathW(root, longRoot);
    if (!CreateDirectoryW(longRoot, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      error.Format("Can't create %s", destinationFolder);
      ok = false;
    }
  }
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    const std::vector<std::string>& parts = entries[static_cast<size_t>(i)];
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    const bool isFolder = name && *name && (name[std::char_traits<char>::length(name) - 1] == '/');
    if (parts.empty()) continue;
    if (!CreateFolders(root, parts, isFolder ? parts.size() : parts.size() - 1)) {
      error.Format("Can't create the folders of %s", name);
      ok = false;
      break;
    }
    if (isFolder) continue;
    CStringW path = root;
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k) path += u'\\';
      path += CStringW(parts[k].c_str());
    }
    ok = ExtractEntry(archive, static_cast<zip_uint64_t>(i), path, error);
  }
  zip_discard(archive);
  return ok;
}
