#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>
#include <string>
#include <vector>

#include "PluginSession.h"
#include "ProgramRun.h"
#include "TempTree.h"
#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"
#include "document/BookmarkWalks.h"
#include "foundation/TextEncoding.h"
#include "library/MSGFile.h"
#include "library/TextFingerprint.h"

namespace {

const std::string kWords = "alpha beta gamma delta epsilon zeta eta theta";

// Cache dates come from the host's file properties, so these tests run with the plug-in's session.
class FileFingerprints : public qvtest::PluginSession {
 protected:
  void TearDown() override { CTextFingerprint::Settings() = CTextFingerprintSettings(); }

  CString Z(const char* relative) const { return CString(tree.Windows(relative).c_str()); }
  void Age(const char* relative, int secondsAgo) const {
    const timeval when[2] = {{std::time(nullptr) - secondsAgo, 0}, {std::time(nullptr) - secondsAgo, 0}};
    ASSERT_EQ(utimes(tree.Linux(relative).c_str(), when), 0);
  }
  // A cache beside `relative` holding one word pair of its own, with the header bytes given.
  void PlantCache(const char* relative, const std::string& header, size_t extra = 0) const {
    CXBitArray bits;
    bits.SetWord(u"planted pair ");
    std::string bytes = header + std::string(reinterpret_cast<const char*>(bits.GetBytes()), 8192) + std::string(extra, '\0');
    tree.Write(std::string(relative) + ".fgprint2", bytes);
  }
  // The header a current cache of a text file built with the default switches has.
  std::string CurrentHeader(const char* relative, bool includeExtras = false) const {
    CTextFingerprint fp;
    EXPECT_TRUE(fp.BuildForFile(Z(relative), includeExtras, nullptr, nullptr));
    return tree.Read(std::string(relative) + ".fgprint2").substr(0, 40);
  }
  static bool Planted(const CTextFingerprint& fp) { return fp.Bits.TestWord(u"planted pair "); }

  qvtest::TempTree tree;
};

TEST_F(FileFingerprints, ACacheIsReadWhileItIsNotOlderThanItsFile) {
  tree.Write("a.txt", kWords + "\n");
  Age("a.txt", 100);
  CTextFingerprint first;
  ASSERT_TRUE(first.BuildForFile(Z("a.txt"), false, nullptr, nullptr));
  EXPECT_EQ(tree.Read("a.txt.fgprint2").size(), 40u + 8192u);
  EXPECT_EQ(first.Bits.CountSetBits(), 7u);

  // The text changes but keeps an old date: the cache still stands, with the same bits and counters.
  tree.Write("a.txt", "something else entirely\n");
  Age("a.txt", 100);
  CTextFingerprint second;
  ASSERT_TRUE(second.BuildForFile(Z("a.txt"), false, nullptr, nullptr));
  EXPECT_EQ(second.TextLength, first.TextLength);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.Bits.GetBytes()), 8192),
            std::string(reinterpret_cast<const char*>(first.Bits.GetBytes()), 8192));

  // A file newer than its cache is fingerprinted again.
  Age("a.txt.fgprint2", 200);
  CTextFingerprint third;
  ASSERT_TRUE(third.BuildForFile(Z("a.txt"), false, nullptr, nullptr));
  EXPECT_TRUE(third.Bits.TestWord(u"something entirely "));

  CTextFingerprint::Settings().IgnoreCache = true;
  tree.Write("b.txt", kWords);
  CTextFingerprint ignored;
  ASSERT_TRUE(ignored.BuildForFile(Z("b.txt"), false, nullptr, nullptr));
  EXPECT_FALSE(tree.Exists("b.txt.fgprint2"));
}

