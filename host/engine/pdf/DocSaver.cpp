#include "host/engine/pdf/DocSaver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/ObjectViews.h"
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

[[noreturn]] void CannotSave(std::string reason) { throw Error(pdErrCannotSave, std::move(reason)); }
// `what` failed with the errno of the call just made.
[[noreturn]] void CannotSaveErrno(const char* what) {
  const int error = errno;
  CannotSave(std::string(what) + " (" + ErrnoText(error) + ")");
}

// The checks a real file system makes for us elsewhere: read-only is the missing owner write bit, and
// it holds for root too.
mode_t CheckTarget(const std::string& target) {
  struct stat st {};
  std::string parent = ParentOf(target);
  if (::stat(parent.c_str(), &st) != 0) CannotSaveErrno("the target folder cannot be reached");
  if (!S_ISDIR(st.st_mode)) CannotSave("the target folder is not a folder");
  if (!(st.st_mode & S_IWUSR)) CannotSave("the target folder is read-only");
  mode_t mode = 0666;
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode &= ~mask;
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) CannotSave("the target is not a regular file");
    if (!(st.st_mode & S_IWUSR)) CannotSave("the target file is read-only");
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
  if (fd < 0) CannotSaveErrno("no file can be made in the target folder");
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
    if (::rename(m_path.c_str(), target.c_str()) != 0) CannotSaveErrno("the written file cannot replace the target");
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

// Writes the document to `path`; empty when written, else why QPDF failed. Decided errors (a password
// the method cannot take) pass.
std::string Write(Document& doc, const std::string& path, const SaveOptions& options, bool linearize, std::string& version) {
  EndObjectViews(doc);  // QPDF's writer lays out and changes objects of its own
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
    return std::string();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    return "writing failed: " + ReasonOf(e);
  }
}

// The bytes of one page's content streams one after the other, decoded where QPDF knows the filters
// (raw where it does not, the same in the source and in the written file); throws Error with the
// reason when a stream does not decode.
std::string PageContentBytes(QPDF& qpdf, QPDFObjectHandle page) {
  std::string bytes;
  Pl_String sink("page content", nullptr, bytes);
  for (QPDFObjectHandle& stream : QPDFPageObjectHelper(page).getPageContents()) {
    bool filtered = false;
    const bool decoded = FailAs(pdErrCannotSave, [&] {
      return stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_specialized, false, false);
    });
    if (decoded) continue;
    // QPDF tells why only as a warning: take its text and put the warnings back as they were.
    std::vector<QPDFExc> warnings = qpdf.getWarnings();
    std::string reason = warnings.empty() ? std::string("its data does not decode") : warnings.back().getMessageDetail();
    for (const QPDFExc& warning : warnings) qpdf.warn(warning);
    throw Error(pdErrCannotSave, reason);
  }
  return bytes;
}

// The page numbers (from 0) whose decoded content a read-back compares: the first and the last.
std::vector<size_t> SampledPages(size_t pages) {
  std::vector<size_t> sampled;
  if (pages > 0) sampled.push_back(0);
  if (pages > 1) sampled.push_back(pages - 1);
  return sampled;
}

std::string PageName(size_t index) { return "page " + std::to_string(index + 1); }

// Why the written file at `path` does not read back as `doc` with `pages` pages whose sampled content is
// `expected`; empty when it does.
std::string ReadBackFailure(const Document& doc, const std::string& path, size_t pages, const ContentSample& expected) {
  const std::string password = ReadBackPassword(doc);
  std::shared_ptr<QPDF> written = ReadFileWithPassword(path, password, false);
  if (!written) {
    try {
      ReadFile(path, password, false);  // only to learn why
    } catch (const Error& e) {
      return "the written file does not open" + (e.Reason().empty() ? std::string() : ": " + e.Reason());
    }
    return "the written file does not open with the password the save set";
  }
  try {
    if (!WrittenAsAsked(doc, *written)) return "the written file does not carry the security asked for";
    const std::vector<QPDFObjectHandle>& all = written->getAllPages();
    if (all.size() != pages) {
      return "the written file has " + std::to_string(all.size()) + " pages instead of " + std::to_string(pages);
    }
    for (const auto& sample : expected.pages) {
      std::string bytes;
      try {
        bytes = PageContentBytes(*written, all.at(sample.first));
      } catch (const Error& e) {
        return "the content of " + PageName(sample.first) + " does not decode in the written file: " + e.Reason();
      }
      if (bytes != sample.second) return "the content of " + PageName(sample.first) + " differs in the written file";
    }
    if (!doc.repaired && written->anyWarnings()) {
      return "the written file is damaged: " + written->getWarnings().front().getMessageDetail();
    }
    return std::string();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    return "the written file does not read back: " + ReasonOf(e);
  }
}

}  // namespace

ContentSample SampleContent(Document& doc) {
  const std::vector<QPDFObjectHandle>& all = Pages(doc);
  ContentSample sample;
  for (size_t index : SampledPages(all.size())) {
    try {
      sample.pages.emplace_back(index, PageContentBytes(doc.Qpdf(), all[index]));
    } catch (const Error& e) {
      CannotSave("the content of " + PageName(index) + " cannot be decoded: " + e.Reason());
    }
  }
  return sample;
}

bool ReadsBackAs(Document& doc, const std::string& path, size_t pages) {
  try {
    return ReadBackFailure(doc, path, pages, SampleContent(doc)).empty();
  } catch (const Error&) {
    return false;  // the document's own content does not decode: nothing reads back as it
  }
}

SaveResult SaveDocument(Document& doc, const std::string& target, const SaveOptions& options) {
  mode_t mode = CheckTarget(target);
  const size_t pages = Pages(doc).size();
  // Content that does not decode here would be written as it is and read by no one: refused before
  // anything is written.
  const ContentSample expected = SampleContent(doc);
  TempFile temp(target, mode);
  SaveResult result;
  result.linearized = options.linearize;
  std::string version;
  auto writeAndReadBack = [&](bool linearize) {
    std::string failure = Write(doc, temp.Path(), options, linearize, version);
    return failure.empty() ? ReadBackFailure(doc, temp.Path(), pages, expected) : failure;
  };
  std::string failure = writeAndReadBack(result.linearized);
  if (!failure.empty() && result.linearized) {
    // QPDF cannot linearize some sound files (no pages, one object number in two generations) and
    // has written linearized files that do not read back: the plain form is as good a document.
    result.linearized = false;
    failure = writeAndReadBack(false);
  }
  if (!failure.empty()) CannotSave(failure);
  temp.Replace(target);
  if (!options.copy) {
    doc.path = target;
    doc.savedVersion = version;
    doc.linearized = result.linearized;
  }
  return result;
}

void CopyFileBytes(const Document& doc, const std::string& target) {
  if (doc.path.empty()) CannotSave("the document has no file to copy");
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
  if (!ok) CannotSaveErrno("the file could not be copied");
  temp.Replace(target);
}

}  // namespace pdf
}  // namespace host
