// Agreement of the host's words with poppler's: for each page of a PDF, the words of
// `pdftotext -bbox-layout` and those of the word finder are paired by text (NFKC-normalised, so
// that ligature characters compare with their letters) and by nearest box; a page's word-set
// agreement is 2 * paired / (ours + poppler's), and a paired word's box agrees when every edge is
// within a tolerance. Words with glyphs the finder knows no Unicode for (U+FFFD) are counted apart,
// with poppler's words in their place, which poppler spells with whatever the glyph codes are.
// Shared by the tests and bench/words_compare (bench/bench_words opens files with OpenHostDocument).
#pragma once

#include "host/api/HostImpl.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/DocHandles.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace wordstest {

struct Box {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PageWord {
  std::string text;  // UTF-8, NFKC
  Box box;           // points, origin at the top left of the displayed page, y downwards
};

struct PageResult {
  int page = 0;  // 1-based
  int ours = 0, theirs = 0, paired = 0, boxesAgree = 0;
  int unmapped = 0, unmappedTheirs = 0;  // left out: our words with U+FFFD, poppler's in their place
  double agreement = 1.0;
  std::vector<std::string> onlyOurs, onlyTheirs, badBoxes;
};

inline std::string Nfkc(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return utf8;
  icu::UnicodeString out = n->normalize(icu::UnicodeString::fromUTF8(utf8), status);
  std::string s;
  out.toUTF8String(s);
  return s;
}

inline std::string Utf8(const std::u16string& s) {
  icu::UnicodeString u(reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()));
  std::string out;
  u.toUTF8String(out);
  return out;
}

inline std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    size_t semi = s.find(';', i);
    if (semi == std::string::npos) {
      out += s[i];
      continue;
    }
    std::string ent = s.substr(i + 1, semi - i - 1);
    if (ent == "amp") out += '&';
    else if (ent == "lt") out += '<';
    else if (ent == "gt") out += '>';
    else if (ent == "quot") out += '"';
    else if (ent == "apos") out += '\'';
    else out += s.substr(i, semi - i + 1);
    i = semi;
  }
  return out;
}

inline double Attr(const std::string& tag, const char* name) {
  std::string key = std::string(name) + "=\"";
  size_t p = tag.find(key);
  if (p == std::string::npos) return 0;
  std::istringstream in(tag.substr(p + key.size()));
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  return v;
}

// poppler's words of every page (empty when pdftotext fails).
inline std::vector<std::vector<PageWord>> PopplerWords(const std::string& path, const std::string& password = std::string()) {
  char name[] = "/tmp/qvwordsXXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return {};
  close(fd);
  std::vector<std::string> args{"pdftotext", "-q", "-bbox-layout"};
  if (!password.empty()) {
    args.push_back("-upw");
    args.push_back(password);
  }
  args.push_back(path);
  args.push_back(name);
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(name);
  std::string html = ss.str();
  std::vector<std::vector<PageWord>> pages;
  size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string::npos) {
    size_t end = html.find('>', pos);
    if (end == std::string::npos) break;
    std::string tag = html.substr(pos, end - pos + 1);
    if (tag.rfind("<page ", 0) == 0) {
      pages.emplace_back();
    } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
      size_t close = html.find("</word>", end);
      if (close == std::string::npos) break;
      PageWord w;
      w.text = Nfkc(Unescape(html.substr(end + 1, close - end - 1)));
      w.box = Box{Attr(tag, "xMin"), Attr(tag, "yMin"), Attr(tag, "xMax"), Attr(tag, "yMax")};
      pages.back().push_back(w);
      end = close + 6;
    }
    pos = end + 1;
  }
  return pages;
}

inline ASBool AuthorizeWithUserPassword(PDDoc doc) { return host::AuthorizeDocument(doc, "user"); }

