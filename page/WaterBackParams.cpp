#include "page/WaterBackParams.h"

#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "foundation/FileNames.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const char kCommand[] = "WaterBackCmd";
const ASInt16 kNothingRan = 4;

CString AtomText(ASCab cab, const char* key, const char* fallback) {
  const ASAtom atom = cab ? ASCabGetAtom(cab, key, ASAtomNull) : ASAtomNull;
  return atom == ASAtomNull ? CString(fallback) : CString(ASAtomGetString(atom));
}

// A host-allocated copy of a narrow text, which the cabinet takes over.
char* HostString(const CString& text) {
  char* copy = static_cast<char*>(ASmalloc(static_cast<ASSize_t>(text.GetLength() + 1)));
  memcpy(copy, text.GetString(), static_cast<size_t>(text.GetLength() + 1));
  return copy;
}

}  // namespace

CWaterBackParams::~CWaterBackParams() {
  if (m_cab) ASCabDestroy(m_cab);
}

void CWaterBackParams::SetDefaults() {
  if (!m_cab) m_cab = ASCabNew();
  auto atom = [&](const char* key, const char* value) { ASCabPutAtom(m_cab, key, ASAtomFromString(value)); };
  atom("FONT_NAME", "Arial");
  ASCabPutDouble(m_cab, "FONT_SIZE", 35.0);
  atom("FONT_TYPE", "TrueType");
  atom("FONT_ENCODING", "WinAnsiEncoding");
  atom("FONT_CHARSET", "");
  atom("COLORSPACE", "DeviceRGB");
  ASCabPutDouble(m_cab, "COLOR1", 0);
  ASCabPutDouble(m_cab, "COLOR2", 0);
  ASCabPutDouble(m_cab, "COLOR3", 0);
  ASCabPutDouble(m_cab, "COLOR4", 1.0);
  ASCabPutInt(m_cab, "START", -1);
  ASCabPutInt(m_cab, "END", -1);
  ASCabPutBool(m_cab, "EVEN", true);
  ASCabPutBool(m_cab, "ODD", true);
  ASCabPutDouble(m_cab, "HORIZ_VALUE", 0);
  ASCabPutDouble(m_cab, "VERT_VALUE", 0);
  ASCabPutInt(m_cab, "HORIZ_ALIGN", 1);
  ASCabPutInt(m_cab, "VERT_ALIGN", 1);
  ASCabPutInt(m_cab, "ROTATION", 45);
  ASCabPutDouble(m_cab, "SCALE", 1.0);
  ASCabPutDouble(m_cab, "OPACITY", 1.0);
  ASCabPutInt(m_cab, "UNITS", 1);
  ASCabPutInt(m_cab, "TEXT_ALIGN", 0);
  ASCabPutInt(m_cab, "SRCPAGE", -1);
  const struct {
    const char* key;
    bool value;
  } flags[] = {{"ANNOT", false},   {"BACKGROUND", false}, {"WATERMARK", true}, {"FIXED_PRINT", false},
               {"FROM_FILE", false}, {"ON_PRINT", true},     {"ON_SCREEN", true}, {"REPLACE", false},
               {"Underline", false}};
  for (const auto& f : flags) ASCabPutBool(m_cab, f.key, f.value);
}

void CWaterBackParams::SetFileNameStampDefaults() {
  SetDefaults();
  SetText(CStringW(u"{filename} <<filecounter>>"));
  SetPosition(18.0, 10.0, 0, 2);
  ASCabPutInt(m_cab, "ROTATION", 0);
  SetFont("Arial", 10.0);
  ASCabPutInt(m_cab, "UNITS", 2);
}

bool CWaterBackParams::SetText(const CStringW& text) { return m_cab && PutCabStringW("SRCTEXT", m_cab, text); }

void CWaterBackParams::GetText(CStringW& text) const {
  text = m_cab ? GetCabStringW("SRCTEXT", m_cab, CStringW()) : CStringW();
}

