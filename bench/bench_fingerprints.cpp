// Text fingerprints of many files against ssdeep's fuzzy hashes (libfuzzy; Debian: libfuzzy-dev), the
// usual near-duplicate fingerprints of files, on the same files in one process.
//
//   bench_fingerprints [--files N] [--runs R] [FOLDER|FILE ...]
//
// The inputs are copied to a temporary folder first (the fingerprints write their cache beside each file).
// Default input: N generated text files (300) of 2,000 to 6,000 words from a fixed vocabulary, every third
// one a near copy of an earlier file (one word in twenty changed).
// The headlines are the ratios of the whole runs over all files, over R rounds (3) that interleave the
// sides: fingerprinting without the cache, then from the cache, each against ssdeep's hash; then the
// near-duplicate grouping of all files (GroupDuplicateFiles at 0.8) against hashing them all and
// comparing every pair with ssdeep (score 80). Per-file medians beside them.
// PDF files are fingerprinted too; bench_pdf_fingerprints plants near-duplicates among real PDF files.
#include <fuzzy.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPluginSession.h"
#include "bench/BenchRun.h"
#include "library/TextFingerprint.h"
#include "platform/win/PathMap.h"

namespace {

namespace fs = std::filesystem;
using Clock = BenchClock;

void Generate(const fs::path& folder, int count) {
  std::mt19937 random(2022);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 2000; ++i) {
    std::string word;
    const int length = 3 + static_cast<int>(random() % 7);
    for (int k = 0; k < length; ++k) word += static_cast<char>('a' + random() % 26);
    vocabulary.push_back(word);
  }
  std::vector<std::vector<std::string>> texts;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> words;
    if (i % 3 == 2) {
      words = texts[random() % texts.size()];
      for (auto& w : words)
        if (random() % 20 == 0) w = vocabulary[random() % vocabulary.size()];
    } else {
      const int length = 2000 + static_cast<int>(random() % 4000);
      for (int k = 0; k < length; ++k) words.push_back(vocabulary[random() % vocabulary.size()]);
    }
    std::ofstream out(folder / ("text" + std::to_string(i) + ".txt"));
    for (size_t k = 0; k < words.size(); ++k) out << words[k] << (k % 12 == 11 ? ".\n" : " ");
    texts.push_back(words);
  }
}

void CopyInputs(const std::vector<std::string>& inputs, const fs::path& folder) {
  int n = 0;
  auto copy = [&](const fs::path& file) {
    if (file.extension() == ".fgprint2") return;
    fs::copy_file(file, folder / (std::to_string(n++) + "-" + file.filename().string()));
  };
  for (const std::string& input : inputs) {
    if (fs::is_directory(input)) {
      std::vector<fs::path> files;
      for (const auto& item : fs::recursive_directory_iterator(input))
        if (item.is_regular_file()) files.push_back(item.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) copy(f);
    } else if (fs::is_regular_file(input)) {
      copy(input);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 300;
  int runs = 3;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--files" && i + 1 < argc)
      count = std::max(2, std::atoi(argv[++i]));
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      inputs.push_back(a);
  }
  const fs::path folder = fs::temp_directory_path() / ("bench-fingerprints-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  if (inputs.empty())
    Generate(folder, count);
  else
    CopyInputs(inputs, folder);
  std::vector<std::string> linuxFiles;
  for (const auto& item : fs::directory_iterator(folder)) linuxFiles.push_back(item.path().string());
  std::sort(linuxFiles.begin(), linuxFiles.end());
  std::vector<std::string> files;
  for (const auto& f : linuxFiles) files.push_back(QvLinuxToWindowsPathA(f));

  // Cache dates come from the host's file properties: the plug-in runs in its session.
  host::Extension extension;
  if (!StartPluginSession(extension)) return 1;

  // One whole run of a side over every file: fingerprints (from the caches or not) or ssdeep hashes.
  int failed = 0;
  std::vector<std::string> hashes(files.size());
  auto wholeRun = [&](RunComparison& comparison, size_t side, bool ssdeep, bool cached) {
    CTextFingerprint::Settings().IgnoreCache = !cached;
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < files.size(); ++i) {
      const Clock::time_point t0 = Clock::now();
      if (ssdeep) {
        char hash[FUZZY_MAX_RESULT];
        fuzzy_hash_filename(linuxFiles[i].c_str(), hash);
        hashes[i] = hash;
      } else {
        CTextFingerprint fp;
        if (!fp.BuildForFile(files[i].c_str(), false, nullptr, nullptr) && !cached) ++failed;
      }
      comparison.AddFileTime(side, Ms(t0, Clock::now()));
    }
    CTextFingerprint::Settings().IgnoreCache = false;
    return Ms(start, Clock::now());
  };
  RunComparison computed({"fingerprint, no cache", "ssdeep hash"});
  RunRounds(computed, runs, [&](size_t side, int) { return wholeRun(computed, side, side == 1, false); });
  for (const auto& f : files) CTextFingerprint().BuildForFile(f.c_str(), false, nullptr, nullptr);  // writes the caches
  RunComparison cached({"fingerprint, from the cache", "ssdeep hash"});
  RunRounds(cached, runs, [&](size_t side, int) { return wholeRun(cached, side, side == 1, true); });
  const std::string described = std::to_string(files.size()) + " files" +
                                (failed ? " (" + std::to_string(failed / runs) + " without a fingerprint)" : std::string());
  std::cout << computed.Report("first fingerprints of " + described) << cached.Report("cached fingerprints of " + described);

  CStringArray paths;
  for (const auto& f : files) paths.Add(f.c_str());
  CMapStringToString duplicates;
  CStringArray errors;
  int pairs = 0;
  RunComparison grouping({"near-duplicate grouping", "ssdeep all pairs"});
  RunRounds(grouping, runs, [&](size_t side, int) {
    const Clock::time_point start = Clock::now();
    if (side == 0) {
      duplicates.RemoveAll();
      errors.RemoveAll();
      CTextFingerprint::Settings().IgnoreCache = true;
      CTextFingerprint::GroupDuplicateFiles(paths, duplicates, 0.8, false, errors, nullptr, nullptr);
      CTextFingerprint::Settings().IgnoreCache = false;
      return Ms(start, Clock::now());
    }
    pairs = 0;
    for (size_t i = 0; i < linuxFiles.size(); ++i) {
      char hash[FUZZY_MAX_RESULT];
      fuzzy_hash_filename(linuxFiles[i].c_str(), hash);
      hashes[i] = hash;
    }
    for (size_t i = 0; i < hashes.size(); ++i)
      for (size_t j = i + 1; j < hashes.size(); ++j)
        if (fuzzy_compare(hashes[i].c_str(), hashes[j].c_str()) >= 80) ++pairs;
    return Ms(start, Clock::now());
  });
  std::cout << grouping.Report("near-duplicate grouping at 0.8 of " + std::to_string(files.size()) + " files",
                               {std::to_string(duplicates.GetCount() - errors.GetSize()) + " files matched; ssdeep pairs at 80: " +
                                std::to_string(pairs)});

  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
