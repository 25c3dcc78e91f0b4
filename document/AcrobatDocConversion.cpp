// Files of other kinds in and out of documents through the host's conversion handlers, and host document
// windows opened on files.
#include <cstring>

#include "document/AcrobatDoc.h"
#include "document/Conversion.h"
#include "foundation/CabFile.h"
#include "foundation/ExtractBySearchSettings.h"
#include "foundation/FileChecksums.h"
#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Archives, programs and other files no handler should be given; read up to the empty entry.
const char* const kRefusedExtensions[] = {"exe", "com", "zip", "gzip", "tar", "gz",  "rar", "z",   "arc", "lha",
                                          "lzh", "bzip2", "cab", "dmg", "dll", "bin", "jar", "ocx", "vbx", "lib",
                                          "iso", "ttf", "fdf", "pdx", "msg", "xdp", "eml", ""};

bool IsRefused(const CStringW& extension, const CStringArray& refusedExtensions) {
  for (const char* refused : kRefusedExtensions) {
    if (!*refused) break;
    if (extension.CompareNoCase(CStringW(refused)) == 0) return true;
  }
  for (INT_PTR i = 0; i < refusedExtensions.GetSize(); ++i)
    if (extension.CompareNoCase(CStringW(refusedExtensions[i])) == 0) return true;
  return false;
}

bool AppendExtensions(const AVConversionHandlerRec* handler, CStringArray& extensions) {
  if (handler) {
    const AVFileFilterRec& filter = handler->convFilter;
    for (AVArraySize i = 0; filter.fileDescs && i < filter.numFileDescs; ++i) {
      const char* text = filter.fileDescs[i].extension;
      const size_t length = strnlen(text, sizeof filter.fileDescs[i].extension);
      if (length > 0) extensions.Add(CString(text, static_cast<int>(length)));
    }
  }
  return extensions.GetSize() > 0;
}

// Whether the handler is the one the context asks for: by identifier, else by one of its extensions.
bool Matches(const AVConversionHandlerRec* handler, const CConverterEnumContext& context, bool toPdf) {
  if (!context.HandlerId.IsEmpty()) return context.HandlerId.CompareNoCase(handler->uniqueID) == 0;
  CStringArray extensions;
  if (toPdf) {
    GetToPdfHandlerExtensions(const_cast<AVConversionHandlerRec*>(handler), extensions);
  } else {
    GetFromPdfHandlerExtensions(const_cast<AVConversionHandlerRec*>(handler), extensions);
  }
  for (INT_PTR i = 0; i < extensions.GetSize(); ++i)
    if (context.Extension.CompareNoCase(CStringW(extensions[i])) == 0) return true;
  return false;
}

// A status record of the host's conversions with nothing but its size.
ASStatusMonitorProcsRec EmptyStatusMonitor() {
  ASStatusMonitorProcsRec monitor;
  std::memset(&monitor, 0, sizeof monitor);
  monitor.size = sizeof monitor;
  return monitor;
}

// Runs a conversion with the host path name of the file (released afterwards, also when the host raises)
// and a status record with nothing but its size; failed, and `madePath` false, when there is no path name.
template <class Convert>
AVConversionStatus ConvertAtPath(const CStringW& file, bool& madePath, Convert convert) {
  ASPathName path = CreateTextPathName(file);
  madePath = path != nullptr;
  if (!path) return kAVConversionFailed;
  ASStatusMonitorProcsRec monitor = EmptyStatusMonitor();
  AVConversionStatus status = kAVConversionFailed;
  DURING
    status = convert(path, &monitor);
  HANDLER
    ASFileSysReleasePath(ASGetDefaultFileSys(), path);
    RERAISE();
  END_HANDLER
  ASFileSysReleasePath(ASGetDefaultFileSys(), path);
  return status;
}

}  // namespace

ASBool ConvertToPdfHandlerProc(AVConversionToPDFHandler handler, void* data) {
  CConverterEnumContext* context = static_cast<CConverterEnumContext*>(data);
  if (!handler || !context || !handler->canDoSync) return true;
  context->Done = false;
  if (!Matches(handler, *context, true)) return true;
  PDDoc converted = nullptr;
  bool madePath = false;
  const AVConversionStatus status = ConvertAtPath(context->Path, madePath, [&](ASPathName path, ASStatusMonitorProcs monitor) {
    return AVConversionConvertToPDFWithHandler(handler, nullptr, 0, path, ASGetDefaultFileSys(), &converted, monitor);
  });
  if (!madePath) return false;
  context->Done = status == kAVConversionSuccess;
  if (context->Done) {
    context->Document->Attach(converted, false);
    context->Done = context->Document->m_pdDoc != nullptr;
  } else if (converted) {
    PDDocClose(converted);
  }
  return false;
}

