// Files of other kinds in and out of documents through the host's conversion handlers, and host document
// windows opened on files.
#include <algorithm>
#include <cstring>

#include "document/AcrobatDoc.h"
#include "document/Conversion.h"
#include "foundation/CabFile.h"
#include "foundation/ExtractBySearchSettings.h"
#include "foundation/FileChecksums.h"
#include "foundation/FileNames.h"
#include "foundation/FixedGeometry.h"
#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFile.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The text layout: lines of at most 80 characters, 62 lines a page, from 10 points left and 32 below the
// top of the page.
const int kTextLineLength = 80;
const int kTextLinesPerPage = 62;
const double kTextPageLeft = 10;
const double kTextPageTopMargin = 32;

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

namespace {

// A US Letter page: the text layout's page.
ASFixedRect LetterPage() { return ASFixedRect{0, FloatToASFixed(792), FloatToASFixed(612), 0}; }

// The file converted by the first of the host's to-PDF handlers that lists the extension; when none
// converts it and a fallback is given, a "txt" fallback lays the file out as text, another one is tried
// like the extension. A host exception closes the document. True when the document holds a document.
bool ConvertThroughHandlers(CAcrobatDoc& doc, const CStringW& file, const CStringW& extension, const WCHAR* fallback) {
  bool failed = false;
  DURING
    CConverterEnumContext context{&doc, file, extension, CString(), false};
    AVConversionEnumToPDFConverters(&ConvertToPdfHandlerProc, &context);
    if (!context.Done && fallback) {
      if (CStringW(fallback).CompareNoCase(u"txt") == 0) {
        if (!doc.CreateFromTextFile(CString(file).GetString(), LetterPage())) doc.Close();
      } else {
        context.Extension = fallback;
        context.Done = false;
        AVConversionEnumToPDFConverters(&ConvertToPdfHandlerProc, &context);
      }
    }
  HANDLER
    failed = true;
  END_HANDLER
  if (failed) doc.Close();
  return doc.m_pdDoc != nullptr;
}

}  // namespace

bool CAcrobatDoc::OpenConvertedW(const WCHAR* path, const WCHAR* fallbackExtension,
                                 const CStringArray& refusedExtensions) {
  Close();
  const CStringW file(path ? path : u"");
  if (!FileExistsW(file)) return false;
  const CStringW extension = GetFileExtensionW(file);
  const bool pdfExtension = extension.CompareNoCase(u"pdf") == 0;
  if (pdfExtension || IsPdfOrPostScriptFileW(file)) {
    // PostScript goes to the host's PostScript handler like any other kind; only PDF opens as it is.
    if (pdfExtension || !IsPostScriptFileW(file)) return OpenW(file);
    return ConvertThroughHandlers(*this, file, u"ps", nullptr);
  }
  if (extension.IsEmpty() || IsRefused(extension, refusedExtensions)) return false;
  // Plain text in the system code page is laid out here; a file with a byte-order mark, or one that yields
  // no page (an empty one), goes to the host's text handler.
  if (extension.CompareNoCase(u"txt") == 0) {
    if (CreateFromTextFile(CString(file).GetString(), LetterPage()) && m_pdDoc) return true;
    Close();  // pages laid out before a failure are not the file
  }
  return ConvertThroughHandlers(*this, file, extension, fallbackExtension);
}

bool CAcrobatDoc::OpenConverted(const char* path, const char* fallbackExtension, const CStringArray& refusedExtensions) {
  const CStringW fallback(fallbackExtension ? fallbackExtension : "");
  return OpenConvertedW(CStringW(path ? path : "").GetString(), fallbackExtension ? fallback.GetString() : nullptr,
                        refusedExtensions);
}

