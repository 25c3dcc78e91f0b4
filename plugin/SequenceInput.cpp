#include "plugin/SequenceInput.h"

#include <cstring>

#include "document/Conversion.h"
#include "foundation/CabinetAccess.h"
#include "foundation/FileNames.h"
#include "foundation/FolderWalk.h"
#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "plugin/CommandExecution.h"
#include "plugin/ProcessingLog.h"
#include "plugin/SequenceCommands.h"
#include "plugin/SequenceOutput.h"
#include "plugin/SequenceRunOptions.h"

namespace {

const int kMaxFormats = 100;
const ASInt16 kMinHostMajorVersion = 6;
const ASUns32 kOpenDialogFlags = kAVOpenSaveAllowAllFlag | kAVOpenSaveAllowMultiple;

bool ContainsNoCase(const CStringArray& list, const CString& text) {
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i].CompareNoCase(text) == 0) return true;
  return false;
}

// The files the user picks in the host's open dialog; false when cancelled or nothing was picked.
bool AskForInputFiles(CStringArray& files) {
  AVOpenSaveDialogParamsRec params;
  std::memset(&params, 0, sizeof params);
  params.size = sizeof params;
  params.flags = kOpenDialogFlags;
  ASFileSys fileSys = nullptr;
  ASPathName* chosen = nullptr;
  AVArraySize count = 0;
  if (!AVAppOpenDialog(&params, &fileSys, &chosen, &count, nullptr) || !chosen || count == 0) {
    if (chosen) ASfree(chosen);
    return false;
  }
  for (AVArraySize i = 0; i < count; ++i) {
    char* display = ASFileSysDisplayStringFromPath(fileSys, chosen[i]);
    if (display) {
      files.Add(CString(display));
      ASfree(display);
    }
    ASFileSysReleasePath(fileSys, chosen[i]);
  }
  ASfree(chosen);
  return true;
}

// The allowed handler identifiers of "SourceFileOptions"/"Formats": "0" to "99", up to the first missing key.
void ReadAllowedFormats(const CCabFile& formats, CStringArray& handlerIds) {
  for (int i = 0; i < kMaxFormats; ++i) {
    const CabItemKey key(i);
    if (!formats.Known(key)) break;
    CString id;
    formats.GetString(key, id);
    if (id.IsEmpty()) continue;
    handlerIds.Add(id);
    LogWriteNameValue("Allowed input file handler", id, 1);
  }
}

// The document of a handler that converted the input: owned by the object, given a file named after the
// input when it lives in a host temporary file.
void TakeConverted(CConversionContext& context, PDDoc converted) {
  context.m_pDoc->Attach(converted, false);
  SaveTemporaryCopy(*context.m_pDoc, GetFileTitle(context.m_strPath));
  context.m_bDone = context.m_pDoc->m_pdDoc != nullptr;
}

}  // namespace

bool PathFromDeviceIndependent(const CString& deviceIndependent, CString& path) {
  ASPathName pathName = ASFileSysCreatePathName(nullptr, ASAtomFromString("DIPath"), deviceIndependent.GetString(), nullptr);
  if (!pathName) return false;
  char* display = ASFileSysDisplayStringFromPath(nullptr, pathName);
  ASFileSysReleasePath(nullptr, pathName);
  if (!display) return false;
  path = display;
  ASfree(display);
  return true;
}

bool LoadSequenceInput(CSequenceRunOptions& options, const CCabFile& sequence, CCabFile& commands, CCabFile& input,
                       CCabFile& output, CStringArray& files, CStringArray& handlers) {
  AVAppGetVersion(&gHostMajorVersion, &gHostMinorVersion);
  if (gHostMajorVersion < kMinHostMajorVersion) return false;
  const CString alternative = options.m_bHasAlternativeInput ? options.m_strAlternativeInput : CString();
  LogWriteMemoryUsage(1, true);
  if (!sequence.GetCab("Commands", commands) || !sequence.GetCab("Input", input) || !sequence.GetCab("Output", output))
    return false;
  LogWriteNameValue("Sequence information has been successfully loaded.", "", 1);

  CStringArray extensions;
  if (options.m_arrAllowedExtensions.GetSize() > 0) {
    extensions.Copy(options.m_arrAllowedExtensions);
  } else {
    extensions.Add("PDF");
  }
  BuildAllowedInputFormats(options, input, handlers, extensions);

  int variation = -1;
  input.GetInt("FileVariation", variation, -1);
  if (alternative.IsEmpty()) {
    switch (variation) {
      case 0: {
        CCabFile paths(true);
        if (!input.GetCab("PreselectedFilesPaths", paths)) return false;
        if (!LoadPreselectedFilePaths(options, paths, extensions, files)) {
          LogWriteNameValue("No pre-selected file paths available", "", 1);
          return false;
        }
        return true;
      }
      case 1:
        if (!LoadPreselectedFolderPath(options, input, extensions, files)) {
          LogWriteNameValue("No pre-selected folder/file paths available", "", 1);
          return false;
        }
        return true;
      case 2:
        LogWriteNameValue("Prompting user for the input document.", "", 1);
        return AskForInputFiles(files);
      default:
        LogWriteNameNumber("ERROR: Unknown input option", 1780, 1);
        return false;
    }
  }
  LogWriteNameValue(variation == 1 ? "Alternative source folder path" : "Source file path", alternative, 1);
  CollectFolderFiles(options, alternative, extensions, files);
  return true;
}

