/*
 * Keeps one state per file of a run, Done, Failed or Skipped, and turns them into the closing
 * error lines, a summary and an exit status. Observer calls drive it: Opening enters a file as
 * Done, and later calls may move it to Failed or Skipped. The list of open files ties a cancel, or
 * a failure without a path, to the work in progress. The same calls can travel as tab-separated
 * lines, written by EncodeRunEvent and replayed on another observer by ApplyRunEvent.
 * RunErrorsInLog separately picks errors of the whole run out of log text.
 */
#include "host/program/RunReport.h"

#include <algorithm>
#include <iterator>

#include "platform/win/Utf.h"

namespace host {
namespace program {
namespace {

std::string Plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// One field of an event line: tabs and line ends would cut it.
std::string Field(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

RunReport::RunReport(FILE* progress, bool terminal)
    : m_progress(progress), m_terminal(terminal), m_start(std::chrono::steady_clock::now()) {}

// A path not seen before is entered as Done, so a file counts as done unless something is reported
// against it.
RunReport::File& RunReport::Find(const std::string& linuxPath) {
  for (File& f : m_files)
    if (f.path == linuxPath) return f;
  m_files.push_back(File{linuxPath, std::string(), State::Done, std::string()});
  return m_files.back();
}

void RunReport::Opening(const std::string& linuxPath, const std::u16string& windowsPath) {
  // Compared with the size after Find, this tells a new file from one opened again.
  const size_t known = m_files.size();
  File& file = Find(linuxPath);
  if (file.windowsPath.empty()) file.windowsPath = QvUtf16ToUtf8(windowsPath);
  // Work begun after the cancel (a progress window's Cancel is pressed before the click arrives) is not done.
  if (m_files.size() > known && WasCancelled()) file.state = State::Skipped;
  // Entered on each opening, even of a known file, so a path may stand here twice and needs one
  // Closed for each.
  m_open.push_back(linuxPath);
  if (m_progress == nullptr || m_files.size() == known) return;  // each file once
  if (m_terminal) {
    std::fprintf(m_progress, "\r\033[Kpdfhost: file %zu: %s", m_files.size(), linuxPath.c_str());
    m_lineShown = true;
  } else {
    std::fprintf(m_progress, "pdfhost: file %zu: %s\n", m_files.size(), linuxPath.c_str());
  }
  std::fflush(m_progress);
}

void RunReport::Closed(const std::string& linuxPath) {
  auto it = std::find(m_open.rbegin(), m_open.rend(), linuxPath);
  // Takes out only the latest opening: of {a, b, a}, closing a leaves {a, b}. The step with next
  // is needed because base() points one past the element.
  if (it != m_open.rend()) m_open.erase(std::next(it).base());
}

void RunReport::OpenFailed(const std::string& linuxPath, const std::string& reason) {
  // Left in the open list, the file would be blamed for later failures that carry no path.
  Closed(linuxPath);  // no document came of it
  Failed(linuxPath, reason);
}

// An empty path means the file opened last and still open; with none open, the reason becomes an
// error of the run, kept once. A Skipped file does turn Failed here.
void RunReport::Failed(const std::string& linuxPath, const std::string& reason) {
  std::string path = linuxPath;
  if (path.empty() && !m_open.empty()) path = m_open.back();  // the file in progress
  if (path.empty()) {
    if (std::find(m_runErrors.begin(), m_runErrors.end(), reason) == m_runErrors.end()) m_runErrors.push_back(reason);
    return;
  }
  File& file = Find(path);
  if (file.state == State::Failed) return;  // the first reason is the cause
  file.state = State::Failed;
  file.reason = reason;
}

void RunReport::Cancelled(const std::string& why) {
  if (!m_cancel.empty()) return;
  m_cancel = why;
  for (const std::string& path : m_open) {
    File& file = Find(path);
    // Only open files still counted as Done change: a failure keeps its reason, and files closed
    // earlier stay done.
    if (file.state == State::Done) file.state = State::Skipped;
  }
}

// Reads rows of the form "reason | file | ...". With "Damaged | C:\a.pdf | 3", the first cell
// after the reason that matches a known file's Windows or Linux path marks that file Failed with
// "Damaged".
void RunReport::ResultsListed(const std::vector<std::string>& rows) {
  const std::string separator = " | ";
  for (const std::string& row : rows) {
    std::vector<std::string> cells;
    for (size_t at = 0;;) {
      const size_t end = row.find(separator, at);
      cells.push_back(row.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + separator.size();
    }
    if (cells.size() < 2) continue;  // a reason and a file at least
    for (size_t c = 1; c < cells.size(); ++c) {
      auto named = std::find_if(m_files.begin(), m_files.end(), [&](const File& f) {
        // A file entered without an Opening has no Windows path, so an empty cell would match it.
        return !cells[c].empty() && (cells[c] == f.windowsPath || cells[c] == f.path);
      });
      if (named == m_files.end()) continue;
      // Failed would overwrite Skipped, hence the check.
      if (named->state != State::Skipped) Failed(named->path, cells[0]);
      break;
    }
  }
}

void RunReport::RunError(const std::string& reason) { Failed(std::string(), reason); }

size_t RunReport::Count(State state) const {
  return static_cast<size_t>(std::count_if(m_files.begin(), m_files.end(), [state](const File& f) { return f.state == state; }));
}

std::string RunReport::SummaryLine(const std::string& logPath) const {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", seconds);
  return "pdfhost: " + Plural(Count(State::Done), "file done", "files done") + ", " +
         std::to_string(Count(State::Failed)) + " failed, " + std::to_string(Count(State::Skipped)) + " skipped" +
         (WasCancelled() ? " (cancelled)" : "") + " in " + time + "; processing log: " +
         (logPath.empty() ? std::string("none") : logPath);
}

std::vector<std::string> RunReport::ErrorLines() const {
  std::vector<std::string> lines;
  if (WasCancelled()) lines.push_back("pdfhost: cancelled: " + m_cancel);
  for (const File& f : m_files) {
    if (f.state == State::Failed) lines.push_back("pdfhost: failed: " + f.path + ": " + f.reason);
    if (f.state == State::Skipped) lines.push_back("pdfhost: skipped: " + f.path);
  }
  for (const std::string& e : m_runErrors) lines.push_back("pdfhost: error: " + e);
  return lines;
}

void RunReport::PrintEnd(FILE* out, FILE* err, const std::string& logPath) {
  if (m_lineShown && m_progress != nullptr) {
    std::fputs("\r\033[K", m_progress);
    std::fflush(m_progress);
    m_lineShown = false;
  }
  // Flushed before the error lines so that the order holds when both streams reach the same
  // terminal; the summary comes last.
  std::fflush(out);
  for (const std::string& line : ErrorLines()) std::fprintf(err, "%s\n", line.c_str());
  std::fflush(err);
  std::fprintf(out, "%s\n", SummaryLine(logPath).c_str());
  std::fflush(out);
}

// The program's own nonzero status wins, then the cancel, then failed or skipped files: a
// cancelled run with one failed file gives 11. The numbers must match kExitCancelled and
// kExitFilesFailed.
int RunReport::ExitStatus(int programStatus) const {
  if (programStatus != 0) return programStatus;
  if (WasCancelled()) return 11;
  if (Count(State::Failed) > 0 || Count(State::Skipped) > 0 || !m_runErrors.empty()) return 10;
  return 0;
}

std::vector<std::string> RunErrorsInLog(const std::string& logText) {
  std::vector<std::string> errors;
  std::string detail;  // why the sequence file could not be read, said on a line before
  size_t at = 0;
  while (at < logText.size()) {
    size_t end = logText.find('\n', at);
    if (end == std::string::npos) end = logText.size();
    std::string line = logText.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "N: <tabs>name : value"
    size_t start = line.find(": ");
    // Only digits may stand before the first ": ". In "12: <tab>Error loading XML format : bad
    // tag" the name starts after the tab and the value is "bad tag".
    if (start == std::string::npos || line.find_first_not_of("0123456789") != start) continue;
    start = line.find_first_not_of('\t', start + 2);
    if (start == std::string::npos) continue;
    const size_t colon = line.find(" : ", start);
    const std::string name = line.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    const std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 3);
    // Names are compared whole, so these strings must stay exactly as the log spells them.
    if (name == "Sequence file does not existing at specified location") {
      detail = "it does not exist";
    } else if (name == "Error loading XML format") {
      detail = value.empty() ? "it is not a batch sequence" : value;
    } else if (name == "Error reading sequence file") {
      errors.push_back("the sequence file " + value + " could not be read" + (detail.empty() ? "" : ": " + detail));
      // Cleared so that the next unreadable sequence file does not inherit this cause.
      detail.clear();
    } else if (name == "Unexpected application exception occured during Quorvanta execution") {
      errors.push_back("the run ended early with an unexpected exception" + (value.empty() ? "" : ": " + value));
    }
  }
  return errors;
}

std::string EncodeRunEvent(const std::string& kind, const std::string& path, const std::string& text) {
  return kind + "\t" + Field(path) + "\t" + Field(text) + "\n";
}

// Expects the line without its line end, which would otherwise stay in the text. Without a tab the
// outputs are untouched; for an unknown kind they are filled although the result is false.
bool ApplyRunEvent(const std::string& line, RunObserver& to, std::string* kind, std::string* path, std::string* text) {
  const size_t first = line.find('\t');
  if (first == std::string::npos) return false;
  const size_t second = line.find('\t', first + 1);
  *kind = line.substr(0, first);
  *path = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  *text = second == std::string::npos ? std::string() : line.substr(second + 1);
  if (*kind == "open") {
    to.Opening(*path, QvUtf8ToUtf16(*text));
  } else if (*kind == "closed") {
    to.Closed(*path);
  } else if (*kind == "openfailed") {
    to.OpenFailed(*path, *text);
  } else if (*kind == "failed") {
    to.Failed(*path, *text);
  } else if (*kind == "cancelled") {
    to.Cancelled(*text);
  } else {
    return false;
  }
  return true;
}

}  // namespace program
}  // namespace host