ASBool EnumFromPDFHandlerProc(AVConversionFromPDFHandler handler, void* data) {
  CConverterEnumContext* context = static_cast<CConverterEnumContext*>(data);
  if (!handler || !context || !handler->canDoSync) return true;
  context->Done = false;
  if (!Matches(handler, *context, false)) return true;
  bool madePath = false;
  const AVConversionStatus status = ConvertAtPath(context->Path, madePath, [&](ASPathName path, ASStatusMonitorProcs monitor) {
    return AVConversionConvertFromPDFWithHandler(handler, nullptr, 0, context->Document->m_pdDoc, path,
                                                 ASGetDefaultFileSys(), monitor);
  });
  context->Done = madePath && status == kAVConversionSuccess;
  return false;
}

bool GetToPdfHandlerExtensions(AVConversionToPDFHandler handler, CStringArray& extensions) {
  return AppendExtensions(handler, extensions);
}

bool GetFromPdfHandlerExtensions(AVConversionFromPDFHandler handler, CStringArray& extensions) {
  return AppendExtensions(handler, extensions);
}

ASBool CollectToPdfExtensionsProc(AVConversionToPDFHandler handler, void* data) {
  CStringArray* extensions = static_cast<CStringArray*>(data);
  if (!handler || !handler->canDoSync || !extensions) return true;
  CStringArray found;
  GetToPdfHandlerExtensions(handler, found);
  extensions->Append(found);
  return true;
}

bool GetToPdfExtensions(CStringArray& extensions) {
  extensions.RemoveAll();
  AVConversionEnumToPDFConverters(&CollectToPdfExtensionsProc, &extensions);
  return true;
}

bool IsPdfOrPostScriptFile(const char* path) { return IsPdfOrPostScriptFileW(CStringW(path ? path : "")); }

bool CAcrobatDoc::OpenConvertedW(const WCHAR* path, const WCHAR* fallbackExtension,
                                 const CStringArray& refusedExtensions) {
  Close();
  const CStringW file(path ? path : u"");
  if (!FileExistsW(file)) return false;
  const CStringW extension = GetFileExtensionW(file);
  if (extension.CompareNoCase(u"pdf") == 0 || IsPdfOrPostScriptFileW(file)) return OpenW(file);
  if (extension.IsEmpty() || IsRefused(extension, refusedExtensions)) return false;
  // Plain text goes to the host's text handler like any other kind of file.
  bool failed = false;
  DURING
    CConverterEnumContext context{this, file, extension, CString(), false};
    AVConversionEnumToPDFConverters(&ConvertToPdfHandlerProc, &context);
    if (!context.Done && fallbackExtension) {
      context.Extension = fallbackExtension;
      context.Done = false;
      AVConversionEnumToPDFConverters(&ConvertToPdfHandlerProc, &context);
    }
  HANDLER
    failed = true;
  END_HANDLER
  if (failed) Close();
  return m_pdDoc != nullptr;
}

bool CAcrobatDoc::OpenConverted(const char* path, const char* fallbackExtension, const CStringArray& refusedExtensions) {
  const CStringW fallback(fallbackExtension ? fallbackExtension : "");
  return OpenConvertedW(CStringW(path ? path : "").GetString(), fallbackExtension ? fallback.GetString() : nullptr,
                        refusedExtensions);
}

bool CAcrobatDoc::SaveAsFormatW(const CStringW& path, const char* handlerId) {
  if (!m_pdDoc || path.IsEmpty()) return false;
  CConverterEnumContext context{this, path, GetFileExtensionW(path), CString(handlerId ? handlerId : ""), false};
  DURING
    AVConversionEnumFromPDFConverters(&EnumFromPDFHandlerProc, &context);
  HANDLER
    context.Done = false;
  END_HANDLER
  return context.Done;
}

bool CAcrobatDoc::SaveAsFormat(const CString& path, const char* handlerId) {
  return SaveAsFormatW(CStringW(path), handlerId);
}

namespace {

// A host window on the file; false when the file is missing or the host raised.
bool OpenViewOnFile(const CStringW& path, AVDoc& view) {
  view = nullptr;
  if (!FileExistsW(path)) return false;
  ASPathName pathName = CreateTextPathName(path);
  if (!pathName) return false;
  bool opened = true;
  DURING
    view = AVDocOpenFromFile(pathName, ASGetDefaultFileSys(), nullptr);
  HANDLER
    opened = false;
  END_HANDLER
  ASFileSysReleasePath(ASGetDefaultFileSys(), pathName);
  return opened;
}

}  // namespace

AVDoc OpenDocumentViewW(const CStringW& path) {
  AVDoc view = nullptr;
  OpenViewOnFile(path, view);
  return view;
}

AVDoc OpenDocumentView(const CString& path) { return OpenDocumentViewW(CStringW(path)); }

bool OpenInViewerW(const CStringW& path) {
  AVDoc view = nullptr;
  return OpenViewOnFile(path, view);
}

bool OpenInViewer(const CString& path) { return OpenInViewerW(CStringW(path)); }

bool SaveExtractSettingsToFile(const CExtractBySearchSettings& settings, const CStringW& path) {
  ASCab cab = ASCabNew();
  bool written = false;
  DURING
    SaveExtractSettingsToCab(settings, cab);
    written = SaveCabToFileW(path, cab);
  HANDLER
    written = false;
  END_HANDLER
  ASCabDestroy(cab);
  return written;
}