bool BuildAllowedInputFormats(const CSequenceRunOptions& options, const CCabFile& input, CStringArray& handlers,
                              CStringArray& extensions) {
  CConverterCollection collection;
  CCabFile sourceOptions(true);
  CCabFile formats(true);
  if (!input.GetCab("SourceFileOptions", sourceOptions)) {
    collection.m_bAllowAll = true;
    if (options.m_arrAllowedExtensions.GetSize() > 0) {
      collection.m_arrFilter.Copy(options.m_arrAllowedExtensions);
    } else {
      LogWriteNameValue("Allowing all input file types.", "", 1);
    }
  } else if (sourceOptions.GetCab("Formats", formats)) {
    ReadAllowedFormats(formats, collection.m_arrHandlerIds);
  } else {
    LogWriteLine("\tNo <Format> section is found in SEQU file. Allowing all input file types.");
    collection.m_bAllowAll = true;
  }
  LogWriteLine("\tEnumerating PDF converters.");
  AVConversionEnumToPDFConverters(&CollectToPDFHandlerProc, &collection);
  extensions.Append(collection.m_arrExtensions);
  handlers.Copy(collection.m_arrHandlerIds);

  if (extensions.GetSize() == 0) LogWriteLine("\tWARNING: No other file types are allowed.");
  for (INT_PTR i = 0; i < extensions.GetSize(); ++i) LogWriteNameValue("ALLOWED FILE EXTENSION", extensions[i], 1);
  for (INT_PTR i = 0; i < handlers.GetSize(); ++i) LogWriteNameValue("ALLOWED FILE TYPE HANDLERS", handlers[i], 1);
  if (handlers.GetSize() == 0) LogWriteLine("\tWARNING: List of allowed PDF converters is empty.");
  return true;
}

ASBool CollectToPDFHandlerProc(AVConversionToPDFHandler handler, void* data) {
  CConverterCollection& collection = *static_cast<CConverterCollection*>(data);
  if (collection.m_bAllowAll) {
    collection.m_arrHandlerIds.Add(CString(handler->uniqueID));
  } else if (!ContainsNoCase(collection.m_arrHandlerIds, handler->uniqueID)) {
    return true;
  }
  CStringArray extensions;
  if (!CollectConverterExtensions(handler, extensions)) return true;
  bool wanted = collection.m_arrFilter.GetSize() == 0;
  for (INT_PTR i = 0; !wanted && i < extensions.GetSize(); ++i) wanted = ContainsNoCase(collection.m_arrFilter, extensions[i]);
  if (wanted) {
    collection.m_arrExtensions.Append(extensions);
  } else {
    collection.m_arrHandlerIds.RemoveAt(collection.m_arrHandlerIds.GetSize() - 1);
  }
  return true;
}

bool CollectFolderFiles(const CSequenceRunOptions& options, const CString& path, const CStringArray& extensions,
                        CStringArray& files) {
  if (!FolderExists(path)) {
    files.Add(path);
    return true;
  }
  for (INT_PTR i = 0; i < extensions.GetSize(); ++i)
    FindFilesByExtension(path, extensions[i], files, !options.m_bNoSubfolders);
  return true;
}

bool LoadPreselectedFilePaths(const CSequenceRunOptions& options, const CCabFile& paths,
                              const CStringArray& extensions, CStringArray& files) {
  const INT_PTR before = files.GetSize();
  const int count = paths.GetNumEntries();
  for (int i = 0; i < count; ++i) {
    CCabFile entry(true);
    CString deviceIndependent, path;
    if (!paths.GetCab(CabItemKey(i), entry) || !entry.GetString("DI", deviceIndependent) ||
        !PathFromDeviceIndependent(deviceIndependent, path))
      continue;
    CollectFolderFiles(options, path, extensions, files);
  }
  return files.GetSize() > before;
}

