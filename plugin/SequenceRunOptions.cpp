#include "plugin/SequenceRunOptions.h"

#include "foundation/TextSplitting.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// Handler names found in sequences, and the names the same commands have on other host versions.
const char* const kAlternativeNames[][2] = {
    {"COMP:AddHeadFoot", "HeadFootCmd"},
    {"COMP:RemoveHeadFoot", "RemoveHeadFootCmd"},
    {"COMP:UpdateHeadFoot", "UpdateHeadFootCmd"},
    {"COMP:AddBackground", "BackgroundCmd"},
    {"COMP:RemoveBackground", "RemoveBackgroundCmd"},
    {"COMP:UpdateBackground", "UpdateBackgroundCmd"},
    {"COMP:AddWatermark", "WatermarkCmd"},
    {"COMP:RemoveWatermark", "RemoveWatermarkCmd"},
    {"COMP:UpdateWatermark", "UpdateWatermarkCmd"},
    {"COMP:AddBates", "BatesCmd"},
    {"COMP:RemoveBates", "RemoveBatesCmd"},
    {"Cpt:CapturePages", "PaperCapture"},
    {"CALS:Preflight", "CALS_PREFLIGHT_CMD"},
    {"Adobe:FindsFormFields", "FindsFormFields"},
    {"DIGSIG:SanitizeDocument", "SanitizeDocument"},
    {"Scan:OPT", "OptimizeScan"},
    {"Annots:Tool:ApplyRedactionsMenuItem", "ApplyRedactionsCmd"},
    {"RemoveHiddenInfo", "ExamineDocCmd"},
    {"AddFileAttachment", "AttachFilesCmd"},
    {"AccCheck:DoCheck", "AccessibilityCheck"},
    {"Adobe:MakeAccessible", "MakeAccessible"},
    {"FlattenLayers", "FlattenOCGs"},
    {"ImportAsLayer", "OptContImport"},
};

}  // namespace

CSequenceRunOptions::CSequenceRunOptions()
    : m_bHasAlternativeInput(false), m_bHasAlternativeOutput(false), m_bNoSubfolders(false) {
  for (const auto& pair : kAlternativeNames)
    m_mapAlternativeNames.SetAt(ASAtomFromString(pair[0]), ASAtomFromString(pair[1]));
}

CSequenceRunOptions::~CSequenceRunOptions() = default;

ASAtom CSequenceRunOptions::GetCurrentHandlerName(ASAtom handlerName) const {
  ASAtom alternative = 0;
  return m_mapAlternativeNames.Lookup(handlerName, alternative) ? alternative : 0;
}

bool CSequenceRunOptions::SetAllowedExtensions(const CString& list) {
  m_arrAllowedExtensions.RemoveAll();
  SplitString(list, ",;", m_arrAllowedExtensions);
  return m_arrAllowedExtensions.GetSize() > 0;
}

CConversionContext::CConversionContext() : m_pDoc(nullptr), m_bDone(false), m_bDontOverwrite(false) {}
