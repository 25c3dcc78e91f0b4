#include "document/HtmlPages.h"

#include <ctime>

#include "document/AcrobatDoc.h"
#include "document/Conversion.h"
#include "foundation/FileNames.h"
#include "foundation/FileOperations.h"
#include "foundation/HostPaths.h"
#include "foundation/MachineFacts.h"
#include "foundation/ProgressPump.h"
#include "foundation/StringEscaping.h"
#include "foundation/TextFile.h"
#include "foundation/UniqueNames.h"
#include "page/AcrobatPage.h"
#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"

namespace {

CStringW Escaped(const CStringW& text) {
  CStringW out(text);
  XmlEscapeInPlaceW(out);
  return out;
}

// file:// URL of the path's Linux form, every byte but unreserved ones and "/" percent-encoded.
CStringW FileUrl(const CStringW& path) {
  std::string linuxPath;
  if (!QvWindowsToLinuxPath(std::u16string(path.GetString()), linuxPath)) linuxPath = QvUtf16ToUtf8(path.GetString());
  static const char digits[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : linuxPath) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      url.push_back(static_cast<char>(c));
    } else {
      url += '%';
      url.push_back(digits[c >> 4]);
      url.push_back(digits[c & 15]);
    }
  }
  return CStringW(QvUtf8ToUtf16(url).c_str());
}

CStringW Link(const CStringW& path) { return u"<a href=\"" + FileUrl(path) + u"\">" + Escaped(path) + u"</a>"; }

// A new temporary file name ending in the name.
CString TempHtmlPath(const char* name) {
  CString path;
  GetHostTempFileName(path);
  path += name;
  MakeUniqueFileName(path);
  return path;
}

bool WriteUtf8File(const CStringW& path, const CStringW& text) {
  CTextFileWrite file;
  if (!file.Open(path, TEXTFILE_UTF8, false)) return false;
  try {
    file.WriteW(text.GetString());
    return file.Close() != 0;
  } catch (const CTextFileException&) {
    file.Close();
    return false;
  }
}

}  // namespace

bool WriteProcessingSummaryPageW(const CStringW& htmlPath, const CStringW& heading, const CStringWArray& inputs,
                                 const CStringW& outputFolder, bool openWhenDone) {
  char date[128] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr || std::strftime(date, sizeof date, "%c", &local) == 0) date[0] = '\0';
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  CString facts;
  facts.Format("<h4>Adobe Acrobat Version: %d.%d</h4><h4>Software Build Date: %s</h4>", major, minor, __DATE__);
  CStringW html = u"<html><head><title>Quorvanta</title></head><style media=\"screen\" type=\"text/css\">body "
                  u"{font-family: Arial;}</style></head>\n<body>\n<h1>" +
                  Escaped(heading) + u"</h1>\n<p>\n<h4>Processing Date: " + Escaped(CStringW(CString(date))) +
                  u"</h4><h4>User Name: " + Escaped(CStringW(GetUserNameString())) + u"</h4><h4>Computer Name: " +
                  Escaped(CStringW(GetComputerNameString())) + u"</h4>" + CStringW(facts) + u"</p>\n";
  if (inputs.GetSize() > 0) {
    html += u"<h4>Input File(s)/Folder(s):</h4>\n";
    for (INT_PTR i = 0; i < inputs.GetSize(); ++i) html += Link(inputs[i]) + u"<br />";
  }
  if (!outputFolder.IsEmpty()) html += u"<h4>Output Folder: " + Link(outputFolder) + u"</h4>\n";
  html += u"</body>\n</html>\n";
  if (!WriteUtf8File(htmlPath, html)) return false;

  CAcrobatDoc doc;
  if (!doc.OpenConvertedW(htmlPath.GetString(), u"txt", CStringArray())) return false;
  CStringW pdfPath(htmlPath);
  ReplaceExtensionW(pdfPath, u"pdf");
  MakeUniqueFileNameW(pdfPath);
  const bool saved = doc.SaveAsW(pdfPath);
  // A converted document is deleted at its close, also after a save elsewhere: the summary is kept.
  if (saved) PDDocClearFlags(doc.m_pdDoc, PDDocDeleteOnClose);
  if (saved && openWhenDone) {
    doc.Close();
    OpenInViewerW(pdfPath);
    PumpWaitingMessages(nullptr);
  }
  return saved;
}

bool WriteProcessingSummaryPage(const CString& htmlPath, const CString& heading, const CStringArray& inputs,
                                const CString& outputFolder, bool openWhenDone) {
  CStringWArray wide;
  for (INT_PTR i = 0; i < inputs.GetSize(); ++i) wide.Add(CStringW(inputs[i]));
  return WriteProcessingSummaryPageW(CStringW(htmlPath), CStringW(heading), wide, CStringW(outputFolder), openWhenDone);
}

bool CAcrobatDoc::CreateFromHtmlCode(const CStringW& html) {
  Close();
  const CString path = TempHtmlPath("code.htm");
  if (!WriteUtf8File(CStringW(path), html + u"\r\n")) return false;
  const bool converted = OpenConverted(path, "html", CStringArray());
  ShellDelete(path);
  if (!converted) return false;
  // This host's converter marks nothing as artifact: cropping to the content is what is left to do.
  for (int i = 0; i < GetNumPages(); ++i) {
    CAcrobatPage page;
    ASFixedRect box;
    if (GetPage(page, i) && page.GetContentBBox(box, false)) page.SetCropBox(box);
  }
  return true;
}

bool CAcrobatDoc::CreateFromHtmlTemplate(const CStringW& templatePath, const CMapStringWToStringW& replacements) {
  CStringW text;
  if (!ReadTextFile(templatePath, text, TEXTFILE_FROM_MARK)) {
    LogMessage("Cannot open a template HTML file.");
    return false;
  }
  POSITION pos = replacements.GetStartPosition();
  while (pos != nullptr) {
    CStringW key, value;
    replacements.GetNextAssoc(pos, key, value);
    if (!key.IsEmpty()) text.Replace(key, value);
  }
  const CString path = TempHtmlPath("temp.htm");
  if (!WriteUtf8File(CStringW(path), text)) {
    LogMessage("Cannot create a temporary HTML file.");
    return false;
  }
  const bool converted = OpenConverted(path, "html", CStringArray());
  ShellDelete(path);
  return converted;
}