TEST_F(FileFingerprints, CachesOfAnotherKindAreRebuilt) {
  tree.Write("a.txt", kWords);
  Age("a.txt", 100);
  const std::string header = CurrentHeader("a.txt");
  std::string otherTag = header;
  otherTag[0] = static_cast<char>(2021 & 0xFF);
  std::string olderFormat = header;  // an older cache: nothing in the reserved bytes
  for (size_t i = 12; i < 40; ++i) olderFormat[i] = '\0';

  struct Case {
    const char* what;
    std::string header;
    size_t extra;
    bool includeExtras;
    bool planted;
  } cases[] = {
      {"current", header, 0, false, true},
      {"another tag", otherTag, 0, false, false},
      {"a byte too long", header, 1, false, false},
      {"a large file", header, 1 << 20, false, false},
      {"built without the extras asked for now", header, 0, true, false},
      {"written before the options were recorded", olderFormat, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantCache("a.txt", c.header, c.extra);
    CTextFingerprint fp;
    ASSERT_TRUE(fp.BuildForFile(Z("a.txt"), c.includeExtras, nullptr, nullptr));
    EXPECT_EQ(Planted(fp), c.planted);
    EXPECT_EQ(tree.Read("a.txt.fgprint2").size(), 40u + 8192u);
    // A rebuilt cache is rewritten and read back from then on.
    CTextFingerprint again;
    ASSERT_TRUE(again.BuildForFile(Z("a.txt"), c.includeExtras, nullptr, nullptr));
    EXPECT_EQ(again.Bits.CountSetBits(), fp.Bits.CountSetBits());
  }

  // Switches that change the text change the cache's options too.
  PlantCache("a.txt", header);
  CTextFingerprint::Settings().KeepCase = true;
  CTextFingerprint cased;
  ASSERT_TRUE(cased.BuildForFile(Z("a.txt"), false, nullptr, nullptr));
  EXPECT_FALSE(Planted(cased));
}

TEST_F(FileFingerprints, FilesOfEachKind) {
  const std::string msg = qvtest::ReadBytes(qvtest::DataPath("msg/oxmsg-plain.msg"));
  tree.Write("mail.msg", msg);
  tree.Write("old.msg", qvtest::ReadBytes(qvtest::DataPath("msg/perl-pre1970.msg")));
  tree.Write("damaged.msg", qvtest::ReadBytes(qvtest::DataPath("msg/perl-damaged.msg")));
  tree.Write("data.bin", "abc");
  tree.Write("empty.bin", "");
  tree.Write("letter.docx", "binary");

  CTextFingerprint fp;
  ASSERT_TRUE(fp.BuildForFile(Z("mail.msg"), false, nullptr, nullptr));
  CMSGFile message;
  CString error;
  ASSERT_TRUE(message.Open(Z("mail.msg"), error));
  CStringW body;
  CStringW summary;
  message.GetBodyText(body);
  message.GetAttachmentSummary(summary);
  CTextFingerprint expected;
  expected.AddText(body + summary);
  EXPECT_EQ(fp.TextLength, expected.TextLength);
  EXPECT_DOUBLE_EQ(CTextFingerprint::Overlap(fp, expected), 1.0);
  EXPECT_DOUBLE_EQ(CTextFingerprint::Overlap(expected, fp), 1.0);

  CTextFingerprint old;
  EXPECT_TRUE(old.BuildForFile(Z("old.msg"), false, nullptr, nullptr)) << "a date before 1970 is no failure";
  CTextFingerprint damaged;
  EXPECT_FALSE(damaged.BuildForFile(Z("damaged.msg"), false, nullptr, nullptr));
  EXPECT_FALSE(tree.Exists("damaged.msg.fgprint2"));

  CTextFingerprint digest;
  ASSERT_TRUE(digest.BuildForFile(Z("data.bin"), false, nullptr, nullptr));
  CTextFingerprint digestText;
  digestText.AddText(u"Size: 3 MD5: 900150983cd24fb0d6963f7d28e17f72");
  EXPECT_DOUBLE_EQ(CTextFingerprint::Overlap(digestText, digest), 1.0);
  EXPECT_EQ(digest.TextLength, digestText.TextLength);
  CTextFingerprint empty;
  EXPECT_TRUE(empty.BuildForFile(Z("empty.bin"), false, nullptr, nullptr));
  EXPECT_FALSE(CTextFingerprint().BuildForFile(Z("missing.bin"), false, nullptr, nullptr));

  CTextFingerprint::Settings().TextExtractor = [](const CString& path, CStringW& text, void* data) {
    text = *static_cast<const CStringW*>(data);
    return path.Right(5) == ".docx";
  };
  const CStringW extracted(u"words from the extractor");
  CTextFingerprint::Settings().TextExtractorData = const_cast<CStringW*>(&extracted);
  CTextFingerprint viaExtractor;
  ASSERT_TRUE(viaExtractor.BuildForFile(Z("letter.docx"), false, nullptr, nullptr));
  EXPECT_TRUE(viaExtractor.Bits.TestWord(u"words extractor "));
}

// What pdftotext reads from the file in the mode given, fingerprinted.
void FingerprintOfPdftotext(const std::string& linuxPath, const char* mode, CTextFingerprint& fp) {
  const qvtest::ProgramRun run = qvtest::RunProgram({"pdftotext", "-q", mode, "-enc", "UTF-8", linuxPath, "-"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  CStringW text;
  ASSERT_TRUE(Utf8ToWide(run.output.data(), static_cast<int>(run.output.size()), text));
  fp.AddText(text);
}

TEST_F(FileFingerprints, PdfFilesAgreeWithPdftotext) {
  // Producers with their own ways of placing words; rotated pages; several pages. The word finder reads
  // lines top to bottom as they stand on the page, as pdftotext's layout mode does (tables row by row);
  // a line set at an angle it reads whole, as pdftotext does in content order.
  const struct {
    const char* file;
    const char* mode;
  } cases[] = {
      {"rl_report_multiline.pdf", "-layout"},      {"groff_ms_gropdf.pdf", "-layout"},
      {"pdftex_hyperref_labels.pdf", "-layout"},   {"qpdf_rotate_0_90_180_270.pdf", "-layout"},
      {"gs_type1_custom_encoding.pdf", "-layout"}, {"lo_form_pdfa2b.pdf", "-layout"},
      {"cairo_truetype_links.pdf", "-raw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    tree.Write(c.file, qvtest::ReadBytes(qvtest::DataPath(std::string("pdf/") + c.file)));
    CTextFingerprint fp;
    ASSERT_TRUE(fp.BuildForFile(Z(c.file), false, nullptr, nullptr));
    CTextFingerprint expected;
    FingerprintOfPdftotext(tree.Linux(c.file), c.mode, expected);
    const qvtest::ProgramRun pages = qvtest::RunProgram({"qpdf", "--show-npages", tree.Linux(c.file)});
    EXPECT_EQ(fp.PageCount, std::atoi(pages.output.c_str()));
    ASSERT_GT(expected.Bits.CountSetBits(), 25u);
    // A few words at the edges of blocks may pair differently; the pairs are otherwise the same.
    EXPECT_GE(CTextFingerprint::Overlap(fp, expected), 0.9);
    EXPECT_GE(CTextFingerprint::Overlap(expected, fp), 0.9);
    EXPECT_EQ(tree.Read(std::string(c.file) + ".fgprint2").size(), 40u + 8192u);
  }
}

TEST_F(FileFingerprints, TheExtrasOfAPdfFileAreItsAnnotationTextsAndBookmarkTitles) {
  const struct {
    const char* fixture;
    const char16_t* extra;  // a word pair found only in the extras
  } cases[] = {
      {"rl_attachment.pdf", u"txt attached "},         // the attachment annotation's "notes.txt attached to page 1"
      {"pdftex_hyperref_labels.pdf", u"ελληνικά русский "},  // a bookmark's "Über Größen – Ελληνικά – Русский"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    tree.Write(c.fixture, qvtest::ReadBytes(qvtest::DataPath(std::string("pdf/") + c.fixture)));
    CTextFingerprint plain;
    ASSERT_TRUE(plain.BuildForFile(Z(c.fixture), false, nullptr, nullptr));
    CTextFingerprint extras;
    ASSERT_TRUE(extras.BuildForFile(Z(c.fixture), true, nullptr, nullptr));
    EXPECT_FALSE(plain.Bits.TestWord(c.extra));
    EXPECT_TRUE(extras.Bits.TestWord(c.extra));
    EXPECT_DOUBLE_EQ(CTextFingerprint::Overlap(plain, extras), 1.0);
    EXPECT_GT(extras.TextLength, plain.TextLength);
  }
}

// The bookmark walk's callback on its own: every valid bookmark's title goes into the fingerprint.
TEST_F(FileFingerprints, BookmarkTitlesAddedByTheWalk) {
  tree.Write("labels.pdf", qvtest::ReadBytes(qvtest::DataPath("pdf/pdftex_hyperref_labels.pdf")));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(CStringW(tree.WindowsW("labels.pdf").c_str())));
  PDBookmark root = NullBookmark();
  ASSERT_TRUE(PDBookmarkIsValid(doc.GetBookmarkRoot(root)));
  CTextFingerprint titles;
  EXPECT_TRUE(CAcrobatBookmark::EnumDescendants(root, AddBookmarkTitleProc, &titles, true));
  EXPECT_TRUE(titles.Bits.TestWord(u"ελληνικά русский "));
  EXPECT_GT(titles.TextLength, 0);
  EXPECT_TRUE(AddBookmarkTitleProc(root, nullptr));  // without a fingerprint it only goes on
  EXPECT_TRUE(AddBookmarkTitleProc(NullBookmark(), &titles));
}

TEST_F(FileFingerprints, FingerprintPagesReadsTheAreaOfEveryPageWithTheSeparator) {
  tree.Write("doc.pdf", qvtest::ReadBytes(qvtest::DataPath("pdf/rl_report_multiline.pdf")));
  CTextFingerprint fp;
  fp.AddText(u"left over");
  CAcrobatDoc none;
  EXPECT_FALSE(none.FingerprintPages(fp, nullptr, false, false, "", nullptr, nullptr));
  EXPECT_EQ(fp.Bits.CountSetBits(), 0u);

  CAcrobatDoc doc;
  ASSERT_TRUE(doc.Open(Z("doc.pdf")));
  // The band at the foot of each A4 page (view space, y down), as pdftotext crops it, pages joined by the
  // separator.
  const ASFixedRect foot{FloatToASFixed(0), FloatToASFixed(760), FloatToASFixed(596), FloatToASFixed(842)};
  ASSERT_TRUE(doc.FingerprintPages(fp, &foot, true, false, " sepword ", nullptr, nullptr));
  EXPECT_EQ(fp.PageCount, 3);
  std::string feet;
  for (const char* page : {"1", "2", "3"}) {
    const qvtest::ProgramRun run = qvtest::RunProgram({"pdftotext", "-q", "-layout", "-f", page, "-l", page, "-x", "0",
                                                       "-y", "760", "-W", "596", "-H", "82", tree.Linux("doc.pdf"), "-"});
    ASSERT_EQ(run.exitCode, 0);
    feet += (feet.empty() ? "" : " sepword ") + run.output;
  }
  EXPECT_NE(feet.find("RPT000103"), std::string::npos);
  CStringW text;
  ASSERT_TRUE(Utf8ToWide(feet.data(), static_cast<int>(feet.size()), text));
  CTextFingerprint expected;
  expected.AddText(text);
  EXPECT_EQ(fp.Bits.CountSetBits(), expected.Bits.CountSetBits());
  EXPECT_DOUBLE_EQ(CTextFingerprint::Overlap(fp, expected), 1.0);
  EXPECT_TRUE(fp.Bits.TestWord(u"rpt000101 sepword "));

  // Without the area flag the area is not used.
  CTextFingerprint whole;
  ASSERT_TRUE(doc.FingerprintPages(whole, &foot, false, false, "", nullptr, nullptr));
  EXPECT_GT(whole.Bits.CountSetBits(), 150u);
}

TEST_F(FileFingerprints, PdfFilesWithoutReadableTextHaveNoFingerprint) {
  const struct {
    const char* what;
    const char* fixture;
  } cases[] = {
      {"a user password", "rl_encrypted_rc4_128.pdf"},
      {"copying refused by the owner", "qpdf_enc_owner_only_restricted.pdf"},
      {"truncated", "damaged_truncated.pdf"},
      {"not a PDF", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree.Write("doc.pdf", c.fixture ? qvtest::ReadBytes(qvtest::DataPath(std::string("pdf/") + c.fixture)) : "%PDF-1.4\n");
    CTextFingerprint fp;
    EXPECT_FALSE(fp.BuildForFile(Z("doc.pdf"), false, nullptr, nullptr));
    EXPECT_FALSE(tree.Exists("doc.pdf.fgprint2"));
  }
}

TEST_F(FileFingerprints, AStoppedPageWalkIsNotCached) {
  tree.Write("doc.pdf", qvtest::ReadBytes(qvtest::DataPath("pdf/rl_report_multiline.pdf")));
  struct Asked {
    std::vector<int> pages;
  } asked;
  auto stopAfterFirst = [](const CString& path, int index, int count, void* data) {
    EXPECT_EQ(count, 3);
    EXPECT_EQ(path.Right(8), "\\doc.pdf");
    static_cast<Asked*>(data)->pages.push_back(index);
    return index == 0;
  };
  CTextFingerprint stopped;
  EXPECT_FALSE(stopped.BuildForFile(Z("doc.pdf"), false, stopAfterFirst, &asked));
  EXPECT_EQ(asked.pages, (std::vector<int>{0, 1}));
  EXPECT_FALSE(tree.Exists("doc.pdf.fgprint2"));

  CTextFingerprint whole;
  ASSERT_TRUE(whole.BuildForFile(Z("doc.pdf"), false, nullptr, nullptr));
  EXPECT_EQ(whole.PageCount, 3);
  EXPECT_GT(whole.Bits.CountSetBits(), stopped.Bits.CountSetBits());
  EXPECT_EQ(tree.Read("doc.pdf.fgprint2").size(), 40u + 8192u);
  // Read back from the complete walk's cache: no page is walked, and the bits are the same.
  asked.pages.clear();
  CTextFingerprint cached;
  ASSERT_TRUE(cached.BuildForFile(Z("doc.pdf"), false, stopAfterFirst, &asked));
  EXPECT_TRUE(asked.pages.empty());
  EXPECT_EQ(cached.PageCount, 3);
  EXPECT_EQ(cached.TextLength, whole.TextLength);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cached.Bits.GetBytes()), 8192),
            std::string(reinterpret_cast<const char*>(whole.Bits.GetBytes()), 8192));
}

TEST_F(FileFingerprints, FindsFilesThatContainOrAreContainedInTheReference) {
  tree.Write("ref.txt", kWords);
  tree.Write("larger.txt", kWords + " iota kappa lambda");
  tree.Write("smaller.txt", "alpha beta gamma delta");
  tree.Write("other.txt", "completely unrelated words appear here");
  tree.Write("stops.txt", "the and of");
  CStringArray candidates;
  for (const char* name : {"larger.txt", "smaller.txt", "other.txt", "stops.txt", "missing.txt"}) candidates.Add(Z(name));
  CStringArray a;
  CStringArray b;
  ASSERT_TRUE(CTextFingerprint::FindContainingFiles(Z("ref.txt"), candidates, a, b, 0.8, false, nullptr, nullptr));
  ASSERT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a[0], Z("larger.txt"));
  ASSERT_EQ(b.GetSize(), 1);
  EXPECT_EQ(b[0], Z("smaller.txt"));

  EXPECT_FALSE(CTextFingerprint::FindContainingFiles(Z("stops.txt"), candidates, a, b, 0.8, false, nullptr, nullptr));
  EXPECT_TRUE(CTextFingerprint::FindContainingFiles(Z("missing.txt"), CStringArray(), a, b, 0.8, false, nullptr, nullptr));
  EXPECT_TRUE(a.IsEmpty());
}

