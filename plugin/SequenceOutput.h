// The output of a sequence run for one input file: where it is saved and under which name (the sequence's
// "Output" cabinet, or the run's alternative output folder), saved as PDF or handed to the host's from-PDF
// handler that the sequence names; the temporary copy that gives a converted input a proper file name; and
// the redirection of the host's save command into the alternative output folder. Everything is written to
// the processing log.
//
// "Output" cabinet: "FileVariation" (0 the folder of "PreselectedFolderPath", 1 a folder chosen when saving,
// 2 the input's folder, 3 nothing saved; default 2), "PreselectedFolderPath" (sub-cabinet with the
// device-independent string "DI"), "AddToBaseName" with "InsertBeforeBaseName" and "InsertAfterBaseName",
// "DontOverwrite" (default true: a taken name gets " (n)"), "OptimizePDF" (default true: save flags 0x5 added),
// "RunPDFOptimizer" (read, no effect) and "HandlerUniqueID" (a from-PDF handler; absent or empty: PDF).
#pragma once

#include "document/AcrobatDoc.h"
#include "foundation/CabFile.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CProgressMonitorWrapper;
class CSequenceRunOptions;

// True only when the output was written (as PDF, or by the named handler) or the sequence asks for no
// output: the caller applies the final action only then.
bool SaveOutputDocument(CSequenceRunOptions& options, const CString& inputPath, CAcrobatDoc& doc,
                        const CCabFile& output, CProgressMonitorWrapper* monitor);
// Enumeration callback with a CConversionContext: converts with the handler of the context's identifier and
// stops; true to go on with the next handler.
ASBool ConvertFromPDFProc(AVConversionFromPDFHandler handler, void* context);
// A document bound to a host temporary file ("*.tmp") is saved beside it as "<baseName>.pdf" (made unique)
// and marked to be deleted when closed; any other document is left alone.
void SaveTemporaryCopy(CAcrobatDoc& doc, const CString& baseName);
// Points the host's save command parameters at the folder (or the folder of a file path); false when the
// parameters have no "DocSaveDestType".
bool SetSaveDestination(ASCab params, const CString& folder);