bool CAcrobatDoc::CreateFromTextFile(const char* path, const ASFixedRect& pageRect) {
  CTextFileRead file;
  if (!path || !file.Open(CString(path))) return false;
  // A byte-order mark names an encoding other than the system code page: not for this layout.
  if (file.GetEncoding() != TEXTFILE_ANSI) return false;
  const ASFixed x = FloatToASFixed(kTextPageLeft);
  const ASFixed y = pageRect.top - FloatToASFixed(kTextPageTopMargin);
  CStringArray lines;
  bool appended = true;
  CString line;
  auto readLine = [&] {
    try {
      return file.ReadLine(line);
    } catch (const CTextFileException&) {
      appended = false;  // a read error: the file is not laid out whole
      return false;
    }
  };
  while (appended && readLine()) {
    const CString text(line.GetString());  // up to a zero byte, as the PDF-text translation reads it
    int size = 0;
    const CHostBytes pdfText(TranslateToPdfText(text.GetString(), false, size), size);
    if (pdfText.Size() <= 0) continue;  // nothing to show: the line is left out
    // Chunks of at most 80 characters (PDF text has one byte for each UTF-16 unit), a surrogate pair kept
    // whole; the lines stay host text, which the page's text drawing encodes for its font.
    const CStringW wide(text);
    for (int at = 0; at < wide.GetLength() && appended;) {
      int length = std::min(kTextLineLength, wide.GetLength() - at);
      if (length > 1 && (wide[at + length - 1] & 0xFC00) == 0xD800 && at + length < wide.GetLength()) --length;
      lines.Add(CString(wide.Mid(at, length)));
      at += length;
      if (lines.GetSize() == kTextLinesPerPage) {
        appended = AppendTextPage(lines, pageRect, x, y);
        lines.RemoveAll();
      }
    }
  }
  if (appended && !lines.IsEmpty()) appended = AppendTextPage(lines, pageRect, x, y);
  file.Close();
  return appended;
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

namespace {

// The file in a new window at the page, zoom and view mode; with an area that is not empty, `select` makes
// the window's selection (answering the area it selected) and that area is scrolled into view. Drawing waits
// for the whole change. Null when the file does not open, or when the host raises (the window closed again).
template <class Select>
AVDoc ShowArea(const CString& path, int page, AVZoomType zoomType, ASFixed scale, const ASFixedRect& area,
               ASInt16 viewMode, Select select) {
  AVDoc window = OpenDocumentView(path);
  if (!window) return nullptr;
  AVPageView pageView = nullptr;
  bool begun = false;
  DURING
    pageView = AVDocGetPageView(window);
    AVPageViewBeginOperation(pageView);
    begun = true;
    AVPageViewGoTo(pageView, page);
    AVPageViewZoomTo(pageView, zoomType, scale);
    AVDocSetViewMode(window, viewMode);
    if (!IsFixedRectEmpty(area)) {
      const ASFixedRect selected = select(window, pageView);
      AVDevRect device{};
      AVPageViewRectToDevice(pageView, &selected, &device);
      AVPageViewScrollToRect(pageView, &device, true, true, 40);
    }
    begun = false;
    AVPageViewEndOperation(pageView);
  HANDLER
    if (begun) AVPageViewEndOperation(pageView);
    AVDocClose(window, true);
    window = nullptr;
  END_HANDLER
  return window;
}

}  // namespace

AVDoc ShowAreaAsGraphicSelection(const CString& path, int page, ASFixed scale, const ASFixedRect& area, ASInt16 viewMode) {
  return ShowArea(path, page, AVZoomNoVary, scale, area, viewMode, [&](AVDoc window, AVPageView pageView) {
    const ASAtom bitmap = ASAtomFromString("Bitmap");
    AVDocSetSelection(window, bitmap, AVPageViewCreateSelectionData(pageView, bitmap, &area), true);
    return area;
  });
}

AVDoc ShowAreaAsTextSelection(const CString& path, int page, ASFixed scale, const ASFixedRect& area, ASInt16 viewMode,
                              AVZoomType zoomType) {
  return ShowArea(path, page, zoomType, scale, area, viewMode, [&](AVDoc window, AVPageView) {
    // A point inside every edge, so that the words just outside the area stay out.
    ASFixedRect inner = area;
    InflateFixedRect(inner, -fixedOne, -fixedOne, -fixedOne, -fixedOne);
    const PDTextSelect text = PDDocCreateTextSelect(AVDocGetPDDoc(window), page, &inner);
    AVDocSetSelection(window, ASAtomFromString("Text"), text, true);
    return inner;
  });
}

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
