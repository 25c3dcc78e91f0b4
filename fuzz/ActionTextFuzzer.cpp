// Fuzz target of the action text form and the XML readers of actions, on a document made for the run.
//
// Input: the first byte chooses the separator (tab, comma or "|"); the rest, as UTF-8, is read as an
// action text. Every record that has a list form is written, read again and written again: the two texts
// must agree, and the record read back holds the texts the first one held. The text is built into a host
// action, which is written back and turned into XML; the same input is then read as XML by the entry
// reader and the element reader.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "foundation/StringEscaping.h"
#include "foundation/XmlParsing.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A new two-page document now and then, so that the objects made by the runs do not pile up.
PDDoc Document() {
  static CAcrobatDoc* doc = nullptr;
  static int runs = 0;
  if (doc == nullptr || ++runs % 500 == 0) {
    delete doc;
    doc = new CAcrobatDoc();
    Check(doc->CreateNew());
    CAcrobatPage page;
    const ASFixedRect letter{0, Int32ToFixed(792), Int32ToFixed(612), 0};
    Check(doc->CreatePage(page, -1, letter) && doc->CreatePage(page, 0, letter));
  }
  return doc->m_pdDoc;
}

// A view item of 255 characters or more is not read as one (the parser's limit): such a record cannot
// come back from its list form.
bool ViewReadable(const CActionParseResult& r) {
  if (r.ViewMode != 6 || r.PageIndex < 0 || r.Kind == 3) return true;
  CStringW item = ExplicitViewText(r.FitType, r.Rect, r.Zoom, u',');
  DecodeNumericEntitiesW(item);
  return item.GetLength() < 255;
}

// The list form reads back every text it wrote, and the fit type of a view.
void CheckTextFields(const CActionParseResult& r, const CActionParseResult& back) {
  const bool target = r.Kind == 1 || r.Kind == 2 || r.Kind == 12;
  if (target && r.PageIndex < 0) Check(back.DestName == r.DestName);
  if (target && r.PageIndex >= 0 && r.ViewMode == 6) Check(back.FitType == r.FitType);
  if (r.Kind == 2 || r.Kind == 3) Check(back.FilePath == r.FilePath);
  if (r.Kind == 7) Check(back.Uri == r.Uri);
  if (r.Kind == 10 || r.Kind == 14) Check(back.Script == r.Script);
  if (r.Kind == 11) Check(back.MenuItem == r.MenuItem);
  if (r.Kind == 12) Check(back.Attachment == r.Attachment);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::ImportHostTables();
  if (size < 1 || size > 4096) return 0;
  static const WCHAR kSeparators[] = {u'\t', u',', u'|'};
  const WCHAR separator = kSeparators[data[0] % 3];
  const std::string bytes = qvfuzz::Text(data + 1, size - 1);
  const CStringW text(bytes.c_str());
  const PDDoc doc = Document();

  CAcrobatAction parser(PDAction{0, 0}, doc);
  CActionParseResultArray records;
  parser.ParseActionText(text, records, separator);
  for (INT_PTR i = 0; i < records.GetSize(); ++i) {
    const CActionParseResult& record = records[i];
    CStringW first;
    if (!record.GetListDescription(first) || !ViewReadable(record)) continue;
    CActionParseResult again;
    Check(parser.ParseSingleActionText(first, again, u','));
    CStringW second;
    Check(again.GetListDescription(second));
    Check(first == second);
    CheckTextFields(record, again);
    CStringW kind, detail;
    again.GetSummary(kind, detail);
  }

  CAcrobatAction built;
  CStringW message;
  if (built.CreateFromParsedText(doc, text, message, separator)) {
    CStringW written;
    built.GetDescriptionW(written, false, false, separator);
    CStringA kind;
    CStringArray lines;
    built.GetReadableDescription(kind, lines, false);
    CString xml;
    built.ToXml(xml);
    CAcrobatAction target;
    if (target.Create(doc, 1)) target.SetEntriesFromXml(xml);
  }

  // The readers leave host errors to their caller's frame, as the bookmark code has one.
  TiXmlDocument parsed;
  CString refused;
  ParseXmlText(bytes.c_str(), parsed, refused);
  DURING
    CAcrobatAction reader;
    if (reader.Create(doc, 1)) reader.SetEntriesFromXml(bytes.c_str());
    CAcrobatAction element;
    element.CreateFromXmlElement(doc, parsed.RootElement());
  HANDLER
  END_HANDLER
  return 0;
}
