// The input of a sequence run: the sequence cabinet's "Commands", "Input" and "Output" parts, the kinds of
// file that may be processed (PDF or the run's own extensions, and those of the host's to-PDF handlers the
// sequence allows), the input files (stored in the sequence, the run's alternative input, or chosen by the
// user) and the opening of each input, other kinds converted to PDF by an allowed handler. Everything is
// written to the processing log.
//
// "Input" cabinet: "FileVariation" (0 the entries of "PreselectedFilesPaths", 1 the folder of
// "PreselectedFolderPath" else those entries, 2 chosen when the run starts; no default), entries "0", "1", ...
// of "PreselectedFilesPaths" and "PreselectedFolderPath" each with the device-independent string "DI", and
// "SourceFileOptions" with "Formats": the identifiers of the allowed handlers under "0" to "99".
#pragma once

#include "document/AcrobatDoc.h"
#include "foundation/CabFile.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CSequenceRunOptions;

// What the host's to-PDF handlers add while they are enumerated: their extensions, the allowed identifiers
// (given, or collected when all are allowed), the run's extensions a handler must know one of (when not
// empty) and whether every handler is allowed.
struct CConverterCollection {
  CStringArray m_arrExtensions;
  CStringArray m_arrHandlerIds;
  CStringArray m_arrFilter;
  bool m_bAllowAll = false;
};

// Reads the host version into gHostMajorVersion and gHostMinorVersion (false below 6), lends the three parts
// to the views and fills the input list and the allowed handlers; true when the parts were found and the
// input selected.
bool LoadSequenceInput(CSequenceRunOptions& options, const CCabFile& sequence, CCabFile& commands, CCabFile& input,
                       CCabFile& output, CStringArray& files, CStringArray& handlers);
bool BuildAllowedInputFormats(const CSequenceRunOptions& options, const CCabFile& input, CStringArray& handlers,
                              CStringArray& extensions);
ASBool CollectToPDFHandlerProc(AVConversionToPDFHandler handler, void* collection);
// A folder's files of the extensions (subfolders unless the run says not), or the path itself when it is no
// folder.
bool CollectFolderFiles(const CSequenceRunOptions& options, const CString& path, const CStringArray& extensions,
                        CStringArray& files);
bool LoadPreselectedFilePaths(const CSequenceRunOptions& options, const CCabFile& paths,
                              const CStringArray& extensions, CStringArray& files);
bool LoadPreselectedFolderPath(const CSequenceRunOptions& options, const CCabFile& input,
                               const CStringArray& extensions, CStringArray& files);
// `doc` is empty. A ".pdf" file (any letter case) is opened; any other is converted by the first allowed
// handler that lists its extension, then by its earlier extensions (report.tar.gz: "gz", then "tar").
bool OpenInputDocument(const CSequenceRunOptions& options, const CString& path, CAcrobatDoc& doc,
                       const CStringArray& handlers);
// Enumeration callback with a CConversionContext.
ASBool ConvertToPDFProc(AVConversionToPDFHandler handler, void* context);
// A conversion's note, warning or error, into the processing log.
void ConversionReportProc(ASUns16 reportType, ASErrorCode errorCode, ASText message, ASText replacementText,
                          void* clientData);
// The same family's error report: the code and the message into the processing log; it owns the message and
// the cabinet passed as `cabinet`, and destroys both.
void ConversionErrorReportProc(ASUns16 reportType, ASErrorCode errorCode, ASText message, ASText replacementText,
                               void* cabinet);

// The file-system path of a device-independent path (as the host displays it); false when the host makes no
// path of it.
bool PathFromDeviceIndependent(const CString& deviceIndependent, CString& path);
