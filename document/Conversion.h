// The host's conversion handlers as the document model uses them: choosing a handler by extension or
// identifier and converting with it in either direction, the extensions the host converts, the test for PDF
// and PostScript content, and opening a file in a host document window.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CAcrobatDoc;
struct CExtractBySearchSettings;

// The client data of the handler enumerations.
struct CConverterEnumContext {
  CAcrobatDoc* Document;  // to PDF: receives the new document; from PDF: the document converted
  CStringW Path;          // to PDF: the file converted; from PDF: the output file
  CStringW Extension;     // what a handler must list, when no identifier is given
  CString HandlerId;      // when not empty, the handler of this identifier (letter case ignored)
  bool Done;
};

// Enumeration callbacks: the first handler that matches converts, and the enumeration stops. Handlers that
// do not convert synchronously are passed over.
ASBool ConvertToPdfHandlerProc(AVConversionToPDFHandler handler, void* context);
ASBool EnumFromPDFHandlerProc(AVConversionFromPDFHandler handler, void* context);

// Append the handler's non-empty extensions in order (duplicates kept); true when the array is not empty.
bool GetToPdfHandlerExtensions(AVConversionToPDFHandler handler, CStringArray& extensions);
bool GetFromPdfHandlerExtensions(AVConversionFromPDFHandler handler, CStringArray& extensions);
// Every extension of every to-PDF handler that converts synchronously.
ASBool CollectToPdfExtensionsProc(AVConversionToPDFHandler handler, void* extensions);
bool GetToPdfExtensions(CStringArray& extensions);

bool IsPdfOrPostScriptFile(const char* path);

// The file opened in a host document window (the caller closes it); null when the file is missing or the
// host cannot open it.
AVDoc OpenDocumentViewW(const CStringW& path);
AVDoc OpenDocumentView(const CString& path);
// The same without keeping the window; true when the file exists and the host opened it.
bool OpenInViewerW(const CStringW& path);
bool OpenInViewer(const CString& path);
// The file opened in a host window at the page, at the scale (16.16) and in the view mode; an area (page
// space) that is not empty becomes the window's highlighted selection and is scrolled into view (with a
// margin of 40, favouring its top left). As a graphic ("Bitmap") selection at a fixed scale, or as the text
// of the words inside the area (shrunk by a point on each side) at the zoom type. The window (the caller
// closes it), or null when the file does not open or the host raises (nothing stays open then).
AVDoc ShowAreaAsGraphicSelection(const CString& path, int page, ASFixed scale, const ASFixedRect& area, ASInt16 viewMode);
AVDoc ShowAreaAsTextSelection(const CString& path, int page, ASFixed scale, const ASFixedRect& area, ASInt16 viewMode,
                              AVZoomType zoomType);

// The settings record as a cabinet file; the result of the file write.
bool SaveExtractSettingsToFile(const CExtractBySearchSettings& settings, const CStringW& path);
