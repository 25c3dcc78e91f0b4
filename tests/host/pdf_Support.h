// Helpers of the document engine's tests: fixtures copied into a temporary tree, host path names,
// the independent qpdf program as a checker, and catching host exceptions by code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempTree.h"
#include "host/core/Atoms.h"
#include "host/core/HostImpl.h"
#include "host/core/HostPath.h"

namespace pdftest {

// Runs a program with an argument vector (no shell); the exit code and what it printed.
struct RunResult {
  int code = -1;
  std::string output;
};

inline RunResult Run(const std::vector<std::string>& args) {
  RunResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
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

// `qpdf --check` with an optional password: true when qpdf finds no errors.
inline bool QpdfCheck(const std::string& path, const std::string& password = std::string()) {
  std::vector<std::string> args{"qpdf", "--check"};
  if (!password.empty()) args.push_back("--password=" + password);
  args.push_back(path);
  RunResult r = pdftest::Run(args);
  return r.code == 0 && r.output.find("No syntax or stream encoding errors") != std::string::npos;
}

inline std::string ShowEncryption(const std::string& path, const std::string& password) {
  return pdftest::Run({"qpdf", "--show-encryption", "--password=" + password, path}).output;
}

// `qpdf --requires-password`: exit code 0 when a password is needed.
inline bool RequiresPassword(const std::string& path) { return pdftest::Run({"qpdf", "--requires-password", path}).code == 0; }

// A fixture copied into the tree under its own name; returns the Linux path.
inline std::string CopyFixture(const qvtest::TempTree& tree, const std::string& name) {
  FILE* in = std::fopen(qvtest::DataPath("pdf/" + name).c_str(), "rb");
  std::string bytes;
  if (in) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    std::fclose(in);
  }
  tree.Write(name, bytes);
  return tree.Linux(name);
}

// A host path name for a path below the tree; released by the holder.
struct Path {
  explicit Path(const std::u16string& windows) : name(host::NewPath(windows)) {}
  ~Path() { host::ReleasePath(name); }
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  ASPathName name;
};

// The code of the host exception `body` raises; 0 when it raises none.
inline ASErrorCode HostErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (HostException& e) {
    return e.code;
  }
  return 0;
}

// Opens a file below the tree; the document is closed by the holder.
struct Doc {
  Doc() = default;
  Doc(const qvtest::TempTree& tree, const std::string& name, PDAuthProc auth = nullptr) {
    Path p(tree.WindowsW(name));
    doc = hostimpl::PDDocOpen(p.name, nullptr, auth, 1);
  }
  ~Doc() {
    if (doc) hostimpl::PDDocClose(doc);
  }
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;
  PDDoc doc = nullptr;
};

inline ASAtom A(const char* text) { return host::Atom(text); }

}  // namespace pdftest