void CWaterBackParams::SetFont(const CString& name, double size) {
  if (!m_cab) return;
  ASCabPutAtom(m_cab, "FONT_NAME", ASAtomFromString(name.GetString()));
  ASCabPutDouble(m_cab, "FONT_SIZE", size);
}

void CWaterBackParams::GetFont(CString& name, double& size) const {
  name = AtomText(m_cab, "FONT_NAME", "Arial");
  size = m_cab ? ASCabGetDouble(m_cab, "FONT_SIZE", 9.0) : 9.0;
}

void CWaterBackParams::SetFontType(const CString& type, const CString& encoding) {
  if (!m_cab) return;
  if (!encoding.IsEmpty()) ASCabPutAtom(m_cab, "FONT_ENCODING", ASAtomFromString(encoding.GetString()));
  if (!type.IsEmpty()) ASCabPutAtom(m_cab, "FONT_TYPE", ASAtomFromString(type.GetString()));
}

void CWaterBackParams::GetFontType(CString& type, CString& encoding) const {
  type = AtomText(m_cab, "FONT_TYPE", "True Type");
  encoding = AtomText(m_cab, "FONT_ENCODING", "ANSI");
}

void CWaterBackParams::SetPageRange(int start, int end, bool even, bool odd) {
  if (!m_cab) return;
  ASCabPutInt(m_cab, "START", start);
  ASCabPutInt(m_cab, "END", end);
  ASCabPutBool(m_cab, "EVEN", even);
  ASCabPutBool(m_cab, "ODD", odd);
}

void CWaterBackParams::GetPageRange(int& start, int& end, bool& even, bool& odd) const {
  start = m_cab ? ASCabGetInt(m_cab, "START", 0) : 0;
  end = m_cab ? ASCabGetInt(m_cab, "END", -1) : -1;
  even = m_cab ? ASCabGetBool(m_cab, "EVEN", true) != 0 : true;
  odd = m_cab ? ASCabGetBool(m_cab, "ODD", true) != 0 : true;
}

void CWaterBackParams::SetPosition(double horizontal, double vertical, int horizontalAlign, int verticalAlign) {
  if (!m_cab) return;
  ASCabPutDouble(m_cab, "HORIZ_VALUE", horizontal);
  ASCabPutDouble(m_cab, "VERT_VALUE", vertical);
  ASCabPutInt(m_cab, "HORIZ_ALIGN", horizontalAlign);
  ASCabPutInt(m_cab, "VERT_ALIGN", verticalAlign);
}

void CWaterBackParams::GetPosition(double& horizontal, double& vertical, int& horizontalAlign,
                                   int& verticalAlign) const {
  horizontal = m_cab ? ASCabGetDouble(m_cab, "HORIZ_VALUE", 0) : 0;
  vertical = m_cab ? ASCabGetDouble(m_cab, "VERT_VALUE", 0) : 0;
  horizontalAlign = m_cab ? ASCabGetInt(m_cab, "HORIZ_ALIGN", 0) : 0;
  verticalAlign = m_cab ? ASCabGetInt(m_cab, "VERT_ALIGN", 2) : 2;
}

void CWaterBackParams::SetColorComponents(double c1, double c2, double c3, double c4) {
  if (!m_cab) return;
  ASCabPutDouble(m_cab, "COLOR1", c1);
  ASCabPutDouble(m_cab, "COLOR2", c2);
  ASCabPutDouble(m_cab, "COLOR3", c3);
  ASCabPutDouble(m_cab, "COLOR4", c4);
  ASCabPutAtom(m_cab, "COLORSPACE", ASAtomFromString("DeviceRGB"));
}

void CWaterBackParams::GetColorComponents(double& c1, double& c2, double& c3, double& c4) const {
  c1 = m_cab ? ASCabGetDouble(m_cab, "COLOR1", 0) : 0;
  c2 = m_cab ? ASCabGetDouble(m_cab, "COLOR2", 0) : 0;
  c3 = m_cab ? ASCabGetDouble(m_cab, "COLOR3", 0) : 0;
  c4 = m_cab ? ASCabGetDouble(m_cab, "COLOR4", 0) : 0;
}

