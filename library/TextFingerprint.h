// Text fingerprints: the text of a document reduced to a set of hashed adjacent word pairs, after quoted
// mail headers and forwarding separators are removed, punctuation dropped, letters lower-cased and stop
// words skipped. Fingerprints of files (PDF, message, text, other) are cached beside each file in a
// ".fgprint2" file; on them stand the containment and near-duplicate searches over lists of files.
#pragma once

#include <functional>

#include "document/XBitArray.h"
#include "platform/mfc/Mfc.h"

// (file path, 0-based index, count, caller data) → false asks to stop.
typedef bool (*FingerprintProgressProc)(const CString& path, int index, int count, void* data);
// (file path, out text, caller data) → true with the text of a file of another kind.
typedef bool (*FingerprintTextExtractorProc)(const CString& path, CStringW& text, void* data);
// The text of one page: false when the page cannot be opened (it then adds nothing, not even a separator).
typedef std::function<bool(int page, CStringW& text)> FingerprintPageTextProc;

// Process-wide switches of the fingerprints, with their defaults.
struct CTextFingerprintSettings {
  bool StripHeaders = true;       // remove quoted header blocks
  bool MarkRemovedBlocks = true;  // a removed block becomes " XYZW " (else one blank)
  bool NormalizeText = true;      // punctuation to blanks
  bool KeepCase = false;
  bool SkipStopWords = true;
  bool IgnoreCache = false;  // when off, ".fgprint2" files are read and written
  bool RequireEqualPageCount = false;
  bool RequireEqualLength = false;
  CStringW CustomHeaderPattern;     // replaces the built-in expression when set
  CStringW CustomSeparatorPattern;  // likewise
  FingerprintTextExtractorProc TextExtractor = nullptr;
  void* TextExtractorData = nullptr;
};

class CTextFingerprint {
 public:
  static const DWORD kCacheTag = 2022;
  static const DWORD kCacheHeaderSize = 40;
  static const DWORD kCacheSetSize = 8192;

  CTextFingerprint();
  ~CTextFingerprint();
  CTextFingerprint(const CTextFingerprint&) = delete;
  CTextFingerprint& operator=(const CTextFingerprint&) = delete;

  static CTextFingerprintSettings& Settings();

  void Clear();
  bool AddText(const CStringW& text);
  // Walks `pageCount` pages: asks `progress` before each page and stops when it says so, takes each page's
  // text (with `separator` before every page after the first that opened) and adds the gathered text.
  // PageCount becomes `pageCount`. False when the walk was stopped: the fingerprint is then incomplete.
  bool AddPageTexts(const CString& path, int pageCount, const FingerprintPageTextProc& pageText, const CStringW& separator,
                    FingerprintProgressProc progress, void* progressData);

  // Share of a's set bits that are set in b too.
  static double Overlap(const CTextFingerprint& a, const CTextFingerprint& b);
  // Overlap of the one with fewer set bits (a when equal) against the other; 0.0 when the page counts or
  // lengths must be equal and differ.
  static double Compare(const CTextFingerprint& a, const CTextFingerprint& b, bool& aIsSmaller, bool& bIsSmaller);

  // The cache file: tag, page count, text length, the options it was built with, then the bit set.
  bool SaveToFile(const CString& path) const;
  static CString GetCachePath(const CString& path) { return path + ".fgprint2"; }

  // The fingerprint of a file, from its cache while the cache is not older than the file and was built
  // with the same options, else computed by kind and cached.
  bool BuildForFile(const CString& path, bool includeExtras, FingerprintProgressProc progress, void* data);
  // The document's page walk (CAcrobatDoc::FingerprintPages, no area, no separator); false when the file
  // cannot be opened, the host refuses copying its text, reading raises, or the walk was stopped.
  bool BuildFromPdfFile(const CString& path, bool includeExtras, FingerprintProgressProc progress, void* data);
  bool BuildFromMessageFile(const CString& path, bool includeExtras, FingerprintProgressProc progress, void* data);
  bool BuildFromTextFile(const CString& path, bool includeExtras, FingerprintProgressProc progress, void* data);
  bool BuildFromFileDigest(const CString& path, bool includeExtras, FingerprintProgressProc progress, void* data);

  // Candidates that contain the reference (list A) or are contained in it (list B) by at least `threshold`.
  static bool FindContainingFiles(const CString& reference, const CStringArray& candidates, CStringArray& listA,
                                  CStringArray& listB, double threshold, bool includeExtras,
                                  FingerprintProgressProc progress, void* data);
  // Near-duplicates: each file found similar enough is mapped to the file it duplicates; a file whose
  // fingerprint cannot be computed maps to an empty path and is named in `errors`.
  static void GroupDuplicateFiles(const CStringArray& paths, CMapStringToString& duplicates, double threshold,
                                  bool includeExtras, CStringArray& errors, FingerprintProgressProc progress, void* data);

  CStringW HeaderPattern;
  CStringW SeparatorPattern;
  CXBitArray Bits;
  int PageCount = 0;
  int TextLength = 0;

 private:
  DWORD CacheOptions() const;
  // Tag, page count, text length, options (bytes 12 to 15) and a hash of the expressions (16 to 19).
  void MakeCacheHeader(BYTE* header) const;
  bool LoadCache(const CString& cachePath);
  static void NormalizeFingerprintText(CStringW& text);

  bool m_includeExtras = false;
};
