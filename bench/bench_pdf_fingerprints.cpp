// Near-duplicate search over real PDF files: text fingerprints against pdftotext, and the grouping of
// near-duplicates planted among the files with qpdf.
//
//   bench_pdf_fingerprints [--files N] [--runs R] [--every K] [FOLDER|FILE ...]
//
// The originals are the PDF files given (folders searched recursively; without any, the documentation
// PDF files of this machine's packages, up to a quarter of N), completed up to N (200) by manual pages
// of this machine typeset with groff (at most two of a family such as git-*, every size from one page to
// the largest), all copied to a temporary folder. Every K-th original (5) gets a planted near-duplicate made by qpdf, the kinds in turn:
// re-saved with object streams, last page removed, page 1 of the next original appended, every page
// rotated by 90 degrees.
// The headlines are the ratios of the whole runs over every file, over R rounds (3) that interleave the
// sides: a first fingerprint (no cache yet; the cache written) and a cached one, each against pdftotext
// writing the text of the same file, with per-file medians beside them. Then it groups all files
// (GroupDuplicateFiles at 0.9, from the caches) and prints the recall on the planted pairs (a pair counts
// when both files end in one group), the planted pairs missed and the pairs of originals grouped, with
// their set bits (large documents fill the 65,536-bit set).
// Targets: a first fingerprint at least as fast as pdftotext, a cached one 20 times faster, recall 0.95.
// Build it in a Release folder (scripts/run.sh makes build/release, or cmake -DCMAKE_BUILD_TYPE=Release).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <locale>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/BenchPrograms.h"
#include "bench/BenchPluginSession.h"
#include "bench/BenchRun.h"
#include "bench/PdfFileList.h"
#include "document/AcrobatDoc.h"
#include "library/TextFingerprint.h"
#include "platform/win/PathMap.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "bench_pdf_fingerprints [--files N] [--runs R] [--every K] [FOLDER|FILE ...]\n"
    "  N originals (200): the PDF files given, then manual pages typeset with groff; a near-duplicate made\n"
    "  with qpdf for every K-th original (5); times best of R runs (3).\n";

struct BenchFile {
  std::string linuxPath;
  std::string windowsPath;
  std::string name;
  int original = -1;  // a planted near-duplicate: the index of its original
  std::string kind;   // how it was planted
  int pages = 0;
  unsigned long long bits = 0;
};

std::string ReadHead(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string head(count, '\0');
  in.read(&head[0], static_cast<std::streamsize>(count));
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

// `wanted` of the files spread evenly over their sizes, from the smallest to the largest.
std::vector<fs::path> SpreadOverSizes(std::vector<std::pair<uintmax_t, fs::path>> files, size_t wanted) {
  std::sort(files.begin(), files.end());
  std::vector<fs::path> chosen;
  for (size_t k = 0; k < wanted && !files.empty(); ++k) {
    const size_t at = wanted == 1 ? files.size() - 1 : k * (files.size() - 1) / (wanted - 1);
    if (chosen.empty() || chosen.back() != files[at].second) chosen.push_back(files[at].second);
  }
  return chosen;
}

// The PDF files of the documentation of this machine's packages.
std::vector<std::string> DocumentationPdfs(size_t wanted) {
  std::vector<std::string> found;
  for (const char* folder : {"/usr/share/doc", "/usr/share/texmf/doc"}) CollectPdfFiles(folder, found);
  std::vector<std::pair<uintmax_t, fs::path>> files;
  std::set<fs::path> seen;
  std::error_code ec;
  for (const std::string& path : found) {
    const fs::path real = fs::canonical(path, ec);
    if (!ec && seen.insert(real).second) files.emplace_back(fs::file_size(real, ec), real);
  }
  std::vector<std::string> chosen;
  for (const fs::path& path : SpreadOverSizes(files, wanted)) chosen.push_back(path.string());
  return chosen;
}

// Manual pages of section 1 with a text of their own (no redirection to another page, no link), at most
// two of a family (the name up to its first "_", "-" or "."), spread evenly over their sizes, typeset as
// PDF files in `folder`.
std::vector<std::string> TypesetManualPages(const fs::path& folder, size_t wanted) {
  std::vector<fs::path> all;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator("/usr/share/man/man1", ec))
    if (!item.is_symlink() && item.is_regular_file() && item.path().extension() == ".gz") all.push_back(item.path());
  std::sort(all.begin(), all.end());
  std::map<std::string, int> families;
  std::vector<std::pair<uintmax_t, fs::path>> pages;
  for (const fs::path& page : all) {
    const std::string name = page.filename().string();
    const uintmax_t size = fs::file_size(page, ec);
    if (size >= 1500 && ++families[name.substr(0, name.find_first_of("_-."))] <= 2) pages.emplace_back(size, page);
  }
  const std::vector<fs::path> chosen = SpreadOverSizes(pages, wanted);
  std::vector<std::pair<std::vector<std::string>, std::string>> commands;
  std::vector<std::string> sources;
  for (const fs::path& page : chosen) {
    const std::string source = (folder / "src" / page.stem()).string();
    commands.push_back({{"gzip", "-dc", page.string()}, source});
    sources.push_back(source);
  }
  fs::create_directories(folder / "src");
  RunPrograms(commands, 3);
  commands.clear();
  std::vector<std::string> pdfs;
  for (const std::string& source : sources) {
    if (ReadHead(source, 4) == ".so ") continue;
    const std::string pdf = (folder / ("man-" + fs::path(source).filename().string() + ".pdf")).string();
    commands.push_back({{"groff", "-k", "-t", "-man", "-Tpdf", source}, pdf});
    pdfs.push_back(pdf);
  }
  const std::vector<int> codes = RunPrograms(commands, 3);
  std::vector<std::string> made;
  for (size_t i = 0; i < pdfs.size(); ++i)
    if (codes[i] == 0 && ReadHead(pdfs[i], 5) == "%PDF-") made.push_back(pdfs[i]);
  fs::remove_all(folder / "src", ec);
  return made;
}

