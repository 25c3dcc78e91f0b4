#include "PluginHost.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempTree.h"

extern char** environ;

bool PdfHostBuilt() {
  std::string bin = std::string(QV_BINARY_DIR) + "/bin/";
  return access((bin + "pdfhost").c_str(), X_OK) == 0 && access((bin + "Quorvanta.api").c_str(), R_OK) == 0;
}

HostRun RunPdfHost(const std::vector<std::string>& args) { return RunPdfHostWith(args, {}); }

HostRun RunPdfHostWith(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  HostRun run;
  std::vector<std::string> envCopies;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& mine : environment)
      if (mine.substr(0, mine.find('=')) == name) replaced = true;
    if (!replaced) envCopies.push_back(entry);
  }
  for (const std::string& mine : environment) envCopies.push_back(mine);
  std::vector<char*> envp;
  for (std::string& e : envCopies) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = std::string(QV_BINARY_DIR) + "/bin/pdfhost";
  qvtest::TempTree temp;
  std::string outPath = temp.Linux("out.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.output = temp.Read("out.txt");
  return run;
}
