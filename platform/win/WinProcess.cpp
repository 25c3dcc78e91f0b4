#include "platform/win/WinProcess.h"

#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "platform/win/WinHandle.h"
#include "platform/win/WinTime.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

class ProcessObject : public QvKernelObject {
 public:
  pid_t pid = 0;
  bool child = true;  // our own child, to be reaped
  std::mutex mutex;
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;

  ~ProcessObject() override {
    if (!child || Poll()) return;
    const pid_t p = pid;
    std::thread([p] {
      int status;
      while (::waitpid(p, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }

  // True when the process has ended (and then exitCode holds its code).
  bool Poll() {
    std::lock_guard<std::mutex> g(mutex);
    if (done) return true;
    if (!child) {
      if (::kill(pid, 0) != 0 && errno == ESRCH) {
        done = true;
        exitCode = 0;
      }
      return done;
    }
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      done = true;
      exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                   : WIFSIGNALED(status) ? 128u + static_cast<DWORD>(WTERMSIG(status)) : 1u;
    } else if (r < 0 && errno == ECHILD) {
      done = true;
      exitCode = 0;
    }
    return done;
  }
};

}  // namespace

HANDLE QvSpawnProcess(const std::vector<std::string>& argv, const std::string& workingFolder) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  struct stat st;
  if (::stat(argv[0].c_str(), &st) != 0) {
    QvFailErrno();
    return nullptr;
  }
  if (!S_ISREG(st.st_mode) || ::access(argv[0].c_str(), X_OK) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    QvFailErrno(rc);
    return nullptr;
  }
  auto p = std::make_shared<ProcessObject>();
  p->pid = pid;
  return QvRegisterHandle(p);
}

std::vector<std::string> QvSplitCommandLine(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) {
      if (s[i] == '\\') {
        size_t n = 0;
        while (i < s.size() && s[i] == '\\') ++n, ++i;
        if (i < s.size() && s[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (s[i] == '"') {
        if (quoted && i + 1 < s.size() && s[i + 1] == '"') {  // "" inside quotes is a quote
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    out.push_back(arg);
  }
  return out;
}

std::string QvFindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t i = 0;
  while (i <= dirs.size()) {
    size_t j = dirs.find(':', i);
    if (j == std::string::npos) j = dirs.size();
    const std::string dir = j > i ? dirs.substr(i, j - i) : ".";
    const std::string candidate = dir + "/" + name;
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    i = j + 1;
  }
  return std::string();
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto p = QvHandleAs<ProcessObject>(handle);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  const ULONGLONG start = GetTickCount64();
  while (!p->Poll()) {
    const ULONGLONG waited = GetTickCount64() - start;
    if (milliseconds != INFINITE && waited >= milliseconds) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto p = QvHandleAs<ProcessObject>(process);
  if (!p) return QvFail(ERROR_INVALID_HANDLE);
  if (!exitCode) return QvFail(ERROR_INVALID_PARAMETER);
  *exitCode = p->Poll() ? p->exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  auto p = QvHandleAs<ProcessObject>(process);
  if (!p) return QvFail(ERROR_INVALID_HANDLE);
  if (p->Poll()) return QvFail(ERROR_ACCESS_DENIED);
  if (::kill(p->pid, SIGKILL) != 0) return QvFailErrno();
  if (p->child) {
    int status;
    ::waitpid(p->pid, &status, 0);
    std::lock_guard<std::mutex> g(p->mutex);
    p->done = true;
    p->exitCode = exitCode;
  }
  return TRUE;
}

DWORD GetProcessId(HANDLE process) {
  auto p = QvHandleAs<ProcessObject>(process);
  if (!p) return QvFail(ERROR_INVALID_HANDLE);
  return static_cast<DWORD>(p->pid);
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  if (processId == 0 || (::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<ProcessObject>();
  p->pid = static_cast<pid_t>(processId);
  p->child = false;
  return QvRegisterHandle(p);
}

UINT WinExec(LPCSTR commandLine, UINT) {
  if (!commandLine) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> argv = QvSplitCommandLine(commandLine);
  if (argv.empty()) return ERROR_FILE_NOT_FOUND;
  std::string program = argv[0];
  if (program.find('\\') != std::string::npos || program.find(':') != std::string::npos) {
    if (!QvResolveWindowsPathA(argv[0], program)) return ERROR_PATH_NOT_FOUND;
  }
  program = QvFindProgram(program);
  if (program.empty()) return ERROR_FILE_NOT_FOUND;
  argv[0] = program;
  HANDLE h = QvSpawnProcess(argv, std::string());
  if (!h) return GetLastError() ? GetLastError() : ERROR_FILE_NOT_FOUND;
  QvReleaseHandle(h);
  return 33;
}
