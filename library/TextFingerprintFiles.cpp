// Fingerprints of files and the searches over lists of files.
#include "library/TextFingerprint.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "document/AcrobatDoc.h"
#include "foundation/FileChecksums.h"
#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "foundation/TextFile.h"
#include "library/MSGFile.h"
#include "platform/hostapi/HostFrame.h"

namespace {

DWORD GetLE32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

// The size of a file, or -1.
LONGLONG FileSize(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(CStringW(path), GetFileExInfoStandard, &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

bool CTextFingerprint::LoadCache(const CString& cachePath) {
  // Only a file of exactly one header and one default-size set is taken; anything else is rebuilt.
  if (FileSize(cachePath) != static_cast<LONGLONG>(kCacheHeaderSize + kCacheSetSize)) return false;
  BYTE header[kCacheHeaderSize] = {};
  BYTE expected[kCacheHeaderSize] = {};
  MakeCacheHeader(expected);
  // The tag, and the options and expressions the cache was built with (reserved bytes 12 to 19).
  if (!Bits.LoadWithHeader(cachePath, header, kCacheHeaderSize) || Bits.GetByteCount() != kCacheSetSize ||
      GetLE32(header) != kCacheTag || memcmp(header + 12, expected + 12, 8) != 0) {
    Clear();
    return false;
  }
  PageCount = static_cast<int>(GetLE32(header + 4));
  TextLength = static_cast<int>(GetLE32(header + 8));
  return true;
}

bool CTextFingerprint::BuildForFile(const CString& path, bool includeExtras, FingerprintProgressProc progress, void* data) {
  const CTextFingerprintSettings& s = Settings();
  Clear();
  m_includeExtras = includeExtras;
  const CString cachePath = GetCachePath(path);
  int order = -2;
  if (!s.IgnoreCache && FileExists(cachePath) && CompareFileTimes(path, cachePath, order) && order <= 0 &&
      LoadCache(cachePath))
    return true;

  const CString extension = GetFileExtension(path);
  bool built;
  if (extension.CompareNoCase("pdf") == 0) {
    built = BuildFromPdfFile(path, includeExtras, progress, data);
  } else if (extension.CompareNoCase("msg") == 0) {
    built = BuildFromMessageFile(path, includeExtras, progress, data);
  } else if (extension.CompareNoCase("txt") == 0) {
    built = BuildFromTextFile(path, includeExtras, progress, data);
  } else if (s.TextExtractor) {
    CStringW text;
    built = s.TextExtractor(path, text, s.TextExtractorData) && !text.IsEmpty() && AddText(text);
  } else {
    built = BuildFromFileDigest(path, includeExtras, progress, data);
  }
  if (built && !s.IgnoreCache) SaveToFile(cachePath);
  return built;
}

bool CTextFingerprint::BuildFromPdfFile(const CString& path, bool includeExtras, FingerprintProgressProc progress,
                                        void* data) {
  CAcrobatDoc doc;
  if (!doc.Open(path) || doc.PermRequestDoc(PDPermReqOprCopy) != 0) return false;
  // A stopped walk is incomplete: it is reported as a failure, so that nothing partial is cached.
  bool completed = false;
  DURING
    completed = doc.FingerprintPages(*this, nullptr, false, includeExtras, CString(), progress, data);
  HANDLER
    completed = false;
  END_HANDLER
  return completed;
}

bool CTextFingerprint::BuildFromMessageFile(const CString& path, bool, FingerprintProgressProc, void*) {
  CMSGFile message;
  CString error;
  try {
    if (!message.Open(path, error)) return false;
  } catch (const CMSGFileException&) {
    return false;
  }
  CStringW body;
  CStringW summary;
  message.GetBodyText(body);
  message.GetAttachmentSummary(summary);
  return AddText(body + summary);
}

bool CTextFingerprint::BuildFromTextFile(const CString& path, bool, FingerprintProgressProc, void*) {
  CTextFileRead file;
  if (!file.Open(path)) return false;
  CStringW text;
  CStringW line;
  try {
    while (file.ReadLineW(line)) {
      text += line;
      text += u'\n';
    }
  } catch (const CTextFileException&) {
    return false;
  }
  return AddText(text);
}

bool CTextFingerprint::BuildFromFileDigest(const CString& path, bool, FingerprintProgressProc, void*) {
  CString md5;
  ULONGLONG size = 0;
  if (!ComputeFileMD5(path, md5, false, &size)) return false;
  CString text;
  text.Format("Size: %llu MD5: %s", size, md5);
  return AddText(CStringW(text));
}

bool CTextFingerprint::FindContainingFiles(const CString& reference, const CStringArray& candidates, CStringArray& listA,
                                           CStringArray& listB, double threshold, bool includeExtras,
                                           FingerprintProgressProc progress, void* data) {
  listA.RemoveAll();
  listB.RemoveAll();
  if (candidates.IsEmpty()) return true;
  CTextFingerprint ref;
  if (!ref.BuildForFile(reference, includeExtras, progress, data)) return false;
  const ULONGLONG refBits = ref.Bits.CountSetBits();
  if (refBits == 0) return false;
  for (INT_PTR i = 0; i < candidates.GetSize(); ++i) {
    CTextFingerprint candidate;
    if (!candidate.BuildForFile(candidates[i], includeExtras, progress, data)) continue;
    const ULONGLONG bits = candidate.Bits.CountSetBits();
    if (bits == 0) continue;
    if (refBits > bits) {
      if (Overlap(candidate, ref) >= threshold) listB.Add(candidates[i]);
    } else if (Overlap(ref, candidate) >= threshold) {
      listA.Add(candidates[i]);
    }
  }
  return true;
}

void CTextFingerprint::GroupDuplicateFiles(const CStringArray& paths, CMapStringToString& duplicates, double threshold,
                                           bool includeExtras, CStringArray& errors, FingerprintProgressProc progress,
                                           void* data) {
  duplicates.RemoveAll();
  errors.RemoveAll();
  const INT_PTR count = paths.GetSize();
  if (count < 2) return;
  // Each file is fingerprinted once for the whole grouping (null: it could not be).
  std::map<INT_PTR, std::unique_ptr<CTextFingerprint>> built;
  auto fingerprint = [&](INT_PTR k) -> const CTextFingerprint* {
    auto found = built.find(k);
    if (found != built.end()) return found->second.get();
    auto fp = std::make_unique<CTextFingerprint>();
    if (!fp->BuildForFile(paths[k], includeExtras, progress, data)) fp.reset();
    return (built[k] = std::move(fp)).get();
  };
  auto fail = [&](INT_PTR k) {
    CString error;
    error.Format("Cannot compute text fingerprint for %s", GetFileName(paths[k]));
    errors.Add(error);
    duplicates[paths[k]] = "";
  };
  CString value;
  for (INT_PTR i = 0; i < count; ++i) {
    if (duplicates.Lookup(paths[i], value)) continue;
    const CTextFingerprint* a = fingerprint(i);
    if (!a) {
      fail(i);
      continue;
    }
    for (INT_PTR j = i + 1; j < count; ++j) {
      if (duplicates.Lookup(paths[j], value)) continue;
      const CTextFingerprint* b = fingerprint(j);
      if (!b) {
        fail(j);
        if (progress && !progress(CString(), static_cast<int>(i), static_cast<int>(count), data)) return;
        continue;
      }
      bool aIsSmaller = false;
      bool bIsSmaller = false;
      if (Compare(*a, *b, aIsSmaller, bIsSmaller) < threshold) continue;
      if (bIsSmaller) {
        duplicates[paths[j]] = paths[i];
        continue;
      }
      duplicates[paths[i]] = paths[j];
      break;
    }
  }
}
