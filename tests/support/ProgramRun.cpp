#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "TempTree.h"

extern char** environ;

namespace qvtest {

namespace {

// Starts the program with its output in files; waits for it, or, with a limit, kills its process group
// once the limit has passed.
ProgramRun Run(const std::vector<std::string>& args, const std::vector<std::string>& environment, bool apart,
               std::chrono::seconds limit) {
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
  const std::string errPath = temp.Linux("err.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (apart) {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  const bool limited = limit.count() > 0;
  if (limited) {  // a group of its own, so that the processes it starts can be ended with it
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) {
    int status = 0;
    if (limited) {
      while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > limit) {
          ::kill(-pid, SIGKILL);
          ::waitpid(pid, &status, 0);
          run.timedOut = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ::kill(-pid, SIGKILL);  // nothing it started outlives it
    } else {
      ::waitpid(pid, &status, 0);
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (apart) {
    run.standardOutput = temp.Read("out.txt");
    run.standardError = temp.Exists("err.txt") ? temp.Read("err.txt") : std::string();
    run.output = run.standardOutput + run.standardError;
  } else {
    run.output = temp.Read("out.txt");
  }
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  return Run(args, environment, false, std::chrono::seconds(0));
}

ProgramRun RunProgramWithin(std::chrono::seconds limit, const std::vector<std::string>& args,
                            const std::vector<std::string>& environment) {
  return Run(args, environment, true, limit);
}

bool QpdfCheck(const std::string& path, const std::string& password) {
  std::vector<std::string> args{"qpdf", "--check"};
  if (!password.empty()) args.push_back("--password=" + password);
  args.push_back(path);
  const ProgramRun r = RunProgram(args);
  return r.exitCode == 0 && r.output.find("No syntax or stream encoding errors") != std::string::npos;
}

}  // namespace qvtest
