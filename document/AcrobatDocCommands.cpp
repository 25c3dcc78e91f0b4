// Work handed to the host: its own batch commands run by name on the document, and scripts run through
// the forms table.
#include "document/AcrobatDoc.h"
#include "document/CommandInputs.h"
#include "document/FormField.h"
#include "document/HostCommandSettings.h"
#include "foundation/CabinetAccess.h"
#include "foundation/FileNames.h"
#include "foundation/ProgressPump.h"
#include "foundation/TextEncoding.h"
#include "page/CosObjectXml.h"
#include "page/WaterBackParams.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Hands work on the document to the host. Most methods set up a HostCommandRun whose fill callback
// writes the settings into the command's parameter cabinet, nested ones through MergeAt, and
// RunHostCommand then takes the command's name and gives the status that is returned. RunScript
// and RunScriptW go through the forms table instead. The last functions run no command: they write
// the XFA form to a file, release the document and look up a name.
double FixedValue(ASFixed value) { return static_cast<double>(ASFixedToFloat(value)); }

void PutAtom(ASCab cab, const char* key, const CString& text) { ASCabPutAtom(cab, key, ASAtomFromString(text)); }

// Merges a cabinet built by `fill` into the parameters at the key path.
template <class Fill>
void MergeAt(ASCab params, const char* path, Fill fill) {
  // The temporary cabinet stays owned here and is destroyed on both paths; the exception is raised
  // again so that a failed fill does not pass for a finished one.
  ASCab cab = ASCabNew();
  DURING
    fill(cab);
    PutCabAtPath(params, path, cab, true);
  HANDLER
    ASCabDestroy(cab);
    RERAISE();
  END_HANDLER
  ASCabDestroy(cab);
}

const char* BatesFieldPath(const CBatesSettings& s) {
  static const char* const kHeader[] = {"HeadFoot/HEADER/Head/LEFT", "HeadFoot/HEADER/Head/CENTER",
                                        "HeadFoot/HEADER/Head/RIGHT"};
  static const char* const kFooter[] = {"HeadFoot/FOOTER/Foot/LEFT", "HeadFoot/FOOTER/Foot/CENTER",
                                        "HeadFoot/FOOTER/Foot/RIGHT"};
  // 0, 1 and 2 are left, centre and right: Alignment 2 with InFooter 1 gives
  // HeadFoot/FOOTER/Foot/RIGHT. Any other alignment has no path.
  if (s.Alignment < 0 || s.Alignment > 2) return nullptr;
  return s.InFooter != 0 ? kFooter[s.Alignment] : kHeader[s.Alignment];
}

}  // namespace

ASUns16 CAcrobatDoc::ExecuteJavaScript(const char* script) {
  // The narrow script in the host's default encoding.
  HostCommandRun run;
  run.fill = [&](ASCab params) {
    // A null script is passed on as an empty one.
    ASCabPutText(params, "ScriptCode", StringToASText(script ? script : ""));
    ASCabPutText(params, "ScriptName", StringToASTextW(CStringW()));
  };
  return static_cast<ASUns16>(RunHostCommand("JavaScript", m_pdDoc, GetFilePath(), run));
}

ASUns16 CAcrobatDoc::ExecuteJavaScriptW(const CStringW& script) {
  return static_cast<ASUns16>(RunJavaScriptCommand(m_pdDoc, script));
}

