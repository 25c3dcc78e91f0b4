#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "ProgramStreams.h"
#include "TempTree.h"

extern char** environ;

namespace qvtest {

namespace {

// With `errorOut`, standard error goes there; else into `run.output` with standard output. With a limit
// the program gets a process group of its own, ended with everything in it once the limit has passed.
ProgramRun Run(const std::vector<std::string>& args, const std::vector<std::string>& environment, std::string* errorOut,
               std::chrono::seconds limit = std::chrono::seconds(0), bool* timedOut = nullptr) {
  ProgramRun run;
  if (args.empty()) return run;
  std::vector<std::string> envCopies;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& mine : environment)
      if (mine.substr(0, mine.find('=')) == name) replaced = true;
    if (!replaced) envCopies.push_back(entry);
  }
  for (const std::string& mine : environment) envCopies.push_back(mine);
  std::vector<char*> envp;
  for (std::string& e : envCopies) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Output goes to a file, not a pipe, so that a chatty program never blocks on a full pipe.
  TempTree temp;
  const std::string outPath = temp.Linux("out.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string errPath = temp.Linux("err.txt");
  if (errorOut != nullptr) {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  const bool limited = limit.count() > 0;
  if (limited) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) {
    int status = 0;
    if (limited) {
      while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > limit) {
          kill(-pid, SIGKILL);
          waitpid(pid, &status, 0);
          if (timedOut != nullptr) *timedOut = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      kill(-pid, SIGKILL);  // nothing it started outlives it
    } else {
      waitpid(pid, &status, 0);
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  run.output = temp.Read("out.txt");
  if (errorOut != nullptr) *errorOut = temp.Read("err.txt");
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  return Run(args, environment, nullptr);
}

ProgramStreams RunProgramApart(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  ProgramStreams streams;
  const ProgramRun run = Run(args, environment, &streams.standardError);
  streams.exitCode = run.exitCode;
  streams.standardOutput = run.output;
  streams.output = streams.standardOutput + streams.standardError;
  return streams;
}

ProgramStreams RunProgramWithin(std::chrono::seconds limit, const std::vector<std::string>& args,
                                const std::vector<std::string>& environment) {
  ProgramStreams streams;
  const ProgramRun run = Run(args, environment, &streams.standardError, limit, &streams.timedOut);
  streams.exitCode = run.exitCode;
  streams.standardOutput = run.output;
  streams.output = streams.standardOutput + streams.standardError;
  return streams;
}

bool QpdfCheck(const std::string& path, const std::string& password) {
  std::vector<std::string> args{"qpdf", "--check"};
  if (!password.empty()) args.push_back("--password=" + password);
  args.push_back(path);
  const ProgramRun r = RunProgram(args);
  return r.exitCode == 0 && r.output.find("No syntax or stream encoding errors") != std::string::npos;
}

}  // namespace qvtest
