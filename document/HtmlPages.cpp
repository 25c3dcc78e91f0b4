/*
 * Turns generated HTML into PDF pages: a processing summary, pages made from HTML code or a
 * template, and a contents list put in front of the open document. Each path writes UTF-8 text to
 * a file and has the document class convert it; apart from the summary's HTML, which goes to the
 * caller's path, that file is temporary and deleted after the conversion. Contents entries are
 * linked in two steps: WriteTocItem writes placeholder links holding object numbers, and
 * CreateTableOfContents has them resolved once the pages are in the document.
 */
#include "document/HtmlPages.h"

#include <ctime>

#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"
#include "document/Conversion.h"
#include "document/LinkProcessing.h"
#include "document/PageSelection.h"
#include "document/TocSettings.h"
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
  // A path that cannot be mapped is only turned into UTF-8, so its backslashes and colon come out
  // as %5C and %3A.
  if (!QvWindowsToLinuxPath(std::u16string(path.GetString()), linuxPath)) linuxPath = QvUtf16ToUtf8(path.GetString());
  static const char digits[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : linuxPath) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      url.push_back(static_cast<char>(c));
    } else {
      // The high four bits pick the first hex digit and the low four the second: a space, 0x20,
      // becomes %20. A character of several UTF-8 bytes gives one group per byte, so é (C3 A9)
      // becomes %C3%A9.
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
  // The name is appended before the uniqueness step, because the longer name is a different file
  // that may already exist.
  path += name;
  MakeUniqueFileName(path);
  return path;
}