void CWaterBackParams::SetColor(const CColorValue& color) {
  double c[4];
  color.GetComponents(c);
  SetColorComponents(c[0], c[1], c[2], c[3]);
}

void CWaterBackParams::GetColor(CColorValue& color) const {
  double c1, c2, c3, c4;
  GetColorComponents(c1, c2, c3, c4);
  color.SetRGB(c1, c2, c3);
}

void CWaterBackParams::SetOutputFolder(const CStringW& folder) {
  if (m_cab) PutCabStringW("ZENDRIK_OUTPUT_FOLDER", m_cab, folder);
}

void CWaterBackParams::GetOutputFolder(CStringW& folder) const {
  if (m_cab) folder = GetCabStringW("ZENDRIK_OUTPUT_FOLDER", m_cab, CStringW());
}

bool CWaterBackParams::LoadFromFile(const CString& path, const CString& key) {
  if (!m_cab) SetFileNameStampDefaults();
  if (path.IsEmpty() || key.IsEmpty()) return false;
  ASCab file = LoadCabFromFile(path);
  if (!file) return false;
  ASCab stored = ASCabGetCab(file, key.GetString());
  if (stored) ASCabCopy(stored, m_cab);
  ASCabDestroy(file);
  return stored != nullptr;
}

bool CWaterBackParams::SaveToFile(const CString& path, const CString& key) const {
  if (!m_cab || path.IsEmpty() || key.IsEmpty()) return false;
  ASCab file = LoadCabFromFile(path);
  if (!file) file = ASCabNew();
  ASCabPutCab(file, key.GetString(), ASCabDup(m_cab));
  const bool saved = SaveCabToFile(path, file);
  ASCabDestroy(file);
  return saved;
}

AVCommand CWaterBackParams::NewCommand() const {
  AVCommand command = AVCommandNew(ASAtomFromString(kCommand));
  if (!command) return nullptr;
  ASCab config = ASCabNew();
  ASCabPutInt(config, "UIPolicy", 3);
  AVCommandSetConfig(command, config);
  ASCabDestroy(config);
  ASCab params = ASCabNew();
  ASCabPutCab(params, kCommand, ASCabDup(m_cab));
  AVCommandSetParams(command, params);
  ASCabDestroy(params);
  return command;
}

ASInt16 CWaterBackParams::Run(PDDoc doc, const CString& path) {
  ASInt16 status = kNothingRan;
  if (!m_cab) return status;
  AVCommand command = nullptr;
  DURING
    command = NewCommand();
    if (command) {
      SetInputs(command, doc, path);
      status = static_cast<ASInt16>(AVCommandExecute(command));
    }
  HANDLER
  END_HANDLER
  if (command) AVCommandDestroy(command);
  return status;
}

void CWaterBackParams::ShowDialog() {
  if (!m_cab) return;
  AVCommand command = nullptr;
  DURING
    command = NewCommand();
    if (command && AVCommandShowDialog(command) != kNothingRan) {
      ASCab params = ASCabNew();
      AVCommandGetParams(command, params);
      ASCab edited = ASCabGetCab(params, kCommand);
      ASCabCopy(edited ? edited : params, m_cab);
      ASCabDestroy(params);
    }
  HANDLER
  END_HANDLER
  if (command) AVCommandDestroy(command);
}

ASInt16 CWaterBackParams::SetInputs(AVCommand command, PDDoc doc, const CString& path) {
  ASCab inputs = ASCabNew();
  const CString title = GetFileTitle(path);
  ASCabPutString(inputs, "BaseFileName", HostString(title));
  ASCabPutString(inputs, "OrigExtension", HostString(GetFileExtension(path)));
  ASCabPutText(inputs, "BaseFileNameASText", StringToASText(title.GetString()));
  ASCabPutPointer(inputs, "PDDoc", "PDDoc", doc, nullptr);
  ASInt16 status = kNothingRan;
  DURING
    status = static_cast<ASInt16>(AVCommandSetInputs(command, inputs));
  HANDLER
  END_HANDLER
  ASCabDestroy(inputs);
  return status;
}
