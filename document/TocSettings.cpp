#include "document/TocSettings.h"

#include <string>

#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

namespace {

const int kSettingsVersion = 2;
const int kTemplateVersion = 1;
const int kLeaderPairs = 100;
const int kLevels = 8;

CStringW DefaultStyleSheet() {
  std::u16string css =
      u"/* DEFAULT SETTINGS: TOC WITH PAGE NUMBERS AND LEADERS */ \n"
      u"body { color: #404040; padding:1cm; padding-top:0cm; font-family:Helvetica; font-size: medium; }\n"
      u"ol.toc { max-width: 100%; padding: 0; overflow-x: hidden; list-style: none; }\n"
      u"ol.toc li.item::after { float: left; width: 0; white-space: nowrap; content: \"";
  for (int i = 0; i < kLeaderPairs; ++i) css += u". ";
  css +=
      u"\"}\n"
      u"span.label { padding-right: 0.33em; background: white; }\n"
      u"span.page { float: right; padding-left: 0.33em; background: white; position: relative; z-index: 1 }\n"
      u"h1 { font-size: 40pt; border-bottom: 0.2cm solid; }\n"
      u"a { text-decoration:none; color: #404040; }\n"
      u"#level1 { font-size: x-large; margin-top: 0.20cm; margin-bottom: 0.20cm; }\n";
  for (int level = 2; level <= kLevels; ++level) {
    const std::string rule =
        "#level" + std::to_string(level) + " { margin-left: " + std::to_string(level - 1) + "cm; }\n";
    css.append(rule.begin(), rule.end());
  }
  return CStringW(css.c_str());
}

void PutTexts(ASCab cab, const CStringW& css, const CStringW& header, const CStringW& footer,
              const CStringW& bookmark, const CStringW& coverPageFile) {
  PutCabStringW("CSS", cab, css);
  PutCabStringW("Header", cab, header);
  PutCabStringW("Footer", cab, footer);
  PutCabStringW("Bookmark", cab, bookmark);
  PutCabStringW("CoverPageFile", cab, coverPageFile);
}

void GetTexts(ASCab cab, CStringW& css, CStringW& header, CStringW& footer, CStringW& bookmark,
              CStringW& coverPageFile) {
  css = GetCabStringW("CSS", cab, CStringW());
  header = GetCabStringW("Header", cab, CStringW());
  footer = GetCabStringW("Footer", cab, CStringW());
  bookmark = GetCabStringW("Bookmark", cab, CStringW());
  coverPageFile = GetCabStringW("CoverPageFile", cab, CStringW());
}

}  // namespace

CTocSettings::CTocSettings() { ResetTocSettings(*this); }

bool GetDefaultTocTemplate(CStringW& css, CStringW& header, CStringW& footer) {
  css = DefaultStyleSheet();
  header = u"<h1>Contents</h1>\n";
  footer = u"<hr>";
  return true;
}

void ResetTocSettings(CTocSettings& settings) {
  GetDefaultTocTemplate(settings.CSS, settings.Header, settings.Footer);
  settings.Bookmark.Empty();
  settings.PadToEven = false;
  settings.InsertTOCAtPage = 0;
  settings.InsertCoverPage = false;
  settings.CoverPageFile.Empty();
}

void LoadTocSettings(CTocSettings& settings, ASCab cab) {
  ASCabGetInt(cab, "Version", 0);  // every version so far reads the same
  GetTexts(cab, settings.CSS, settings.Header, settings.Footer, settings.Bookmark, settings.CoverPageFile);
  settings.InsertCoverPage = ASCabGetBool(cab, "InsertCoverPage", false) != 0;
  settings.InsertTOCAtPage = ASCabGetInt(cab, "InsertTOCAtPage", 0);
  settings.PadToEven = ASCabGetBool(cab, "PadToEven", false) != 0;
}

void SaveTocSettings(const CTocSettings& settings, ASCab cab) {
  ASCabPutInt(cab, "Version", kSettingsVersion);
  PutTexts(cab, settings.CSS, settings.Header, settings.Footer, settings.Bookmark, settings.CoverPageFile);
  ASCabPutBool(cab, "InsertCoverPage", settings.InsertCoverPage);
  ASCabPutInt(cab, "InsertTOCAtPage", settings.InsertTOCAtPage);
  ASCabPutBool(cab, "PadToEven", settings.PadToEven);
}

bool LoadTocTemplate(const CStringW& path, CStringW& css, CStringW& header, CStringW& footer, CStringW& bookmark,
                     CStringW& coverPageFile) {
  css.Empty();
  header.Empty();
  footer.Empty();
  bookmark.Empty();
  coverPageFile.Empty();
  CCabFile cab;
  cab.Attach(LoadCabFromFileW(path));
  if (!cab.IsValid()) return false;
  GetTexts(cab.GetCab(), css, header, footer, bookmark, coverPageFile);
  return true;
}

bool SaveTocTemplate(const CStringW& path, const CStringW& css, const CStringW& header, const CStringW& footer,
                     const CStringW& bookmark, const CStringW& coverPageFile) {
  CCabFile cab;
  cab.Attach(ASCabNew());
  ASCabPutInt(cab.GetCab(), "Version", kTemplateVersion);
  PutTexts(cab.GetCab(), css, header, footer, bookmark, coverPageFile);
  return SaveCabToFileW(path, cab.GetCab());
}
