#include "host/engine/pdf/DocSaver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <qpdf/QPDFWriter.hh>

#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/Security.h"
#include "host/engine/core/Error.h"

namespace {

std::string ParentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The checks a real file system makes for us elsewhere: read-only is the missing owner write bit, and
// it holds for root too.
mode_t CheckTarget(const std::string& target) {
  struct stat st {};
  std::string parent = ParentOf(target);
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) throw host::Error(pdErrCannotSave);
  mode_t mode = 0666;
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode &= ~mask;
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) throw host::Error(pdErrCannotSave);
    mode = st.st_mode & 07777;
  }
  return mode;
}

// A new empty file beside the target; its name starts with a dot so that listings skip it.
std::string MakeTemp(const std::string& target, mode_t mode) {
  std::string name = target.substr(target.find_last_of('/') + 1);
  std::string pattern = ParentOf(target) + "/." + name + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) throw host::Error(pdErrCannotSave);
  ::fchmod(fd, mode);
  ::close(fd);
  return std::string(buf.data());
}

// The temporary file of a save: removed unless it replaced the target.
class TempFile {
 public:
  TempFile(const std::string& target, mode_t mode) : m_path(MakeTemp(target, mode)) {}
  ~TempFile() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return m_path; }
  void Replace(const std::string& target) {
    if (::rename(m_path.c_str(), target.c_str()) != 0) throw host::Error(pdErrCannotSave);
    m_path.clear();
  }

 private:
  std::string m_path;
};

}  // namespace

namespace host {

void SaveDocument(PDDoc doc, const std::u16string& windowsTarget, const SaveOptions& options) {
  CheckDoc(doc);
  std::string target = LinuxPathOf(windowsTarget, pdErrCannotSave);
  mode_t mode = CheckTarget(target);
  TempFile temp(target, mode);
  std::string version = host::FailAs(pdErrCannotSave, [&] {
    QPDF& q = *doc->cos->qpdf;
    QPDFWriter w(q, temp.Path().c_str());
    bool linearize = (options.flags & PDSaveLinearized) != 0;
    if (linearize) w.setLinearization(true);
    if (!(options.flags & PDSaveCollectGarbage) && !linearize) w.setPreserveUnreferencedObjects(true);
    if (options.major > 0) {
      std::string version = std::to_string(options.major) + "." + std::to_string(options.minor < 0 ? 0 : options.minor);
      w.setMinimumPDFVersion(version);
    }
    ApplySecurity(doc, w);
    w.write();
    return options.flags & PDSaveCopy ? std::string() : w.getFinalVersion();
  });
  temp.Replace(target);
  if (!(options.flags & PDSaveCopy)) {
    if (target != doc->linuxPath) RebindDocument(doc, windowsTarget, target);
    doc->fileCurrent = false;  // the bound path names new bytes now
    doc->savedVersion = version;
    doc->flags &= ~(PDDocNeedsSave | PDDocRequiresFullSave | PDDocIsModified);
  }
}

void CopyFileBytes(PDDoc doc, const std::u16string& windowsTarget) {
  CheckDoc(doc);
  if (doc->linuxPath.empty()) throw host::Error(pdErrCannotSave);
  std::string target = LinuxPathOf(windowsTarget, pdErrCannotSave);
  if (target == doc->linuxPath) return;
  mode_t mode = CheckTarget(target);
  TempFile temp(target, mode);
  FILE* in = std::fopen(doc->linuxPath.c_str(), "rb");
  FILE* out = in ? std::fopen(temp.Path().c_str(), "wb") : nullptr;
  bool ok = in && out;
  char buffer[65536];
  while (ok) {
    size_t n = std::fread(buffer, 1, sizeof buffer, in);
    if (n == 0) {
      ok = !std::ferror(in);
      break;
    }
    ok = std::fwrite(buffer, 1, n, out) == n;
  }
  if (in) std::fclose(in);
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) throw host::Error(pdErrCannotSave);
  temp.Replace(target);
}

}  // namespace host