int PageCount(const std::string& windowsPath) {
  CAcrobatDoc doc;
  return doc.Open(windowsPath.c_str()) ? doc.GetNumPages() : 0;
}

// Plants a near-duplicate for every `every`-th original; the kinds in turn, "last page removed" only
// where there are two pages or more (else the next kind).
void PlantNearDuplicates(const fs::path& folder, std::vector<BenchFile>& files, int every) {
  const char* kinds[] = {"object streams", "last page removed", "page appended", "rotated"};
  const size_t originals = files.size();
  std::vector<std::pair<std::vector<std::string>, std::string>> commands;
  std::vector<BenchFile> planted;
  int turn = 0;
  for (size_t i = 0; i < originals; i += static_cast<size_t>(every)) {
    const BenchFile& o = files[i];
    std::string kind = kinds[turn++ % 4];
    if (kind == "last page removed" && o.pages < 2) kind = kinds[turn++ % 4];
    BenchFile v;
    v.original = static_cast<int>(i);
    v.kind = kind;
    v.linuxPath = (folder / ("planted-" + std::to_string(i) + "-" + o.name)).string();
    std::vector<std::string> args{"qpdf", "--warning-exit-0", o.linuxPath};
    if (kind == "object streams") {
      args.insert(args.end(), {"--object-streams=generate", v.linuxPath});
    } else if (kind == "last page removed") {
      args.insert(args.end(), {"--pages", ".", "1-r2", "--", v.linuxPath});
    } else if (kind == "page appended") {
      args.insert(args.end(), {"--pages", ".", files[(i + 1) % originals].linuxPath, "1", "--", v.linuxPath});
    } else {
      args.insert(args.end(), {"--rotate=+90", v.linuxPath});
    }
    commands.push_back({args, std::string()});
    planted.push_back(v);
  }
  const std::vector<int> codes = RunPrograms(commands, 3);
  for (size_t k = 0; k < planted.size(); ++k) {
    if (codes[k] != 0) {
      std::cerr << "qpdf could not plant " << planted[k].kind << " of " << files[planted[k].original].name << "\n";
      continue;
    }
    planted[k].name = fs::path(planted[k].linuxPath).filename().string();
    files.push_back(planted[k]);
  }
}

