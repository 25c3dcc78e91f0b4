#include "plugin/SequenceOutput.h"

#include <cstring>

#include "foundation/FileNames.h"
#include "foundation/FileOperations.h"
#include "foundation/HostErrorText.h"
#include "foundation/HostPaths.h"
#include "foundation/PathSplitting.h"
#include "foundation/UniqueNames.h"
#include "platform/hostapi/HostFrame.h"
#include "plugin/CommandExecution.h"
#include "plugin/ProcessingLog.h"
#include "plugin/SequenceInput.h"
#include "plugin/SequenceRunOptions.h"

namespace {

const int kNoOutput = 3;
const ASUns16 kOptimizeSaveFlags = 0x5;
const ASUns16 kTemporaryCopySaveFlags = 0x40;
const ASInt32 kTemporaryCopyDocFlags = PDDocNeedsSave | PDDocDeleteOnClose;
// Permission requests on the document whose refusal explains a failed save.
const ASInt32 kPermModify = 4;
const ASInt32 kPermFullSave = 0x13;

// The folder the user picks in the host's dialog, with a trailing backslash; false when cancelled.
bool ChooseOutputFolder(CString& folder) {
  AVOpenSaveDialogParamsRec params;
  std::memset(&params, 0, sizeof params);
  params.size = sizeof params;
  ASFileSys fileSys = nullptr;
  ASPathName chosen = nullptr;
  if (!AVAppChooseFolderDialog(&params, &fileSys, &chosen) || !chosen) return false;
  char* display = ASFileSysDisplayStringFromPath(fileSys, chosen);
  folder = display ? display : "";
  if (display) ASfree(display);
  ASFileSysReleasePath(fileSys, chosen);
  folder += '\\';
  return true;
}

// The output path without its extension; false when there is none to be had. `wholePath` is set when the
// alternative output names a file, whose name replaces the one built from the input.
bool OutputFolder(CSequenceRunOptions& options, int variation, const CCabFile& output, const CString& inputPath,
                  CString& folder, bool& wholePath) {
  wholePath = false;
  const bool alternative = options.m_bHasAlternativeOutput;
  switch (variation) {
    case 0: {
      if (alternative) {
        AddTrailingBackslash(options.m_strAlternativeOutput);
        folder = options.m_strAlternativeOutput;
        return true;
      }
      CCabFile preselected(true);
      CString deviceIndependent;
      if (!output.GetCab("PreselectedFolderPath", preselected) || !preselected.GetString("DI", deviceIndependent))
        return false;
      if (!PathFromDeviceIndependent(deviceIndependent, folder)) return false;
      folder += '\\';
      return true;
    }
    case 1:
    case 2:
      if (alternative) {
        if (FolderExists(options.m_strAlternativeOutput)) {
          AddTrailingBackslash(options.m_strAlternativeOutput);
          folder = options.m_strAlternativeOutput;
        } else {
          folder = RemoveExtension(options.m_strAlternativeOutput);
          wholePath = true;
        }
        return true;
      }
      if (variation == 1) return ChooseOutputFolder(folder);
      {
        CString drive, directory, name, extension;
        SplitPath(inputPath, drive, directory, name, extension);
        folder = drive + directory;
      }
      return true;
    default:
      return false;
  }
}

void LogSaveFailure(CAcrobatDoc& doc, const CString& path) {
  // The save's own error: the permission requests below may raise and replace the host's current one.
  LogWriteNameValue("File Saving Error:", doc.GetLastSaveError().text, 2);
  if (doc.PermRequestDoc(kPermModify) != 0)
    LogWriteNameValue("Warning", "Security permissions do not allow document modification", 3);
  if (doc.PermRequestDoc(kPermFullSave) != 0)
    LogWriteNameValue("Warning", "Security permissions do not allow full save of this document", 3);
  const CString own = doc.GetFilePath();
  if (own.CompareNoCase(path) != 0) {
    LogWriteNameValue("Warning", ShellCopyFile(own, path) ? "File has been copied to the output location"
                                                          : "Attempt to copy file to the output location failed",
                      3);
  }
}

bool SaveAsPdf(CAcrobatDoc& doc, const CString& path, bool optimize) {
  if (optimize) doc.m_nSaveFlags |= kOptimizeSaveFlags;
  LogWriteNameValue("Saving output file:", path, 2);
  if (!doc.SaveWithParams(path)) {
    LogSaveFailure(doc, path);
    return false;
  }
  // A save the host reports done but that left no file is no output: the input must stay where it is.
  const bool written = FileExists(path);
  LogWriteNameValue(written ? "Output file has been succesefully created:" : "ERROR: Output file does not exists:", path, 3);
  LogWriteNameValue("Path to the document:", doc.GetFilePath(), 3);
  return written;
}

bool SaveConverted(CAcrobatDoc& doc, const CString& path, const CString& handlerId, bool dontOverwrite) {
  CConversionContext context;
  context.m_pDoc = &doc;
  context.m_strPath = path;
  context.m_strHandlerId = handlerId;
  context.m_bDone = false;
  context.m_bDontOverwrite = dontOverwrite;
  LogWriteNameValue("Starting conversion handler", handlerId, 2);
  AVConversionEnumFromPDFConverters(&ConvertFromPDFProc, &context);
  LogWriteNameValue("Conversion status", context.m_bDone ? "Completed" : "Failed", 2);
  return context.m_bDone;
}

}  // namespace