ASUns16 CAcrobatDoc::AddBatesNumbers(const CBatesSettings& s) {
  HostCommandRun run;
  run.fromCurrentParams = true;
  run.fill = [&](ASCab params) {
    // Without a path for the alignment only this field's cabinet is left out; the general settings
    // below are still written and the command is still run.
    if (const char* fieldPath = BatesFieldPath(s)) {
      MergeAt(params, fieldPath, [&](ASCab cab) {
        ASCabPutInt(cab, "0BatesNumDigits", s.NumDigits);
        PutCabStringW("0BatesPrefix", cab, s.Prefix);
        ASCabPutInt(cab, "0BatesStartNum", s.StartNumber);
        PutCabStringW("0BatesSuffix", cab, s.Suffix);
        ASCabPutInt(cab, "0Field", 1);
        PutAtom(cab, "0FontCharSet", "Roman");
        PutAtom(cab, "0FontEncoding", "WinAnsiEncoding");
        PutAtom(cab, "0FontName", s.FontName);
        PutAtom(cab, "0FontType", s.FontType);
        ASCabPutDouble(cab, "0FontSize", s.FontSize);
        ASCabPutInt(cab, "0Style", 6);
      });
    }
    // Prefix, suffix, digits and font are written here as well as in the field's cabinet, so a
    // change to how one of them is passed belongs in both places.
    MergeAt(params, "HeadFoot", [&](ASCab cab) {
      PutAtom(cab, "DefaultFontCharSet", "Roman");
      PutAtom(cab, "DefaultFontEncoding", "WinAnsiEncoding");
      PutAtom(cab, "DefaultFontName", s.FontName);
      PutAtom(cab, "DefaultFontType", s.FontType);
      ASCabPutDouble(cab, "DefaultFontSize", s.FontSize);
      ASCabPutInt(cab, "NumDigits", s.NumDigits);
      ASCabPutBool(cab, "Even", true);
      ASCabPutBool(cab, "Odd", true);
      ASCabPutInt(cab, "PageNumStart", 0);
      PutCabStringW("Prefix", cab, s.Prefix);
      PutCabStringW("Suffix", cab, s.Suffix);
      ASCabPutBool(cab, "Underline", s.Underline);
      ASCabPutBool(cab, "Replace", s.Replace);
      static const char* const kColors[] = {"Color1", "Color2", "Color3", "Color4"};
      for (int i = 0; i < 4; ++i) ASCabPutDouble(cab, kColors[i], FixedValue(s.Color[i]));
      PutAtom(cab, "ColorSpace", "DeviceRGB");
    });
    MergeAt(params, "HeadFootCmd", [&](ASCab cab) {
      ASCabPutInt(cab, "START", s.StartPage);
      ASCabPutInt(cab, "END", s.EndPage);
      ASCabPutDouble(cab, "BottomMargin", s.BottomMargin);
      ASCabPutDouble(cab, "LeftMargin", s.LeftMargin);
      ASCabPutDouble(cab, "RightMargin", s.RightMargin);
      ASCabPutDouble(cab, "TopMargin", s.TopMargin);
    });
  };
  return static_cast<ASUns16>(RunHostCommand("BatesCmd", m_pdDoc, GetFilePath(), run));
}

ASUns16 CAcrobatDoc::ApplyWatermark(const CWatermarkSettings& s) {
  HostCommandRun run;
  run.fromCurrentParams = true;
  run.fill = [&](ASCab params) {
    MergeAt(params, "WaterBackCmd", [&](ASCab cab) {
      ASCabPutBool(cab, "WATERMARK", s.IsWatermark);
      ASCabPutInt(cab, "UNITS", 1);
      ASCabPutInt(cab, "START", s.Pages.FirstPage);
      ASCabPutInt(cab, "END", s.Pages.LastPage);
      ASCabPutInt(cab, "SRCPAGE", s.SourcePage);
      ASCabPutDouble(cab, "SCALE", s.Scale);
      ASCabPutDouble(cab, "OPACITY", s.Opacity);
      ASCabPutDouble(cab, "VERT_VALUE", s.VertValue);
      ASCabPutDouble(cab, "HORIZ_VALUE", s.HorizValue);
      ASCabPutInt(cab, "VERT_ALIGN", s.VertAlign);
      ASCabPutInt(cab, "ROTATION", s.Rotation);
      ASCabPutInt(cab, "HORIZ_ALIGN", s.HorizAlign);
      PutCabStringW("SRCTEXT", cab, s.Text);
      PutAtom(cab, "FONT_NAME", s.FontName);
      PutAtom(cab, "FONT_TYPE", s.FontType);
      PutAtom(cab, "FONT_ENCODING", s.FontEncoding);
      ASCabPutDouble(cab, "FONT_SIZE", s.FontSize);
      static const char* const kColors[] = {"COLOR1", "COLOR2", "COLOR3", "COLOR4"};
      for (int i = 0; i < 4; ++i) ASCabPutDouble(cab, kColors[i], FixedValue(s.TextColor.m_components[i]));
      PutAtom(cab, "COLORSPACE", "DeviceRGB");
      // The presence of a source file alone sets this flag; SRCTEXT is written in either case.
      ASCabPutBool(cab, "FROM_FILE", !s.SourceFile.IsEmpty());
    });
    // The source path is split, so C:\in\logo.pdf gives logo.pdf here and its folder in the next
    // key. Both keys go straight into the parameters, outside the WaterBackCmd cabinet.
    PutCabStringW("WaterBackCmd_SRC_FILE", params, s.SourceFile.IsEmpty() ? CStringW() : GetFileNameW(s.SourceFile));
    PutCabStringW("WaterBackCmd_SRC_PARENT", params, GetFolderWithSlashW(s.SourceFile));
  };
  return static_cast<ASUns16>(RunHostCommand("WatermarkCmd", m_pdDoc, GetFilePath(), run));
}

