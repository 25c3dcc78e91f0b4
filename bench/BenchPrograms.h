// Other programs run by a bench program: an argument vector, no shell, standard output to a file.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

// This process's environment with `extra` entries ("NAME=value"); a later entry wins over an earlier one
// of the same name.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<std::string> merged;
  for (auto it = env.rbegin(); it != env.rend(); ++it) {
    const std::string name = it->substr(0, it->find('=') + 1);
    if (std::none_of(merged.begin(), merged.end(), [&](const std::string& m) { return m.rfind(name, 0) == 0; }))
      merged.push_back(*it);
  }
  return merged;
}

// Starts args[0] (searched on PATH) with its standard output written to `output` (nothing kept when
// empty), its standard error dropped and `extraEnv` added to the environment; the process id, or -1 when
// it did not start.
inline pid_t StartProgram(const std::vector<std::string>& args, const std::string& output = std::string(),
                          const std::vector<std::string>& extraEnv = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env = EnvironmentWith(extraEnv);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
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

inline int RunProgram(const std::vector<std::string>& args, const std::string& output = std::string(),
                      const std::vector<std::string>& extraEnv = {}) {
  return WaitProgram(StartProgram(args, output, extraEnv));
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
