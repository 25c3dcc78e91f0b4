// The parameters of the host's "WaterBackCmd" (a watermark or background on a document's pages), kept in
// a host cabinet, and the command run silently or through its own dialog. The host draws; this holder
// only writes the keys and reads the command's status (4 is failure).
#pragma once
#include "foundation/ColorValue.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CWaterBackParams {
 public:
  CWaterBackParams() : m_cab(nullptr) {}
  ~CWaterBackParams();
  CWaterBackParams(const CWaterBackParams&) = delete;
  CWaterBackParams& operator=(const CWaterBackParams&) = delete;

  void SetDefaults();
  // A "{filename} <<filecounter>>" stamp in 10-point Arial, 18 by 10 mm from the bottom left.
  void SetFileNameStampDefaults();
  bool SetText(const CStringW& text);
  void GetText(CStringW& text) const;
  void SetFont(const CString& name, double size);
  void GetFont(CString& name, double& size) const;
  void SetFontType(const CString& type, const CString& encoding);
  void GetFontType(CString& type, CString& encoding) const;
  void SetPageRange(int start, int end, bool even, bool odd);
  void GetPageRange(int& start, int& end, bool& even, bool& odd) const;
  void SetPosition(double horizontal, double vertical, int horizontalAlign, int verticalAlign);
  void GetPosition(double& horizontal, double& vertical, int& horizontalAlign, int& verticalAlign) const;
  void SetColorComponents(double c1, double c2, double c3, double c4);
  void GetColorComponents(double& c1, double& c2, double& c3, double& c4) const;
  void SetColor(const CColorValue& color);
  void GetColor(CColorValue& color) const;
  void SetOutputFolder(const CStringW& folder);
  void GetOutputFolder(CStringW& folder) const;
  // The sub-cabinet under the key of a cabinet file; other keys of the file stay when saving.
  bool LoadFromFile(const CString& path, const CString& key);
  bool SaveToFile(const CString& path, const CString& key) const;
  // The command's status; 4 when nothing ran.
  ASInt16 Run(PDDoc doc, const CString& path);
  void ShowDialog();
  ASInt16 SetInputs(AVCommand command, PDDoc doc, const CString& path);
  ASCab GetCab() const { return m_cab; }

 private:
  // A new command with the silent policy and a copy of the parameters; null when the host has none.
  AVCommand NewCommand() const;

  ASCab m_cab;
};
