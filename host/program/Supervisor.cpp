#include "host/program/Supervisor.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/program/CommandLine.h"
#include "host/program/TestBuild.h"
#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFind.h"
#include "platform/win/WinSystem.h"
#include "platform/win/WinTime.h"

namespace host {
namespace program {
namespace {

// What a restarted worker inherits from the supervisor.
struct WorkerState {
  std::set<std::string> taken;    // files earlier workers read (Linux paths)
  std::set<std::string> crashed;  // files a worker died on
  unsigned long long runStart = 0;  // FILETIME units
  int reportFd = -1;
};

WorkerState g_worker;

// The crash a worker is told of (the unattended variables' side channel from the host to the plug-in):
// the file in Windows form and the signal with its name.
const char kCrashedFileVariable[] = "QUORVANTACRASHEDFILE";
const char kCrashSignalVariable[] = "QUORVANTACRASHSIGNAL";

bool HiddenFromRestartedWorker(const std::string& linuxPath, ULONGLONG lastWrite) {
  return g_worker.taken.count(linuxPath) > 0 || lastWrite > g_worker.runStart;
}

void Report(const std::string& line) {
  const std::string& text = line;
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(g_worker.reportFd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

class WorkerReporter : public RunObserver {
 public:
  void Opening(const std::string& linuxPath, const std::u16string& windowsPath) override {
    if (g_worker.crashed.count(linuxPath) > 0) throw host::Error(pdErrBadFile);
    Report(EncodeRunEvent("open", linuxPath, QvUtf16ToUtf8(windowsPath)));
    if (const TestBuildHooks* test = TestBuild()) test->opening(linuxPath);
  }
  void Closed(const std::string& linuxPath) override { Report(EncodeRunEvent("closed", linuxPath, "")); }
  void OpenFailed(const std::string& linuxPath, const std::string& reason) override {
    Report(EncodeRunEvent("openfailed", linuxPath, reason));
  }
  void Failed(const std::string& linuxPath, const std::string& reason) override {
    Report(EncodeRunEvent("failed", linuxPath, reason));
  }
  void Cancelled(const std::string& why) override { Report(EncodeRunEvent("cancelled", "", why)); }
};

WorkerReporter g_reporter;
bool g_inWorker = false;

unsigned long long Now() {
  FILETIME t{};
  GetSystemTimeAsFileTime(&t);
  return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The files a worker read, in order, and those still open when it ended; every event goes on to the
// supervisor's report.
struct WorkerTrace : RunObserver {
  std::vector<std::string> opened;
  std::vector<std::pair<std::string, std::string>> open;  // Linux and Windows paths
  RunObserver* report = nullptr;

  void Opening(const std::string& linuxPath, const std::u16string& windowsPath) override {
    opened.push_back(linuxPath);
    open.emplace_back(linuxPath, QvUtf16ToUtf8(windowsPath));
    if (report != nullptr) report->Opening(linuxPath, windowsPath);
  }
  void Closed(const std::string& linuxPath) override {
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
      if (it->first == linuxPath) {
        open.erase(std::next(it).base());
        break;
      }
    }
    if (report != nullptr) report->Closed(linuxPath);
  }
  void OpenFailed(const std::string& linuxPath, const std::string& reason) override {
    Closed(linuxPath);
    if (report != nullptr) report->OpenFailed(linuxPath, reason);
  }
  void Failed(const std::string& linuxPath, const std::string& reason) override {
    if (report != nullptr) report->Failed(linuxPath, reason);
  }
  void Cancelled(const std::string& why) override {
    if (report != nullptr) report->Cancelled(why);
  }
};

void ReadReports(int fd, WorkerTrace& trace) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      std::string kind, path, text;
      ApplyRunEvent(line, trace, &kind, &path, &text);
    }
  }
}

}  // namespace

RunObserver* WorkerRunObserver() { return g_inWorker ? &g_reporter : nullptr; }

std::string ProcessingLogPath() {
  char folder[MAX_PATH] = {};
  std::string linuxFolder;
  if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, folder) != S_OK ||
      !QvWindowsToLinuxPathA(folder, linuxFolder))
    return std::string();
  return linuxFolder + "/Zendrik/Quorvanta/QuorvantaLog.txt";
}

int RunSupervised(const std::function<int()>& worker, const SupervisorOptions& options) {
  g_worker.runStart = Now();
  ::unsetenv(kCrashedFileVariable);  // only a crash of this run is news to its first worker
  ::unsetenv(kCrashSignalVariable);
  for (bool restarted = false;; restarted = true) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {  // programs the worker starts must not hold the pipe open
      std::perror("pdfhost: supervisor");
      return worker();  // no supervision rather than no run
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      std::perror("pdfhost: supervisor");
      return worker();
    }
    if (pid == 0) {
      ::close(fds[0]);
      g_worker.reportFd = fds[1];
      g_inWorker = true;
      AddDocumentFileObserver(&g_reporter);
      if (restarted) QvSetFindFilter(&HiddenFromRestartedWorker);
      const int code = worker();
      std::fflush(nullptr);
      ::_exit(code);
    }
    ::close(fds[1]);
    WorkerTrace trace;
    trace.report = options.report;
    ReadReports(fds[0], trace);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (trace.open.empty()) {
      std::fprintf(stderr, "pdfhost: the worker process ended by signal %d outside any file; the run ends\n", signal);
      return kExitWorkerCrashed;
    }
    const auto& [linuxPath, windowsPath] = trace.open.back();
    std::fprintf(stderr, "pdfhost: the worker process ended by signal %d while reading %s; starting a new one\n",
                 signal, linuxPath.c_str());
    const char* name = strsignal(signal);
    const std::string cause = std::to_string(signal) + " (" + (name ? name : "?") + ")";
    if (options.report != nullptr) {
      options.report->Failed(linuxPath, "The host process ended by signal " + cause +
                                            " while processing the file; the file is left as it was.");
      options.report->Closed(linuxPath);
    }
    // The plug-in keeps its log: the next worker's writes the crash into it as its run starts. A crash on
    // a file always starts that worker, even with no file left; were it not to start, the log would lack
    // the lines, and standard error and the summary would still have them.
    ::setenv(kCrashedFileVariable, windowsPath.c_str(), 1);
    ::setenv(kCrashSignalVariable, cause.c_str(), 1);
    g_worker.crashed.insert(linuxPath);
    g_worker.taken.insert(trace.opened.begin(), trace.opened.end());
  }
}

}  // namespace program
}  // namespace host
