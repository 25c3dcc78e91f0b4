#include "host/engine/pdf/DocSaver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Security.h"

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

// The document as it is now, read afresh from an unencrypted copy in memory: a QPDF instance that has
// not been laid out for linearization yet.
std::shared_ptr<QPDF> FreshReading(Document& doc) {
  QPDFWriter copy(doc.Qpdf());
  copy.setOutputMemory();
  copy.setPreserveEncryption(false);
  copy.setStreamDataMode(qpdf_s_preserve);
  copy.write();
  auto fresh = std::make_shared<QPDF>();
  fresh->setSuppressWarnings(true);
  fresh->processInputSource(std::make_shared<BufferInputSource>("linearization copy", copy.getBuffer(), true));
  return fresh;
}

// Writes the document to `path`; false when QPDF fails on it. Decided errors (a password the method
// cannot take) pass.
bool Write(Document& doc, const std::string& path, const SaveOptions& options, bool linearize, std::string& version) {
  try {
    std::shared_ptr<QPDF> fresh;
    if (linearize && doc.laidOutForLinearization) fresh = FreshReading(doc);
    if (linearize && !fresh) doc.laidOutForLinearization = true;
    QPDFWriter w(fresh ? *fresh : doc.Qpdf(), path.c_str());
    if (linearize) w.setLinearization(true);
    if (options.objectStreams) w.setObjectStreamMode(qpdf_o_generate);
    if (!options.collectGarbage && !options.linearize) w.setPreserveUnreferencedObjects(true);
    if (options.major > 0) {
      w.setMinimumPDFVersion(std::to_string(options.major) + "." + std::to_string(options.minor < 0 ? 0 : options.minor));
    }
    if (fresh && doc.security.change == SecurityState::Change::Keep) {
      w.copyEncryptionParameters(doc.Qpdf());  // the fresh copy has no encryption of its own to keep
    } else {
      ApplySecurity(doc, w);
    }
    w.write();
    version = w.getFinalVersion();
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool ReadsBackAs(const Document& doc, const std::string& path, size_t pages) {
  try {
    std::shared_ptr<QPDF> written = ReadFileWithPassword(path, ReadBackPassword(doc), false);
    if (!written || !WrittenAsAsked(doc, *written)) return false;
    const std::vector<QPDFObjectHandle>& all = written->getAllPages();
    if (all.size() != pages) return false;
    if (!all.empty()) {
      // Raw data: decrypted but not decoded, so that a filter the file already had wrong does not count.
      for (QPDFObjectHandle& stream : QPDFPageObjectHelper(all.front()).getPageContents()) stream.getRawStreamData();
    }
    return doc.repaired || !written->anyWarnings();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

SaveResult SaveDocument(Document& doc, const std::string& target, const SaveOptions& options) {
  mode_t mode = CheckTarget(target);
  const size_t pages = Pages(doc).size();
  TempFile temp(target, mode);
  SaveResult result;
  result.linearized = options.linearize;
  std::string version;
  bool written = Write(doc, temp.Path(), options, result.linearized, version) && ReadsBackAs(doc, temp.Path(), pages);
  if (!written && result.linearized) {
    // QPDF cannot linearize some sound files (no pages, one object number in two generations) and
    // has written linearized files that do not read back: the plain form is as good a document.
    result.linearized = false;
    written = Write(doc, temp.Path(), options, false, version) && ReadsBackAs(doc, temp.Path(), pages);
  }
  if (!written) throw Error(pdErrCannotSave);
  temp.Replace(target);
  if (!options.copy) {
    doc.path = target;
    doc.savedVersion = version;
    doc.linearized = result.linearized;
  }
  return result;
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
