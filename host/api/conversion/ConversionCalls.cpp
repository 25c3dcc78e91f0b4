// The conversion functions over the engine's converters. A to-PDF conversion writes its PDF into a host
// temporary file (name ending ".tmp") and opens it as a new document that deletes the file when it is
// closed; a from-PDF conversion writes the output path. Failures are answered by the status and told
// through the caller's report procedure; only bad arguments raise.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/api/HostImpl.h"
#include "host/api/conversion/ConversionHandlers.h"
#include "host/api/core/HostFileSys.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/conversion/Converters.h"
#include "host/engine/core/Error.h"
#include "platform/win/Utf.h"

namespace host {
namespace api {

namespace {

struct HandlerRecord {
  HandlerRecord() = default;
  ~HandlerRecord() { delete rec.convFilter.filterDescription; }
  HandlerRecord(const HandlerRecord&) = delete;
  HandlerRecord& operator=(const HandlerRecord&) = delete;

  AVConversionHandlerRec rec{};
  std::vector<AVFileDescRec> descs;
};

struct HandlerRecords {
  std::vector<std::unique_ptr<HandlerRecord>> toPdf;
  std::vector<std::unique_ptr<HandlerRecord>> fromPdf;
};

std::unique_ptr<HandlerRecord> MakeRecord(const std::string& id, const std::string& description,
                                          const std::vector<std::string>& extensions, size_t index) {
  auto record = std::make_unique<HandlerRecord>();
  for (const std::string& extension : extensions) {
    AVFileDescRec desc{};
    std::strncpy(desc.extension, extension.c_str(), sizeof desc.extension - 1);
    record->descs.push_back(desc);
  }
  AVConversionHandlerRec& rec = record->rec;
  rec.size = sizeof rec;
  rec.convFilter.filterDescription = NewText(QvUtf8ToUtf16(description));
  rec.convFilter.fileDescs = record->descs.data();
  rec.convFilter.numFileDescs = static_cast<AVArraySize>(record->descs.size());
  std::strncpy(rec.uniqueID, id.c_str(), sizeof rec.uniqueID - 1);
  rec.canDoSync = 1;
  rec.hostData = reinterpret_cast<void*>(index);
  return record;
}

std::unique_ptr<HandlerRecords>& Instance() {
  static std::unique_ptr<HandlerRecords> records;
  return records;
}

HandlerRecords& Records() {
  std::unique_ptr<HandlerRecords>& records = Instance();
  if (!records) {
    records = std::make_unique<HandlerRecords>();
    const auto& toPdf = conversion::ToPdfConverters();
    for (size_t i = 0; i < toPdf.size(); ++i)
      records->toPdf.push_back(MakeRecord(toPdf[i].id, toPdf[i].description, toPdf[i].extensions, i));
    const auto& fromPdf = conversion::FromPdfConverters();
    for (size_t i = 0; i < fromPdf.size(); ++i)
      records->fromPdf.push_back(MakeRecord(fromPdf[i].id, fromPdf[i].description, fromPdf[i].extensions, i));
  }
  return *records;
}

// The index of a record this host handed out; genErrBadParm for anything else.
size_t IndexOf(const std::vector<std::unique_ptr<HandlerRecord>>& records, const AVConversionHandlerRec* handler) {
  for (size_t i = 0; i < records.size(); ++i)
    if (&records[i]->rec == handler) return i;
  throw Error(genErrBadParm);
}

// The parts of the caller's monitor record that its size covers.
struct Monitor {
  explicit Monitor(ASStatusMonitorProcs procs) {
    if (procs == nullptr) return;
    if (procs->size >= offsetof(ASStatusMonitorProcsRec, cancelProcClientData) + sizeof(void*)) {
      cancel = procs->cancelProc;
      cancelData = procs->cancelProcClientData;
    }
    if (procs->size >= sizeof(ASStatusMonitorProcsRec)) {
      report = procs->reportProc;
      reportData = procs->reportProcClientData;
    }
  }
  bool Cancelled() const { return cancel != nullptr && cancel(cancelData) != 0; }
  conversion::Reporter Reporter() const {
    return [this](conversion::ReportKind kind, const std::string& message) {
      if (report == nullptr) return;
      ASText text = NewText(QvUtf8ToUtf16(message));
      report(static_cast<ASUns16>(kind), 0, text, nullptr, reportData);
      hostimpl::ASTextDestroy(text);
    };
  }