// A PDF opened through the host by its Linux path (as drive Z:), with "user" as the password where
// one is needed. Throws HostException when the file does not open.
inline PDDoc OpenHostDocument(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);
  std::string absolute = full ? full : path;
  std::free(full);
  std::u16string windows = u"Z:";
  for (char c : absolute) windows += c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c));
  ASPathName p = host::NewPath(windows);
  PDDoc doc = nullptr;
  try {
    doc = hostimpl::PDDocOpen(p, nullptr, AuthorizeWithUserPassword, 1);
  } catch (...) {
    host::ReleasePath(p);
    throw;
  }
  host::ReleasePath(p);
  return doc;
}

// The word finder's words of every page, boxes mapped into poppler's page space (rotation applied,
// origin at the top left of the crop box). Throws HostException when the file does not open.
inline std::vector<std::vector<PageWord>> HostWords(const std::string& path) {
  PDDoc doc = OpenHostDocument(path);
  std::vector<std::vector<PageWord>> pages;
  PDWordFinder wf = hostimpl::PDDocCreateWordFinderUCS(doc, WF_LATEST_VERSION, WXE_XY_SORT, nullptr);
  ASText text = hostimpl::ASTextNew();
  int count = hostimpl::PDDocGetNumPages(doc);
  for (int n = 0; n < count; ++n) {
    PDPage page = hostimpl::PDDocAcquirePage(doc, n);
    ASFixedRect crop;
    hostimpl::PDPageGetCropBox(page, &crop);
    int rotate = hostimpl::PDPageGetRotate(page);
    hostimpl::PDPageRelease(page);
    const double left = crop.left / 65536.0, right = crop.right / 65536.0;
    const double top = std::max(crop.top, crop.bottom) / 65536.0, bottom = std::min(crop.top, crop.bottom) / 65536.0;
    pages.emplace_back();
    PDWord first = nullptr;
    ASInt32 numWords = 0;
    hostimpl::PDWordFinderAcquireWordList(wf, n, &first, nullptr, nullptr, &numWords);
    for (ASInt32 i = 0; i < numWords; ++i) {
      PDWord w = hostimpl::PDWordFinderGetNthWord(wf, i);
      hostimpl::PDWordGetASText(w, 0, text);
      ASFixedQuad q;
      if (!hostimpl::PDWordGetNthQuad(w, 0, &q)) continue;
      double xs[4] = {q.tl.h / 65536.0, q.tr.h / 65536.0, q.bl.h / 65536.0, q.br.h / 65536.0};
      double ys[4] = {q.tl.v / 65536.0, q.tr.v / 65536.0, q.bl.v / 65536.0, q.br.v / 65536.0};
      Box b{1e9, 1e9, -1e9, -1e9};
      for (int k = 0; k < 4; ++k) {
        double x = xs[k], y = ys[k], dx = 0, dy = 0;
        switch (rotate) {
          case 90: dx = y - bottom; dy = x - left; break;
          case 180: dx = right - x; dy = y - bottom; break;
          case 270: dx = top - y; dy = right - x; break;
          default: dx = x - left; dy = top - y; break;
        }
        b.xMin = std::min(b.xMin, dx);
        b.xMax = std::max(b.xMax, dx);
        b.yMin = std::min(b.yMin, dy);
        b.yMax = std::max(b.yMax, dy);
      }
      pages.back().push_back(PageWord{Nfkc(Utf8(host::TextValue(text))), b});
    }
    hostimpl::PDWordFinderReleaseWordList(wf, n);
  }
  hostimpl::ASTextDestroy(text);
  hostimpl::PDWordFinderDestroy(wf);
  hostimpl::PDDocClose(doc);
  return pages;
}

