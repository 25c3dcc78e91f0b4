// Tests of the document wrapper: the plug-in's real handshake against the host linked into the test, once
// per program, and helpers for real files in a temporary tree checked with the independent qpdf program.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PluginSession.h"
#include "TempTree.h"

class DocumentHost : public qvtest::PluginSession {
 protected:
  // A fixture of tests/data/document copied into the tree under `name` (its own name by default).
  std::string Copy(const std::string& fixture, const std::string& name = std::string()) {
    const std::string target = name.empty() ? fixture : name;
    m_tree.Write(target, ReadFile(qvtest::DataPath("document/" + fixture)));
    return target;
  }
  CStringW W(const std::string& relative) const { return CStringW(m_tree.WindowsW(relative).c_str()); }
  CString N(const std::string& relative) const { return CString(m_tree.Windows(relative).c_str()); }
  std::string L(const std::string& relative) const { return m_tree.Linux(relative); }

  static std::string ReadFile(const std::string& linuxPath) {
    std::string bytes;
    FILE* in = std::fopen(linuxPath.c_str(), "rb");
    if (!in) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    std::fclose(in);
    return bytes;
  }

  qvtest::TempTree m_tree;
};

namespace doctest {

struct RunResult {
  int code = -1;
  std::string output;
};

// A program with an argument vector (no shell): its exit code and everything it printed.
inline RunResult Run(const std::vector<std::string>& args) {
  RunResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// qpdf finds no errors in the file (opened with the password when one is given).
inline bool QpdfCheck(const std::string& path, const std::string& password = std::string()) {
  std::vector<std::string> args{"qpdf", "--check"};
  if (!password.empty()) args.push_back("--password=" + password);
  args.push_back(path);
  const RunResult r = Run(args);
  return r.code == 0 && r.output.find("No syntax or stream encoding errors") != std::string::npos;
}

}  // namespace doctest
