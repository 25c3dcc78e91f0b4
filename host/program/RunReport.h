// What became of the files of a run, as the host saw it: a document opened from a path makes the file
// part of the run; a failed open, a failed or raising save, or a batch command on it that ended in error
// (or that the host does not have) fails it with the host's error text; a file still open when the run is
// cancelled, or first opened after the cancel, is skipped; a file the plug-in's results note names
// (below) failed with the reason the note gives; every other file of the run is done. A cancel is a
// question answered Cancel, or one the answers file had no answer for. The report prints a progress line per file as it is reached, and at
// the end one summary line and a line per failed file.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/api/pdf/DocHandles.h"

namespace host {
namespace program {

// The events of a run. The run report takes them directly; a supervised worker passes them on to its
// supervisor, whose report takes them there.
class RunObserver : public DocumentFileObserver {
 public:
  // The run was cancelled; `why` names the question.
  virtual void Cancelled(const std::string& why) = 0;
};

class RunReport : public RunObserver {
 public:
  enum class State { Done, Failed, Skipped };
  struct File {
    std::string path;  // Linux path
    std::string windowsPath;  // as the plug-in named it opening the file (UTF-8)
    State state = State::Done;
    std::string reason;  // the first failure's
  };

  // Progress lines go to `progress` (null: none); on a terminal one line is rewritten in place.
  explicit RunReport(FILE* progress = nullptr, bool terminal = false);

  void Opening(const std::string& linuxPath, const std::u16string& windowsPath) override;
  void Closed(const std::string& linuxPath) override;
  void OpenFailed(const std::string& linuxPath, const std::string& reason) override;
  void Failed(const std::string& linuxPath, const std::string& reason) override;
  void Cancelled(const std::string& why) override;

  // A note that ends a run (a dialog whose one button closes it) lists in its table what could not be
  // done: each row that names a file of the run (a cell holding its path, as opened or as a Linux path)
  // fails that file, the row's first cell giving the reason. Files the plug-in refused without a host error
  // (an owner-restricted or repaired file on the protect road) are known only from there.
  void ResultsListed(const std::vector<std::string>& rows);
  // Failures that name no file, found by the caller (the unattended run's sequence file could not be read).
  void RunError(const std::string& reason);

  const std::vector<File>& Files() const { return m_files; }
  // Failures that name no file (a command missing while no file was in progress, ...).
  const std::vector<std::string>& RunErrors() const { return m_runErrors; }
  bool WasCancelled() const { return !m_cancel.empty(); }
  size_t Count(State state) const;

  // "pdfhost: 3 files done, 1 failed, 0 skipped in 1.2 s; processing log: PATH" (log empty: "none").
  std::string SummaryLine(const std::string& logPath) const;
  // The standard-error lines of the end: the cancel, each failed file with its reason, each run error.
  std::vector<std::string> ErrorLines() const;
  // Prints the end: a progress line on a terminal is cleared first.
  void PrintEnd(FILE* out, FILE* err, const std::string& logPath);
  // The program's exit status: a status of its own (not 0) stands; then 11 when cancelled, 10 when a
  // file failed or was skipped or the run had an error, else 0.
  int ExitStatus(int programStatus) const;

 private:
  File& Find(const std::string& linuxPath);

  FILE* m_progress;
  bool m_terminal;
  bool m_lineShown = false;
  std::chrono::steady_clock::time_point m_start;
  std::vector<File> m_files;
  std::vector<std::string> m_open;  // files with a document open now, in the order opened
  std::vector<std::string> m_runErrors;
  std::string m_cancel;
};

// The failures of an unattended run that name no file, from the lines the plug-in wrote into its
// processing log during the run: its sequence file missing or unreadable, an exception outside any file.
// The plug-in says these only there.
std::vector<std::string> RunErrorsInLog(const std::string& logText);

// The events as lines of text and back (a supervised worker writes them into its pipe); false for a line
// that is no event.
std::string EncodeRunEvent(const std::string& kind, const std::string& path, const std::string& text);
bool ApplyRunEvent(const std::string& line, RunObserver& to, std::string* kind, std::string* path, std::string* text);

}  // namespace program
}  // namespace host