// Success needs the close to succeed as well as the write; a write exception is turned into false
// after closing the file.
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
  // When the local time cannot be had or does not fit the buffer, the date is left empty and the
  // summary is still written.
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
  // Runs before anything can fail, so a false return also means that the document held before is
  // closed.
  Close();
  const CString path = TempHtmlPath("code.htm");
  if (!WriteUtf8File(CStringW(path), html + u"\r\n")) return false;
  const bool converted = OpenConverted(path, "html", CStringArray());
  // Deleted before the result is tested, so a failed conversion leaves no temporary file either.
  ShellDelete(path);
  if (!converted) return false;
  // This host's converter marks nothing as artifact: cropping to the content is what is left to do.
  for (int i = 0; i < GetNumPages(); ++i) {
    CAcrobatPage page;
    ASFixedRect box;
    // A page without a content box keeps the crop box it has and does not make the call fail.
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
    // Values go in as they are, so markup in them takes effect. Keys are applied one after another
    // in the map's own order; a value containing a key that comes later is itself changed, so keys
    // should not occur in values.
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

bool WriteTocItem(CTextFileWrite& file, PDBookmark bookmark, int pageOffset) {
  const CAcrobatBookmark item(bookmark);
  CStringW title;
  item.GetTitleW(title, true);
  XmlEscapeInPlaceW(title);
  // The object number ties the entry to its bookmark; it goes into the "aaaa" link that is
  // resolved later, also for an entry without a page.
  const int id = static_cast<int>(CosObjGetID(PDBookmarkGetCosObj(bookmark)));
  const int level = static_cast<int>(PDBookmarkGetIndent(bookmark));
  int page = -1;
  CStringW line;
  if (item.GetDestPageNum(page) && page >= 0) {
    // The destination page is 0-based and the offset is the number of pages to be put in front:
    // page 4 with an offset of 3 prints 4 + 1 + 3 = 8.
    line.Format(u"<li class=\"item\" id=\"level%d\"><a href=\"aaaa%d\"><span class=\"label\">%s</span>"
                u"<span class=\"page\">%d</span></a></li>",
                level + 1, id, title.GetString(), page + 1 + pageOffset);
  } else {
    line.Format(u"<li class=\"nopage\" id=\"level%d\"><a href=\"aaaa%d\"><span class=\"label\">%s</span></a></li>",
                level + 1, id, title.GetString());
  }
  file.WriteW((line + u"\r\n").GetString());
  return true;
}

// Reads the bookmarks of this document but converts into the target, so this document stays
// unchanged and the method can run more than once.
bool CAcrobatDoc::BuildTocDocument(CAcrobatDoc& target, const CStringW& css, const CStringW& header,
                                   const CStringW& footer, int pageOffset) {
  CStringW defaults[3];
  GetDefaultTocTemplate(defaults[0], defaults[1], defaults[2]);
  CStringW parts[3] = {css, header, footer};
  // Each part falls back to its default on its own: white space alone counts as empty, and a given
  // style sheet can be combined with the default header and footer.
  for (int i = 0; i < 3; ++i) {
    parts[i].Trim();
    if (parts[i].IsEmpty()) parts[i] = defaults[i];
  }
  const CString path = TempHtmlPath("toc.htm");
  CTextFileWrite file;
  if (!file.Open(CStringW(path), TEXTFILE_UTF8, false)) return false;
  bool written = false;
  try {
    file.WriteW(u"<!DOCTYPE html>\n<html><head><style>\n\r\n");
    file.WriteW((parts[0] + u"\r\n").GetString());
    file.WriteW(u"\n</style></head><body>\n\r\n");
    if (!parts[1].IsEmpty()) file.WriteW(parts[1].GetString());
    file.WriteW(u"<ol class=\"toc\">");
    PDBookmark root;
    CPDBookmarkArray bookmarks;
    if (m_pdDoc) CAcrobatBookmark(GetBookmarkRoot(root)).CollectDescendants(bookmarks);
    for (INT_PTR i = 0; i < bookmarks.GetSize(); ++i) WriteTocItem(file, bookmarks[i], pageOffset);
    file.WriteW(u"</ol>");
    if (!parts[2].IsEmpty()) file.WriteW(parts[2].GetString());
    file.WriteW(u"\n</body>\n</html>\r\n");
    written = file.Close() != 0;
  } catch (const CTextFileException&) {
    file.Close();
  }
  // Conversion is tried only after a complete write and close; an exception from any write, those
  // in WriteTocItem included, leaves "written" false.
  const bool converted = written && target.OpenConverted(path, "html", CStringArray());
  ShellDelete(path);
  return converted;
}

namespace {

// The new last top-level bookmark moved in front of the first one.
bool AddFirstBookmark(CAcrobatDoc& doc, const CStringW& title) {
  PDBookmark root;
  doc.GetBookmarkRoot(root);
  const PDBookmark first = PDBookmarkGetFirstChild(root);
  if (!PDBookmarkIsValid(first)) {
    // Added with a blank title and then named through SetTitle, which takes the wide text. With no
    // other bookmark there is nothing to move.
    doc.AddBookmarkAtLevel(CString(" "), 0, 0);
    const PDBookmark only = PDBookmarkGetFirstChild(root);
    return PDBookmarkIsValid(only) && CAcrobatBookmark(only).SetTitle(title);
  }
  doc.AddBookmarkAtLevel(CString(" "), 0, 0);
  PDBookmark added = first;
  // Walks the siblings to the last one, where the new bookmark was appended.
  for (PDBookmark next = added; PDBookmarkIsValid(next); next = PDBookmarkGetNext(next)) added = next;
  if (!PDBookmarkIsValid(added) || !CAcrobatBookmark(added).SetTitle(title)) return false;
  if (!PDBookmarkEqual(first, added)) {
    // Taken out of the chain before it is linked in again ahead of the old first one.
    PDBookmarkUnlink(added);
    PDBookmarkAddPrev(first, added);
  }
  return true;
}

}  // namespace

bool CAcrobatDoc::CreateTableOfContents(const CStringW& css, const CStringW& header, const CStringW& footer,
                                        const CStringW& bookmarkTitle, const CStringW& coverFile, bool padToEven) {
  if (!m_pdDoc) return false;
  CAcrobatDoc cover;
  int coverPages = 0;
  // A cover that cannot be opened is left out, and the contents are still made.
  if (!coverFile.IsEmpty() && cover.OpenW(coverFile)) coverPages = cover.GetNumPages();
  // A first pass counts the contents pages, so that the printed numbers count every page put in front.
  int total = coverPages;
  {
    CAcrobatDoc draft;
    if (!BuildTocDocument(draft, css, header, footer, coverPages)) return false;
    total += draft.GetNumPages();
  }
  bool padded = false;
  // Example: 2 cover pages and 3 contents pages make 5, padded to 6, so the document's first page
  // is printed as 7.
  if (padToEven && total % 2 == 1) {
    ++total;
    padded = true;
  }
  CAcrobatDoc contents;
  // The second pass differs from the draft only in the offset; the printed numbers hold as long as
  // it yields the same page count. It must run before the insertion below, which would shift the
  // bookmarks' pages and count the offset twice.
  if (!BuildTocDocument(contents, css, header, footer, total)) return false;
  if (coverPages >= 1) {
    if (!contents.InsertPages(cover, -1, 0, coverPages)) return false;
    cover.Close();
  }
  const int n = contents.GetNumPages();
  // From here on the document itself is changed, and a later false return leaves the inserted
  // pages in place.
  if (!InsertPages(contents, -1, 0, n)) return false;
  // With padding, total is n + 1, so total - 2 is the 0-based index of the last front page: 6 - 2
  // = 4 for five pages.
  if (padded && !InsertBlankPage(total - 2)) return false;
  CPageSelection front;
  // Limits the link pass to the cover and contents pages, 0 to n - 1; the padding page and the
  // original pages stay out of it.
  front.FirstPage = 0;
  front.LastPage = n - 1;
  front.PageSubset = 0;
  front.PageSelection = 2;
  front.FirstPageExpression.Empty();
  front.LastPageExpression.Empty();
  PDDoc self = m_pdDoc;
  if (!ProcessLinks(front, ResolvePlaceholderLinkProc, nullptr, &self)) return false;
  for (int i = 0; i < n; ++i) {
    CAcrobatPage page;
    if (GetPage(page, i)) page.RemoveMarkedContent("Artifact");
  }
  // Added last, since a bookmark made before the passes above would be listed in the contents
  // itself.
  if (!bookmarkTitle.IsEmpty() && !AddFirstBookmark(*this, bookmarkTitle)) return false;
  return true;
}