bool CAcrobatDoc::RunWaterBackCommand(CWaterBackParams& params) {
  if (!m_pdDoc) return false;
  // Only kAVCommandInError counts as failure, so a cancelled command also answers true.
  return params.Run(m_pdDoc, GetFilePath()) != kAVCommandInError;
}

ASUns16 CAcrobatDoc::RunOcr() {
  HostCommandRun run;
  run.fill = [](ASCab params) {
    ASCabPutBool(params, "ShowWarningDialog", false);
    ASCabPutInt(params, "Downsample", 600);
    ASCabPutInt(params, "Format", 0);
    ASCabPutInt(params, "Language", 26);
  };
  // The command is worked step by step here so that waiting window messages are handled between
  // steps and a cancel is noticed.
  run.execute = [](AVCommand cmd) {
    void* cancelData = nullptr;
    ASCancelProc cancel = AVCommandGetCancelProc(cmd, &cancelData);
    AVCommandStatus status;
    do {
      status = AVCommandWork(cmd);
      // The cancel procedure may be absent. A cancel leaves the loop with the last step's status,
      // which can still be kAVCommandWorking.
      if (cancel && cancel(cancelData)) break;
      PumpWaitingMessages(nullptr);
    } while (status == kAVCommandWorking);
    return status;
  };
  return static_cast<ASUns16>(RunHostCommand("PaperCapture", m_pdDoc, GetFilePath(), run));
}

ASUns16 CAcrobatDoc::ReduceFileSize() {
  if (!m_pdDoc) return kAVCommandInError;
  HostCommandRun run;
  run.withView = true;
  run.fill = [](ASCab params) { ASCabPutInt(params, "RFSCompatibility", 0); };
  return static_cast<ASUns16>(RunHostCommand("ReduceFileSize", m_pdDoc, GetFilePath(), run));
}

// Without the forms table the host has nothing to run a script with: false.
bool CAcrobatDoc::RunScript(const char* script) { return RunFormsTableScript(m_pdDoc, script); }

bool CAcrobatDoc::RunScriptW(const WCHAR* script, CStringW& result) {
  // Cleared first, so that the caller finds no old text after a failure.
  result.Empty();
  if (!script || !HasFormsTable()) return false;
  const CStringW text(script);
  int size = 0;
  // The script goes over as big-endian UTF-16 with a byte-order mark, which keeps characters
  // outside the system code page; the answer is read back as narrow text.
  char* buffer = MakeUtf16BEWithBOM(text.GetString(), text.GetLength(), size);
  if (!buffer) return false;
  char* answer = nullptr;
  bool ok = false;
  DURING
    AFExecuteThisScript(m_pdDoc, buffer, &answer);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  ASfree(buffer);
  // Reached after success and exception alike, so an answer already allocated is freed in both
  // cases. True from this method means only that the call raised nothing.
  if (answer) {
    result = CStringW(CString(answer));
    ASfree(answer);
  }
  return ok;
}

bool CAcrobatDoc::ExportXfaAsXml(const CString& path) {
  if (!HasXFAForm()) return false;
  CosObj xfa;
  GetXFAObject(xfa);
  CString text;
  // Empty text fails before the file is opened, because modeCreate would already have truncated an
  // existing one.
  if (!WriteCosObjectAsXml(&xfa, text, true, nullptr) || text.IsEmpty()) return false;
  CStdioFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone | CFile::typeText)) return false;
  try {
    file.WriteString(text);
    file.Close();
  } catch (CException* e) {
    // An MFC exception caught by pointer must be deleted; Abort then closes the file without
    // throwing again.
    e->Delete();
    file.Abort();
    return false;
  }
  return true;
}

void CAcrobatDoc::ReleaseDoc() {
  // Only an acquired document is released, and the cleared flag makes a second call do nothing.
  // m_pdDoc itself keeps its value.
  if (m_bAcquired && m_pdDoc) {
    PDDocRelease(m_pdDoc);
    m_bAcquired = false;
  }
}

bool NameTreeHasName(PDNameTree tree, const char* name) {
  if (!name) return false;
  int size = 0;
  char* text = TranslateToPdfText(name, false, size);
  if (!text) return false;
  CosObj value;
  const bool found = PDNameTreeGet(tree, text, size, &value) != 0;
  ASfree(text);
  // The name is looked up as PDF text, and an entry whose value is the null object counts as
  // missing.
  return found && !CosObjEqual(value, CosNewNull());
}