bool SaveOutputDocument(CSequenceRunOptions& options, const CString& inputPath, CAcrobatDoc& doc,
                        const CCabFile& output, CProgressMonitorWrapper*) {
  int variation = 2;
  output.GetInt("FileVariation", variation, 2);
  if (variation == kNoOutput) return true;
  const bool addToBaseName = ASCabGetBool(output.GetCab(), "AddToBaseName", false) != 0;
  const bool dontOverwrite = ASCabGetBool(output.GetCab(), "DontOverwrite", true) != 0;
  const bool optimize = ASCabGetBool(output.GetCab(), "OptimizePDF", true) != 0;
  CString before, after;
  if (addToBaseName) {
    output.GetString("InsertBeforeBaseName", before);
    output.GetString("InsertAfterBaseName", after);
  }
  CString drive, directory, baseName, extension;
  SplitPath(inputPath, drive, directory, baseName, extension);

  CString path;
  bool wholePath = false;
  if (!OutputFolder(options, variation, output, inputPath, path, wholePath)) return false;
  if (!wholePath) path += before + baseName + after;

  // An empty identifier is no handler: the output is PDF under the rules of a PDF output.
  CString handlerId;
  output.GetString("HandlerUniqueID", handlerId);
  if (handlerId.IsEmpty()) {
    // An input named "a.Pdf" gives "a.Pdf": the extension as the user wrote it.
    path += extension.CompareNoCase(".pdf") == 0 ? extension : CString(".pdf");
    if (dontOverwrite) MakeUniqueFileNameParen(path);
    return SaveAsPdf(doc, path, optimize);
  }
  return SaveConverted(doc, path, handlerId, dontOverwrite);
}

ASBool ConvertFromPDFProc(AVConversionFromPDFHandler handler, void* data) {
  CConversionContext& context = *static_cast<CConversionContext*>(data);
  ASBool goOn = true;
  DURING
    context.m_bDone = false;
    LogWriteNameValue("Checking conversion handler", handler->uniqueID, 2);
    if (context.m_strHandlerId == handler->uniqueID) {
      goOn = false;
      if (handler->convFilter.numFileDescs > 0 && handler->convFilter.fileDescs) {
        context.m_strPath += CString(".") + handler->convFilter.fileDescs[0].extension;
        if (context.m_bDontOverwrite) MakeUniqueFileNameParen(context.m_strPath);
        LogWriteNameValue("Trying to convert to output file", context.m_strPath, 2);
      }
      ASPathName path =
          ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), context.m_strPath.GetString(), nullptr);
      ASStatusMonitorProcsRec monitor;
      std::memset(&monitor, 0, sizeof monitor);
      monitor.size = sizeof monitor;
      AVConversionStatus status = kAVConversionFailed;
      DURING
        status = AVConversionConvertFromPDFWithHandler(handler, nullptr, 0, context.m_pDoc->m_pdDoc, path,
                                                       ASGetDefaultFileSys(), &monitor);
      HANDLER
        ASFileSysReleasePath(nullptr, path);
        RERAISE();
      END_HANDLER
      ASFileSysReleasePath(nullptr, path);
      LogWriteNameNumber("Conversion result code", status, 2);
      context.m_bDone = status != kAVConversionFailed;
    }
  HANDLER
    CString error;
    GetHostErrorText(error);
    LogWriteNameValue("Conversion to output file format failed", error, 2);
    goOn = true;
  END_HANDLER
  return goOn;
}

void SaveTemporaryCopy(CAcrobatDoc& doc, const CString& baseName) {
  const CString file = doc.GetFilePath();
  CString extension = GetFileExtension(file);
  extension.MakeLower();
  if (extension != "tmp") return;
  CString path = GetFolderWithSlash(file) + baseName + ".pdf";
  MakeUniqueFileNameParen(path);
  doc.m_nSaveFlags = kTemporaryCopySaveFlags;
  LogWriteNameValue("Saving temporary file as", path, 2);
  if (doc.SaveWithParams(path)) PDDocSetFlags(doc.m_pdDoc, kTemporaryCopyDocFlags);
}

bool SetSaveDestination(ASCab params, const CString& folder) {
  if (!ASCabKnown(params, "DocSaveDestType")) return false;
  const CString target = SaveFolderOf(folder);
  LogWriteNameValue("Saving to alternative path", target, 1);
  PutSaveInFolder(params, target);
  return true;
}
