// Other programs run by a bench program: an argument vector, no shell, standard output to a file.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// Starts args[0] (searched on PATH) with its standard output written to `output` (nothing kept when
// empty) and its standard error dropped; the process id, or -1 when it did not start.
inline pid_t StartProgram(const std::vector<std::string>& args, const std::string& output = std::string()) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code of a started program; -1 when it did not start or was killed.
inline int WaitProgram(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunProgram(const std::vector<std::string>& args, const std::string& output = std::string()) {
  return WaitProgram(StartProgram(args, output));
}

// Runs every command, `parallel` at a time; the exit codes in order.
inline std::vector<int> RunPrograms(const std::vector<std::pair<std::vector<std::string>, std::string>>& commands,
                                    size_t parallel) {
  std::vector<int> codes(commands.size(), -1);
  std::vector<std::pair<pid_t, size_t>> running;
  for (size_t next = 0; next < commands.size() || !running.empty();) {
    while (next < commands.size() && running.size() < parallel) {
      running.emplace_back(StartProgram(commands[next].first, commands[next].second), next);
      ++next;
    }
    codes[running.front().second] = WaitProgram(running.front().first);
    running.erase(running.begin());
  }
  return codes;
}