inline PageResult ComparePage(int page, const std::vector<PageWord>& allOurs, const std::vector<PageWord>& allTheirs,
                              double tolerance = 1.0) {
  PageResult r;
  r.page = page;
  std::vector<PageWord> ours, theirs;
  std::vector<Box> unmapped;
  for (const auto& w : allOurs) {
    if (w.text.find("\xEF\xBF\xBD") == std::string::npos) {
      ours.push_back(w);
    } else {
      unmapped.push_back(w.box);
      ++r.unmapped;
    }
  }
  for (const auto& w : allTheirs) {
    const double cx = (w.box.xMin + w.box.xMax) / 2, cy = (w.box.yMin + w.box.yMax) / 2;
    bool inPlace = false;
    for (const Box& b : unmapped) {
      inPlace = inPlace || (cx >= b.xMin - 1 && cx <= b.xMax + 1 && cy >= b.yMin - 1 && cy <= b.yMax + 1);
    }
    if (inPlace) {
      ++r.unmappedTheirs;
    } else {
      theirs.push_back(w);
    }
  }
  r.ours = static_cast<int>(ours.size());
  r.theirs = static_cast<int>(theirs.size());
  std::map<std::string, std::vector<const PageWord*>> a, b;
  for (const auto& w : ours) a[w.text].push_back(&w);
  for (const auto& w : theirs) b[w.text].push_back(&w);
  auto center = [](const Box& x) { return std::make_pair((x.xMin + x.xMax) / 2, (x.yMin + x.yMax) / 2); };
  for (auto& [text, list] : a) {
    auto it = b.find(text);
    std::vector<const PageWord*> others = it == b.end() ? std::vector<const PageWord*>() : it->second;
    std::vector<bool> usedOurs(list.size()), usedTheirs(others.size());
    struct Pair {
      double d;
      size_t i, j;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < list.size(); ++i) {
      for (size_t j = 0; j < others.size(); ++j) {
        auto c1 = center(list[i]->box), c2 = center(others[j]->box);
        pairs.push_back(Pair{std::hypot(c1.first - c2.first, c1.second - c2.second), i, j});
      }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.d < y.d; });
    for (const Pair& p : pairs) {
      if (usedOurs[p.i] || usedTheirs[p.j]) continue;
      usedOurs[p.i] = usedTheirs[p.j] = true;
      ++r.paired;
      const Box& x = list[p.i]->box;
      const Box& y = others[p.j]->box;
      double worst = std::max(std::max(std::fabs(x.xMin - y.xMin), std::fabs(x.xMax - y.xMax)),
                              std::max(std::fabs(x.yMin - y.yMin), std::fabs(x.yMax - y.yMax)));
      if (worst <= tolerance) {
        ++r.boxesAgree;
      } else {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s.precision(2);
        s << std::fixed << text << " ours " << x.xMin << "," << x.yMin << "," << x.xMax << "," << x.yMax << " poppler "
          << y.xMin << "," << y.yMin << "," << y.xMax << "," << y.yMax;
        r.badBoxes.push_back(s.str());
      }
    }
    for (size_t i = 0; i < list.size(); ++i) {
      if (!usedOurs[i]) r.onlyOurs.push_back(text);
    }
  }
  for (auto& [text, list] : b) {
    size_t pairedHere = 0;
    auto it = a.find(text);
    if (it != a.end()) pairedHere = std::min(it->second.size(), list.size());
    for (size_t k = pairedHere; k < list.size(); ++k) r.onlyTheirs.push_back(text);
  }
  if (r.ours + r.theirs > 0) r.agreement = 2.0 * r.paired / (r.ours + r.theirs);
  return r;
}

// Every page of a file; pages where neither side finds a word are left out.
inline std::vector<PageResult> CompareFile(const std::string& path, double tolerance = 1.0) {
  std::vector<std::vector<PageWord>> theirs = PopplerWords(path, "user");
  std::vector<std::vector<PageWord>> ours = HostWords(path);
  std::vector<PageResult> results;
  for (size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
    static const std::vector<PageWord> none;
    const auto& o = i < ours.size() ? ours[i] : none;
    const auto& t = i < theirs.size() ? theirs[i] : none;
    if (o.empty() && t.empty()) continue;
    results.push_back(ComparePage(static_cast<int>(i) + 1, o, t, tolerance));
  }
  return results;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace wordstest
