// Checks of drawn pages from outside: files saved, checked by qpdf and read back by poppler's tools
// (pixels by pdftoppm, words by pdftotext -bbox), and content shown by qpdf --qdf.
#pragma once

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "PageHost.h"

namespace drawtest {

struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Page points at 72 dpi, y up from the bottom of the displayed page.
  const unsigned char* At(double x, double y) const {
    const int px = static_cast<int>(x), py = height - 1 - static_cast<int>(y);
    if (px < 0 || py < 0 || px >= width || py >= height) return nullptr;
    return &rgb[(static_cast<size_t>(py) * width + px) * 3];
  }
  // Any pixel within one point of (x, y) darker than the threshold (sum of the three channels).
  bool DarkNear(double x, double y, int threshold = 300) const {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const unsigned char* c = At(x + dx, y + dy);
        if (c && c[0] + c[1] + c[2] < threshold) return true;
      }
    return false;
  }
  bool Is(double x, double y, int r, int g, int b, int tolerance = 40) const {
    const unsigned char* p = At(x, y);
    return p && std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
  }
};

// One page (1-based) rendered at 72 dpi.
inline Pixels Render(qvtest::TempTree& tree, const std::string& file, int page) {
  Pixels out;
  const std::string stem = tree.Linux(file + ".p" + std::to_string(page));
  qvtest::ProgramRun run = qvtest::RunProgram({"pdftoppm", "-r", "72", "-f", std::to_string(page), "-l",
                                               std::to_string(page), "-singlefile", tree.Linux(file), stem});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::ifstream in(stem + ".ppm", std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> out.width >> out.height >> maxValue;
  in.get();
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
  return out;
}

struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;  // top-left origin, y down, as displayed
};

inline std::vector<Word> Words(const std::string& path, int page) {
  qvtest::ProgramRun run = qvtest::RunProgram(
      {"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), path, "-"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<Word> words;
  std::regex word(R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(run.output.begin(), run.output.end(), word), end; it != end; ++it)
    words.push_back(Word{(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return words;
}

inline std::vector<Word> Find(const std::vector<Word>& words, const std::string& text) {
  std::vector<Word> found;
  for (const Word& w : words)
    if (w.text == text) found.push_back(w);
  return found;
}

inline std::string PlainText(const std::string& path, int first = 0, int last = 0) {
  std::vector<std::string> args{"pdftotext", "-layout"};
  if (first) args.insert(args.end(), {"-f", std::to_string(first), "-l", std::to_string(last ? last : first)});
  args.insert(args.end(), {path, "-"});
  qvtest::ProgramRun run = qvtest::RunProgram(args);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  return run.output;
}

// The file in QDF form (content streams readable).
inline std::string Qdf(const std::string& path) {
  qvtest::ProgramRun run = qvtest::RunProgram({"qpdf", "--qdf", "--object-streams=disable", path, "-"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  return run.output;
}

inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace drawtest
