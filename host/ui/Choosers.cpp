// The host's open-files and choose-folder dialogs: recorded with their title, filters and start folder,
// answered from the user-interface queues; Cancel without an answer.
#include <string>
#include <vector>

#include "host/api/HostImpl.h"
#include "host/api/core/HostFileSys.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostText.h"
#include "host/engine/core/Error.h"
#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"
#include "platform/win/WinUiAnswers.h"

namespace {

std::string Title(const AVOpenSaveDialogParamsRec* p) {
  return p != nullptr && p->windowTitle != nullptr ? QvUtf16ToUtf8(host::TextValue(p->windowTitle)) : std::string();
}

std::string StartFolder(const AVOpenSaveDialogParamsRec* p) {
  return p != nullptr && p->initialPathName != nullptr ? QvUtf16ToUtf8(host::PathWindows(p->initialPathName))
                                                       : std::string();
}

std::string Filters(const AVOpenSaveDialogParamsRec* p) {
  std::string s;
  if (p == nullptr || p->fileFilters == nullptr) return s;
  for (AVArraySize i = 0; i < p->numFileFilters; ++i) {
    const AVFileFilterRec* f = p->fileFilters[i];
    if (f == nullptr) continue;
    if (!s.empty()) s += "; ";
    s += f->filterDescription != nullptr ? QvUtf16ToUtf8(host::TextValue(f->filterDescription)) : std::string();
    s += " (";
    for (AVArraySize k = 0; k < f->numFileDescs; ++k) {
      // The extension field is not terminated when it fills all 32 bytes.
      const char* ext = f->fileDescs[k].extension;
      size_t n = 0;
      while (n < sizeof f->fileDescs[k].extension && ext[n] != '\0') ++n;
      s += (k == 0 ? "" : ",") + std::string(ext, n);
    }
    s += ")";
  }
  return s;
}

std::u16string WindowsForm(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return QvUtf8ToUtf16(path);
  return QvLinuxToWindowsPath(path);
}

}  // namespace

namespace host {
namespace api {

ASBool AVAppOpenDialog(AVOpenSaveDialogParams params, ASFileSys* outFileSys, ASPathName** outPathNames,
                       AVArraySize* outNumPathNames, AVFilterIndex* ioChosenFilterIndex) {
  if (params == nullptr || outPathNames == nullptr) throw host::Error(genErrBadParm);
  *outPathNames = nullptr;
  if (outNumPathNames != nullptr) *outNumPathNames = 0;
  QvUiRecord r;
  r.kind = "open";
  r.title = Title(params);
  r.text = StartFolder(params);
  r.detail = "filters " + Filters(params) + ((params->flags & kAVOpenSaveAllowMultiple) != 0 ? " multiple" : "") +
             ((params->flags & kAVOpenSaveAllowAllFlag) != 0 ? " all-files" : "");
  std::vector<std::string> chosen;
  bool answered = QvUiTakeFiles(&chosen);
  if (!answered || chosen.empty()) {
    r.answer = answered ? "cancel" : "cancel (default)";
    QvUiRecordShown(r);
    return 0;
  }
  if ((params->flags & kAVOpenSaveAllowMultiple) == 0) chosen.resize(1);
  // The list is the host's memory: the caller releases each path and frees the list with ASfree.
  ASPathName* list = static_cast<ASPathName*>(ASmalloc(static_cast<ASSize_t>(sizeof(ASPathName) * chosen.size())));
  std::string shown;
  for (size_t i = 0; i < chosen.size(); ++i) {
    std::u16string path = WindowsForm(chosen[i]);
    list[i] = host::NewPath(path);
    shown += (i == 0 ? "" : "; ") + QvUtf16ToUtf8(path);
  }
  *outPathNames = list;
  if (outNumPathNames != nullptr) *outNumPathNames = static_cast<AVArraySize>(chosen.size());
  if (outFileSys != nullptr) *outFileSys = host::DefaultFileSys();
  if (ioChosenFilterIndex != nullptr) *ioChosenFilterIndex = 0;
  r.answer = shown;
  QvUiRecordShown(r);
  return 1;
}

ASBool AVAppChooseFolderDialog(AVOpenSaveDialogParams params, ASFileSys* outFileSys, ASPathName* outPathName) {
  if (outPathName == nullptr) throw host::Error(genErrBadParm);
  *outPathName = nullptr;
  QvUiRecord r;
  r.kind = "folder";
  r.title = Title(params);
  r.text = StartFolder(params);
  std::string folder;
  bool answered = QvUiTakeFolder(&folder);
  if (!answered || folder.empty()) {
    r.answer = answered ? "cancel" : "cancel (default)";
    QvUiRecordShown(r);
    return 0;
  }
  std::u16string path = WindowsForm(folder);
  *outPathName = host::NewPath(path);
  if (outFileSys != nullptr) *outFileSys = host::DefaultFileSys();
  r.answer = QvUtf16ToUtf8(path);
  QvUiRecordShown(r);
  return 1;
}

}  // namespace api
}  // namespace host
