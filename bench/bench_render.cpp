// The host's page renderer against poppler: page 1 of each file drawn through PDPageDrawContentsToWindow
// into a memory device context, through poppler-cpp in the same process (load and render), and by
// poppler's own pdftoppm program, all at the same resolution.
//   bench_render [--runs N] [--dpi D] [PATH...]   (folders or PDF files; default: the committed test PDFs)
// Takes page 1 of up to 100 files (repeating files when there are fewer). After one unmeasured round,
// each run starts cold: the renderer forgets the documents it read, poppler loads the file again. The document is open on the
// host's side before the clock starts (opening it is the document model's cost, not the renderer's).
// The headline is the ratio of the whole runs over all pages, over N rounds (3) that interleave the
// sides; per-page medians beside it, then the pages the host draws over 1.2 times slower than poppler
// in-process (the target: none). Build it in a Release folder.
#include "bench/BenchRun.h"
#include "bench/PdfFileList.h"
#include "host/api/HostImpl.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/render/PageRenderer.h"
#include "platform/win/WinGdi.h"
#include "testkit/WordCompare.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

double Now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

PDDoc OpenHost(const std::string& path) {
  try {
    return wordstest::OpenHostDocument(path);
  } catch (...) {
    return nullptr;
  }
}

// Page 1 through the host into a 32-bit bitmap of the crop box at the resolution; only the drawing call is
// timed (the caller's bitmap is the caller's cost). Answers the milliseconds, or -1 when it failed.
double DrawHost(PDDoc doc, double dpi) {
  PDPage page = hostimpl::PDDocAcquirePage(doc, 0);
  ASFixedRect crop;
  hostimpl::PDPageGetCropBox(page, &crop);
  const double s = dpi / 72.0;
  const double l = crop.left / 65536.0, t = crop.top / 65536.0;
  const int width = static_cast<int>(std::ceil((crop.right - crop.left) / 65536.0 * s));
  const int height = static_cast<int>(std::ceil((crop.top - crop.bottom) / 65536.0 * s));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  ASFixedMatrix m{hostimpl::FloatToASFixed(s), 0, 0, hostimpl::FloatToASFixed(-s), hostimpl::FloatToASFixed(-s * l),
                  hostimpl::FloatToASFixed(s * t)};
  double elapsed = -1;
  try {
    const double t0 = Now();
    hostimpl::PDPageDrawContentsToWindow(page, nullptr, dc, false, &m, nullptr, nullptr, nullptr);
    elapsed = Now() - t0;
  } catch (...) {
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  hostimpl::PDPageRelease(page);
  return elapsed;
}

bool DrawPoppler(const std::string& path, double dpi) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path, "user", "user"));
  if (!doc || doc->is_locked() || doc->pages() < 1) return false;
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  return renderer.render_page(page.get(), dpi, dpi).is_valid();
}

// Spawned without copying this process (posix_spawn): a fork would leave every page of the bench
// copy-on-write, and the side timed next would pay for it.
bool RunPdftoppm(const std::string& path, double dpi, const std::string& out) {
  const std::string res = std::to_string(static_cast<int>(dpi));
  std::vector<std::string> args = {"pdftoppm", "-q", "-upw", "user", "-r", res, "-f", "1", "-l", "1", "-singlefile", path, out};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "pdftoppm", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int runs = 3;
  double dpi = 72;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--dpi" && i + 1 < argc) dpi = std::max(1.0, std::atof(argv[++i]));
    else CollectPdfFiles(a, files);
  }
  if (files.empty()) CollectPdfFiles(std::string(QV_SOURCE_DIR) + "/tests/data", files);
  std::vector<std::string> pages;
  for (size_t i = 0; pages.size() < 100 && !files.empty(); ++i) {
    pages.push_back(files[i % files.size()]);
    if (i + 1 >= files.size() && files.size() >= 100) break;
  }
  char tmpl[] = "/tmp/bench_render_XXXXXX";
  const std::string scratch = mkdtemp(tmpl) ? std::string(tmpl) + "/page" : std::string("/tmp/bench_render_page");

  // Documents the host and poppler both read, open on the host's side; one unmeasured drawing each: the
  // first drawing of a file pays for the allocator's and the caches' growth.
  std::vector<std::string> drawn;
  std::vector<PDDoc> docs;
  for (const std::string& f : pages) {
    PDDoc doc = OpenHost(f);
    if (!doc || hostimpl::PDDocGetNumPages(doc) < 1 || !DrawPoppler(f, dpi)) {
      std::cerr << f << ": skipped (does not open on both sides)\n";
      if (doc) hostimpl::PDDocClose(doc);
      continue;
    }
    host::render::ForgetDocuments();
    DrawHost(doc, dpi);
    drawn.push_back(f);
    docs.push_back(doc);
  }
  RunComparison comparison({"host renderer", "poppler in-process", "pdftoppm program"});
  std::vector<std::vector<double>> hostPerPage(drawn.size()), popplerPerPage(drawn.size());
  const bool ran = RunRounds(comparison, runs, [&](size_t side, int) {
    double total = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      double ms = 0;
      if (side == 0) {
        host::render::ForgetDocuments();
        ms = DrawHost(docs[i], dpi);
        if (ms < 0) {
          std::cerr << drawn[i] << ": the host could not draw page 1\n";
          return -1.0;
        }
        hostPerPage[i].push_back(ms);
      } else {
        const double t0 = Now();
        if (side == 1) {
          DrawPoppler(drawn[i], dpi);
        } else {
          RunPdftoppm(drawn[i], dpi, scratch);
        }
        ms = Now() - t0;
        if (side == 1) popplerPerPage[i].push_back(ms);
      }
      comparison.AddFileTime(side, ms);
      total += ms;
    }
    return total;
  });
  for (PDDoc doc : docs) hostimpl::PDDocClose(doc);
  std::remove((scratch + ".ppm").c_str());
  std::remove(scratch.substr(0, scratch.size() - 5).c_str());
  if (!ran) return 1;
  std::vector<std::string> notes;
  int slower = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const double h = Median(hostPerPage[i]), p = Median(popplerPerPage[i]);
    if (h <= 1.2 * p) continue;
    ++slower;
    char line[64];
    std::snprintf(line, sizeof line, "  %.2f ms vs %.2f ms", h, p);
    notes.push_back("over 1.2x: " + drawn[i] + line);
  }
  notes.insert(notes.begin(), "pages over 1.2x poppler in-process: " + std::to_string(slower));
  std::cout << comparison.Report("page 1 of " + std::to_string(drawn.size()) + " files drawn at " +
                                     std::to_string(static_cast<int>(dpi)) + " dpi",
                                 notes);
  return 0;
}