int Find(std::vector<int>& parent, int x) {
  while (parent[x] != x) x = parent[x] = parent[parent[x]];
  return x;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 200;
  int runs = 3;
  int every = 5;
  BenchOptions options(kUsage);
  options.Count("--files", &count);
  options.Count("--runs", &runs);
  options.Count("--every", &every);
  std::vector<std::string> inputs;
  const int exit = options.Parse(argc, argv, inputs);
  if (exit >= 0) return exit;

  const fs::path folder = fs::temp_directory_path() / ("bench-pdf-fingerprints-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::vector<std::string> given;
  for (const std::string& input : inputs) CollectPdfFiles(input, given);
  if (inputs.empty()) given = DocumentationPdfs(static_cast<size_t>(count) / 4);
  std::vector<BenchFile> files;
  std::vector<std::string> setup;  // printed after the headline
  for (const std::string& path : given) {
    if (files.size() >= static_cast<size_t>(count)) break;
    BenchFile f;
    f.name = std::to_string(files.size()) + "-" + fs::path(path).filename().string();
    f.linuxPath = (folder / f.name).string();
    fs::copy_file(path, f.linuxPath);
    files.push_back(f);
  }
  if (files.size() < static_cast<size_t>(count)) {
    const auto start = BenchClock::now();
    for (const std::string& pdf : TypesetManualPages(folder, static_cast<size_t>(count) - files.size())) {
      BenchFile f;
      f.linuxPath = pdf;
      f.name = fs::path(pdf).filename().string();
      files.push_back(f);
    }
    std::ostringstream typeset;
    typeset << "typeset manual pages with groff in " << std::fixed << std::setprecision(1)
            << MicrosecondsSince(start) / 1e6 << " s";
    setup.push_back(typeset.str());
  }
  if (files.size() < 2) {
    std::cerr << "fewer than two PDF files to work on\n";
    return 1;
  }

  // Page counts and dates come from the host: the plug-in runs in its session.
  host::Extension extension;
  if (!StartPluginSession(extension)) return 1;
  for (BenchFile& f : files) {
    f.windowsPath = QvLinuxToWindowsPathA(f.linuxPath);
    f.pages = PageCount(f.windowsPath);
  }
  const size_t originals = files.size();
  PlantNearDuplicates(folder, files, every);
  for (size_t i = originals; i < files.size(); ++i) {
    files[i].windowsPath = QvLinuxToWindowsPathA(files[i].linuxPath);
    files[i].pages = PageCount(files[i].windowsPath);
  }
  std::vector<int> allPages;
  for (const BenchFile& f : files) allPages.push_back(f.pages);
  std::sort(allPages.begin(), allPages.end());
  std::ostringstream sizes;
  sizes << files.size() << " files (" << originals << " originals, " << files.size() - originals
        << " planted), pages: median " << allPages[allPages.size() / 2] << ", largest " << allPages.back()
        << ", in all " << std::accumulate(allPages.begin(), allPages.end(), 0);
  setup.insert(setup.begin(), sizes.str());

  // Whole runs over every file: a first fingerprint (its cache removed before the clock starts), a cached
  // one, pdftotext writing the file's text.
  int failed = 0;
  const std::string text = (folder / "text.txt").string();
  auto wholeRun = [&](RunComparison& comparison, size_t side, bool first) {
    if (side == 0 && first) {
      for (const BenchFile& f : files) std::remove(CTextFingerprint::GetCachePath(f.linuxPath.c_str()).GetString());
    }
    const BenchClock::time_point start = BenchClock::now();
    for (const BenchFile& f : files) {
      const BenchClock::time_point t0 = BenchClock::now();
      if (side == 1) {
        RunProgram({"pdftotext", "-q", f.linuxPath, text});
      } else {
        CTextFingerprint fp;
        if (!fp.BuildForFile(f.windowsPath.c_str(), false, nullptr, nullptr) && first) ++failed;
      }
      comparison.AddFileTime(side, Ms(t0, BenchClock::now()));
    }
    return Ms(start, BenchClock::now());
  };
  RunComparison firstRuns({"fingerprint, first", "pdftotext"});
  RunRounds(firstRuns, runs, [&](size_t side, int) { return wholeRun(firstRuns, side, true); });
  RunComparison cachedRuns({"fingerprint, cached", "pdftotext"});
  RunRounds(cachedRuns, runs, [&](size_t side, int) { return wholeRun(cachedRuns, side, false); });
  auto target = [](const RunComparison& c, double goal) {
    char line[96];
    std::snprintf(line, sizeof line, "target %.0fx: %s", goal, c.WholeRunRatio(1).median >= goal ? "met" : "NOT met");
    return std::string(line);
  };
  std::vector<std::string> firstNotes = {target(firstRuns, 1.0)};
  if (failed) firstNotes.push_back(std::to_string(failed / runs) + " files without a fingerprint");
  std::cout << firstRuns.Report("first text fingerprints", firstNotes)
            << cachedRuns.Report("cached text fingerprints", {target(cachedRuns, 20.0)});
  for (const std::string& line : setup) std::cout << line << "\n";

  CStringArray paths;
  for (const BenchFile& f : files) paths.Add(f.windowsPath.c_str());
  std::map<std::string, int> index;
  for (size_t i = 0; i < files.size(); ++i) index[files[i].windowsPath] = static_cast<int>(i);
  CMapStringToString duplicates;
  CStringArray errors;
  const auto start = BenchClock::now();
  CTextFingerprint::GroupDuplicateFiles(paths, duplicates, 0.9, false, errors, nullptr, nullptr);
  const double grouping = MicrosecondsSince(start) / 1000;

  std::vector<int> parent(files.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<std::pair<int, int>> pairs;
  for (POSITION pos = duplicates.GetStartPosition(); pos;) {
    CString key;
    CString value;
    duplicates.GetNextAssoc(pos, key, value);
    if (value.IsEmpty()) continue;
    const int a = index[key.GetString()];
    const int b = index[value.GetString()];
    pairs.emplace_back(a, b);
    parent[Find(parent, a)] = Find(parent, b);
  }
  for (BenchFile& f : files) {
    CTextFingerprint fp;
    if (fp.BuildForFile(f.windowsPath.c_str(), false, nullptr, nullptr)) f.bits = fp.Bits.CountSetBits();
  }

  std::vector<unsigned long long> bits;
  for (const BenchFile& f : files) bits.push_back(f.bits);
  std::sort(bits.begin(), bits.end());
  std::cout << "set bits of the 65,536: median " << bits[bits.size() / 2] << ", largest " << bits.back() << " ("
            << std::fixed << std::setprecision(1) << 100.0 * static_cast<double>(bits.back()) / 65536 << "%)\n";
  std::cout << std::fixed << std::setprecision(1) << "grouping at 0.9: " << grouping << " ms, "
            << duplicates.GetCount() - errors.GetSize() << " files grouped, " << errors.GetSize() << " errors\n";
  auto describe = [&](int k) {
    std::ostringstream out;
    out << files[k].name << " (" << files[k].pages << " pages, " << files[k].bits << " bits)";
    return out.str();
  };
  auto compare = [&](int a, int b) {
    CTextFingerprint fa;
    CTextFingerprint fb;
    bool aSmaller = false;
    bool bSmaller = false;
    fa.BuildForFile(files[a].windowsPath.c_str(), false, nullptr, nullptr);
    fb.BuildForFile(files[b].windowsPath.c_str(), false, nullptr, nullptr);
    return CTextFingerprint::Compare(fa, fb, aSmaller, bSmaller);
  };
  std::map<std::string, std::pair<int, int>> perKind;
  int found = 0;
  int planted = 0;
  for (size_t i = originals; i < files.size(); ++i) {
    ++planted;
    auto& kind = perKind[files[i].kind];
    ++kind.second;
    if (Find(parent, static_cast<int>(i)) == Find(parent, files[i].original)) {
      ++found;
      ++kind.first;
    } else {
      std::cout << "  missed: " << files[i].kind << " of " << describe(files[i].original) << ", similarity "
                << std::setprecision(3) << compare(static_cast<int>(i), files[i].original) << "\n";
    }
  }
  std::cout << "recall on the planted pairs: " << found << " of " << planted << " = " << std::setprecision(3)
            << (planted ? static_cast<double>(found) / planted : 0) << " (target 0.95"
            << (planted && found >= 0.95 * planted ? ", met)" : ", NOT met)") << "; by kind:";
  for (const auto& k : perKind) std::cout << " " << k.first << " " << k.second.first << "/" << k.second.second << ";";
  std::cout << "\n";
  int amongOriginals = 0;
  for (const auto& p : pairs)
    if (p.first < static_cast<int>(originals) && p.second < static_cast<int>(originals)) ++amongOriginals;
  std::cout << "pairs of originals grouped: " << amongOriginals << "\n";
  for (const auto& p : pairs)
    if (p.first < static_cast<int>(originals) && p.second < static_cast<int>(originals))
      std::cout << "  " << describe(p.first) << " -> " << describe(p.second) << ", similarity " << std::setprecision(3)
                << compare(p.first, p.second) << "\n";

  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