TEST_F(FileFingerprints, GroupsNearDuplicatesAndNamesFilesWithoutFingerprint) {
  tree.Write("a.txt", kWords);
  tree.Write("b.txt", kWords + " iota");
  tree.Write("c.txt", "completely unrelated words appear here");
  tree.Write("d.msg", qvtest::ReadBytes(qvtest::DataPath("msg/perl-damaged.msg")));
  tree.Write("e.txt", kWords + "\n");
  CStringArray paths;
  for (const char* name : {"a.txt", "b.txt", "d.msg", "c.txt", "e.txt"}) paths.Add(Z(name));
  CMapStringToString duplicates;
  CStringArray errors;
  struct Asked {
    int calls = 0;
  } asked;
  auto progress = [](const CString& path, int index, int count, void* data) {
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(index, 1);
    EXPECT_EQ(count, 5);
    ++static_cast<Asked*>(data)->calls;
    return true;
  };
  CTextFingerprint::GroupDuplicateFiles(paths, duplicates, 0.9, false, errors, progress, &asked);
  ASSERT_EQ(errors.GetSize(), 1);
  EXPECT_EQ(errors[0], "Cannot compute text fingerprint for d.msg");
  EXPECT_EQ(asked.calls, 1);
  CString value;
  ASSERT_TRUE(duplicates.Lookup(Z("a.txt"), value));
  EXPECT_EQ(value, Z("b.txt")) << "the smaller of a pair names the larger";
  ASSERT_TRUE(duplicates.Lookup(Z("d.msg"), value));
  EXPECT_TRUE(value.IsEmpty());
  ASSERT_TRUE(duplicates.Lookup(Z("e.txt"), value));
  EXPECT_EQ(value, Z("b.txt")) << "e (7 pairs) is smaller than b (8 pairs), which came first: e names b";
  EXPECT_FALSE(duplicates.Lookup(Z("c.txt"), value));
  EXPECT_EQ(duplicates.GetCount(), 3);

  // A progress callback that says stop ends the grouping at the failed file.
  auto stop = [](const CString&, int, int, void*) { return false; };
  CTextFingerprint::GroupDuplicateFiles(paths, duplicates, 0.9, false, errors, stop, nullptr);
  EXPECT_FALSE(duplicates.Lookup(Z("e.txt"), value));
  CStringArray one;
  one.Add(Z("a.txt"));
  CTextFingerprint::GroupDuplicateFiles(one, duplicates, 0.9, false, errors, nullptr, nullptr);
  EXPECT_TRUE(duplicates.IsEmpty());
}

}  // namespace