bool LoadPreselectedFolderPath(const CSequenceRunOptions& options, const CCabFile& input,
                               const CStringArray& extensions, CStringArray& files) {
  CCabFile folder(true);
  if (input.GetCab("PreselectedFolderPath", folder)) {
    CString deviceIndependent, path;
    if (!folder.GetString("DI", deviceIndependent)) {
      LogWriteNameValue("Missing DI in pre-selected folder path", "", 1);
      return false;
    }
    LogWriteNameValue("Source folder path", deviceIndependent, 1);
    if (!PathFromDeviceIndependent(deviceIndependent, path)) return false;
    CollectFolderFiles(options, path, extensions, files);
    return true;
  }
  CCabFile paths(true);
  if (input.GetCab("PreselectedFilesPaths", paths)) return LoadPreselectedFilePaths(options, paths, extensions, files);
  return false;
}

bool OpenInputDocument(const CSequenceRunOptions&, const CString& path, CAcrobatDoc& doc, const CStringArray& handlers) {
  if (!FileExists(path)) {
    LogWriteNameValue("File does not exist or is exclusively used by another application.", path, 1);
    return false;
  }
  CString extension = GetFileExtension(path);
  if (extension.CompareNoCase("PDF") == 0) return doc.Open(path);

  LogWriteNameValue("Preparing to convert from non-PDF file type", path, 1);
  CConversionContext context;
  context.m_pDoc = &doc;
  context.m_strPath = path;
  context.m_arrHandlers.Copy(handlers);
  context.m_strExtension = extension;
  context.m_bDone = false;
  // Each try takes the last extension off the name, so the name shrinks and the tries end.
  CString name = GetFileName(path);
  while (true) {
    if (context.m_strExtension.IsEmpty()) break;
    AVConversionEnumToPDFConverters(&ConvertToPDFProc, &context);
    if (context.m_bDone) break;
    name = GetFileTitle(name);
    context.m_strExtension = GetFileExtension(name);
  }
  LogWriteLine(context.m_bDone ? "\tFile conversion status is ok."
                               : "\tFile conversion failed. No file convertor found or invalid file format.");
  return context.m_bDone;
}

ASBool ConvertToPDFProc(AVConversionToPDFHandler handler, void* data) {
  CConversionContext* context = static_cast<CConversionContext*>(data);
  if (!handler->canDoSync || !context) return true;
  context->m_bDone = false;
  if (!ContainsNoCase(context->m_arrHandlers, handler->uniqueID)) return true;
  CStringArray extensions;
  CollectConverterExtensions(handler, extensions);
  for (INT_PTR i = 0; i < extensions.GetSize(); ++i) {
    if (extensions[i].CompareNoCase(context->m_strExtension) != 0) continue;
    LogWriteNameValue("File extension has been matched", extensions[i], 1);
    ASPathName path = ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), context->m_strPath.GetString(), nullptr);
    if (!path) return false;
    LogWriteNameValue("Converting to PDF from", extensions[0], 1);
    ASStatusMonitorProcsRec monitor;
    std::memset(&monitor, 0, sizeof monitor);
    monitor.size = sizeof monitor;
    monitor.reportProc = &ConversionReportProc;
    PDDoc converted = nullptr;
    const AVConversionStatus status =
        AVConversionConvertToPDFWithHandler(handler, nullptr, 0, path, ASGetDefaultFileSys(), &converted, &monitor);
    ASFileSysReleasePath(nullptr, path);
    if (status == kAVConversionSuccess) {
      TakeConverted(*context, converted);
    } else if (converted) {
      PDDocClose(converted);
    }
    return false;
  }
  return true;
}

void ConversionReportProc(ASUns16 reportType, ASErrorCode, ASText message, ASText, void*) {
  const char* label = reportType == kASReportNote ? "Note" : reportType == kASReportWarning ? "Warning" : "Error";
  const char* text = message ? ASTextToString(message) : nullptr;
  LogWriteNameValue(label, text ? text : "", 2);
}

void ConversionErrorReportProc(ASUns16, ASErrorCode errorCode, ASText message, ASText, void* cabinet) {
  LogWriteNameNumber("Conversion error", static_cast<int>(errorCode), 2);
  if (message != nullptr) {
    const char* text = ASTextToString(message);
    LogWriteNameValue("Conversion error message", text ? text : "", 2);
    ASTextDestroy(message);
  }
  if (cabinet != nullptr) ASCabDestroy(static_cast<ASCab>(cabinet));
}
