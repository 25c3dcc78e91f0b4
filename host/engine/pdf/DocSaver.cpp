#include "host/engine/pdf/DocSaver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <qpdf/QPDFWriter.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {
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
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) throw Error(pdErrCannotSave);
  mode_t mode = 0666;
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode &= ~mask;
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) throw Error(pdErrCannotSave);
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
  if (fd < 0) throw Error(pdErrCannotSave);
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
    if (::rename(m_path.c_str(), target.c_str()) != 0) throw Error(pdErrCannotSave);
    m_path.clear();
  }

 private:
  std::string m_path;
};

}  // namespace

void SaveDocument(Document& doc, const std::string& target, const SaveOptions& options) {
  mode_t mode = CheckTarget(target);
  TempFile temp(target, mode);
  std::string version = FailAs(pdErrCannotSave, [&] {
    QPDFWriter w(doc.Qpdf(), temp.Path().c_str());
    if (options.linearize) w.setLinearization(true);
    if (!options.collectGarbage && !options.linearize) w.setPreserveUnreferencedObjects(true);
    if (options.major > 0) {
      std::string version = std::to_string(options.major) + "." + std::to_string(options.minor < 0 ? 0 : options.minor);
      w.setMinimumPDFVersion(version);
    }
    ApplySecurity(doc, w);
    w.write();
    return options.copy ? std::string() : w.getFinalVersion();
  });
  temp.Replace(target);
  if (!options.copy) {
    doc.path = target;
    doc.savedVersion = version;
  }
}

void CopyFileBytes(const Document& doc, const std::string& target) {
  if (doc.path.empty()) throw Error(pdErrCannotSave);
  if (target == doc.path) return;
  mode_t mode = CheckTarget(target);
  TempFile temp(target, mode);
  FILE* in = std::fopen(doc.path.c_str(), "rb");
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
  if (!ok) throw Error(pdErrCannotSave);
  temp.Replace(target);
}

}  // namespace pdf
}  // namespace host
