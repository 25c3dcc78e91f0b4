// Helpers of the document engine's tests: fixtures copied into a temporary tree, host path names,
// the independent qpdf program as a checker, and catching host exceptions by code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "TempTree.h"
#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/HostPath.h"

namespace pdftest {

using qvtest::QpdfCheck;

inline std::string ShowEncryption(const std::string& path, const std::string& password) {
  return qvtest::RunProgram({"qpdf", "--show-encryption", "--password=" + password, path}).output;
}

// `qpdf --requires-password`: exit code 0 when a password is needed.
inline bool RequiresPassword(const std::string& path) { return qvtest::RunProgram({"qpdf", "--requires-password", path}).exitCode == 0; }

// A fixture copied into the tree under its own name; returns the Linux path.
inline std::string CopyFixture(const qvtest::TempTree& tree, const std::string& name) {
  tree.Write(name, qvtest::ReadBytes(qvtest::DataPath("pdf/" + name)));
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