  ASCancelProc cancel = nullptr;
  void* cancelData = nullptr;
  ASReportProc report = nullptr;
  void* reportData = nullptr;
};

bool IsRegularFile(const std::string& linuxPath) {
  struct stat st {};
  return ::stat(linuxPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void ResetConversionHandlers() {
  Instance().reset();
  conversion::ResetConverters();
}

void AVConversionEnumToPDFConverters(AVConversionToPDFEnumProc enumProc, void* clientData) {
  if (enumProc == nullptr) throw Error(genErrBadParm);
  for (auto& record : Records().toPdf)
    if (!enumProc(&record->rec, clientData)) break;
}

void AVConversionEnumFromPDFConverters(AVConversionFromPDFEnumProc enumProc, void* clientData) {
  if (enumProc == nullptr) throw Error(genErrBadParm);
  for (auto& record : Records().fromPdf)
    if (!enumProc(&record->rec, clientData)) break;
}

AVConversionStatus AVConversionConvertToPDFWithHandler(AVConversionToPDFHandler handler, ASCab, ASUns32, ASPathName inPath,
                                                       ASFileSys, PDDoc* outPDDoc, ASStatusMonitorProcs statusMonitor) {
  if (inPath == nullptr || outPDDoc == nullptr) throw Error(genErrBadParm);
  *outPDDoc = nullptr;
  const conversion::ToPdfConverter& converter = conversion::ToPdfConverters()[IndexOf(Records().toPdf, handler)];
  const Monitor monitor(statusMonitor);
  const conversion::Reporter report = monitor.Reporter();
  if (monitor.Cancelled()) return kAVConversionCancelled;
  std::string input;
  if (!LinuxPathOf(inPath, input) || !IsRegularFile(input)) {
    report(conversion::ReportKind::Error, "There is no file " + QvUtf16ToUtf8(PathWindows(inPath)) + ".");
    return kAVConversionFailed;
  }
  ASPathName temp = hostimpl::ASFileSysGetTempPathName(nullptr, nullptr);
  if (temp == nullptr) throw Error(fileErrGeneral);
  const std::u16string tempPath = PathWindows(temp);
  hostimpl::ASFileSysReleasePath(nullptr, temp);
  const std::string output = LinuxPathOf(tempPath, fileErrBadPath);
  if (!converter.convert(input, output, report)) {
    ::unlink(output.c_str());
    return kAVConversionFailed;
  }
  PDDoc doc = nullptr;
  try {
    doc = OpenDocument(tempPath, nullptr, false);
  } catch (const Error&) {
    report(conversion::ReportKind::Error, "The converter wrote no readable PDF.");
    ::unlink(output.c_str());
    return kAVConversionFailed;
  }
  Flags(doc) |= PDDocDeleteOnClose;
  *outPDDoc = doc;
  return kAVConversionSuccess;
}

AVConversionStatus AVConversionConvertFromPDFWithHandler(AVConversionFromPDFHandler handler, ASCab, ASUns32,
                                                         PDDoc inPDDoc, ASPathName outPath, ASFileSys,
                                                         ASStatusMonitorProcs statusMonitor) {
  if (outPath == nullptr) throw Error(genErrBadParm);
  const conversion::FromPdfConverter& converter =
      conversion::FromPdfConverters()[IndexOf(Records().fromPdf, handler)];
  const Monitor monitor(statusMonitor);
  if (monitor.Cancelled()) return kAVConversionCancelled;
  const std::string output = LinuxPathOf(PathWindows(outPath), fileErrBadPath);
  return converter.convert(DocOf(inPDDoc), output, monitor.Reporter()) ? kAVConversionSuccess : kAVConversionFailed;
}

}  // namespace api
}  // namespace host
