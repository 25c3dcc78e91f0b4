#include "foundation/HostMenusViews.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "foundation/ExtensionIdentifier.h"
#include "foundation/HostText.h"
#include "platform/win/WinCrt.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const ASInt32 kTitleBuffer = 256;

CString ItemTitle(AVMenuItem item) {
  char buffer[kTitleBuffer] = {};
  AVMenuItemGetTitle(item, buffer, kTitleBuffer);
  return CString(buffer);
}

CString MenuTitle(AVMenu menu) {
  char buffer[kTitleBuffer] = {};
  AVMenuGetTitle(menu, buffer, kTitleBuffer);
  return CString(buffer);
}

// "&" before a character that is not white space marks the accelerator: dropped, the character kept.
CString WithoutAccelerators(const CString& text) {
  std::string in = text.GetString(), out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '&' && i + 1 < in.size() && !std::isspace(static_cast<unsigned char>(in[i + 1]))) {
      out += in[++i];
      continue;
    }
    out += in[i];
  }
  return CString(out.c_str());
}

bool ProductIs(const char* product) {
  const char* value = static_cast<const char*>(ASGetConfiguration(ASAtomFromString("Product")));
  return value != nullptr && _stricmp(value, product) == 0;
}

}  // namespace

bool HasBatchEditMenuItem() {
  AVMenuItem item = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), "BatchEdit");
  if (item == nullptr) return false;
  AVMenuItemRelease(item);
  return true;
}

void GetMenuItemTitle(const char* itemName, CString& title) {
  title.Empty();
  AVMenuItem item = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), itemName);
  if (item == nullptr) return;
  title = ItemTitle(item);
  AVMenuItemRelease(item);
}

bool BuildMenuItemPath(AVMenuItem item, CString& path) {
  path.Empty();
  AVMenu parent = AVMenuItemGetParentMenu(item);
  if (parent != nullptr) {
    AVMenuItem parentItem = AVMenuGetParentMenuItem(parent);
    bool built = parentItem != nullptr ? BuildMenuItemPath(parentItem, path) : BuildMenuPath(parent, path);
    if (built) path += ">";
  }
  path += ItemTitle(item);
  return !path.IsEmpty();
}

bool BuildMenuPath(AVMenu menu, CString& path) {
  path.Empty();
  AVMenuItem parentItem = AVMenuGetParentMenuItem(menu);
  if (parentItem != nullptr) {
    CString above;
    BuildMenuItemPath(parentItem, above);
    path = above + ">";
  }
  CString title = MenuTitle(menu);
  path += title;
  return !title.IsEmpty();
}

bool GetMenuItemTitlePath(const char* itemName, CString& path) {
  path.Empty();
  AVMenuItem item = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), itemName);
  if (item == nullptr) return false;
  CString built;
  bool ok = BuildMenuItemPath(item, built);
  AVMenuItemRelease(item);
  path = WithoutAccelerators(built);
  return ok;
}

bool ExecuteMenuItemByName(const char* itemName) {
  AVMenuItem item = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), itemName);
  if (item == nullptr) return false;
  bool run = AVMenuItemIsEnabled(item) != 0;
  if (run) AVMenuItemExecute(item);
  AVMenuItemRelease(item);
  return run;
}

void SetMenuTreeItemProc(AVMenu menu, AVExecuteProc proc) {
  auto install = [proc](AVMenuItem item) {
    auto callback = reinterpret_cast<AVExecuteProc>(ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc)));
    AVMenuItemSetExecuteProc(item, callback,
                             reinterpret_cast<void*>(static_cast<uintptr_t>(AVMenuItemGetName(item))));
  };
  AVMenuItem parentItem = AVMenuGetParentMenuItem(menu);
  if (parentItem != nullptr) install(parentItem);
  ASInt32 count = AVMenuGetNumMenuItems(menu);
  for (ASInt32 i = 0; i < count; ++i) {
    AVMenuItem item = AVMenuAcquireMenuItemByIndex(menu, i);
    if (item == nullptr) continue;
    AVMenu submenu = AVMenuItemAcquireSubmenu(item);
    if (submenu != nullptr) {
      SetMenuTreeItemProc(submenu, proc);
      AVMenuRelease(submenu);
    } else {
      install(item);
    }
    AVMenuItemRelease(item);
  }
}

bool IsHostProductExchangePro() { return ProductIs("Exchange-Pro"); }

bool IsHostProductExchange() { return ProductIs("Exchange"); }

void ShowTextAlert(const CStringW& text) {
  // The host's narrow encoding (script 0) is UTF-8, so any text survives the alert.
  CASText hostText(text);
  const char* bytes = ASTextGetScriptText(hostText, 0);
  AVAlertNote(bytes != nullptr ? bytes : "");
}

void ShowListAlert(const char* header, const CStringArray& lines, int maxCount) {
  CString message;
  if (IS_INTRESOURCE(header)) {
    message.LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(header)));
  } else {
    message = header;
  }
  message += "\n";
  const int count = static_cast<int>(lines.GetSize());
  const int shown = maxCount < count ? maxCount : count;
  for (int i = 0; i < shown; ++i) message += lines.GetAt(i) + "\n";
  if (count > maxCount) message += ".................";
  AVAlertNote(message.GetString());
}

void MinimizeHostWindow() {
  HWND host = FindWindowA("AcrobatSDIWIndow", nullptr);
  if (host != nullptr) ShowWindow(host, SW_MINIMIZE);
}

bool CosStringToString(CosObj obj, CString& out) {
  out.Empty();
  bool ok = false;
  DURING
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(obj, &length);
    if (bytes != nullptr && length > 0) {
      std::vector<char> buffer(4 * static_cast<size_t>(length) + 1, '\0');
      PDXlateToHostEx(bytes, static_cast<ASUns32>(length), buffer.data(), static_cast<ASUns32>(buffer.size()));
      buffer.back() = '\0';
      out = buffer.data();
      ok = true;
    }
  HANDLER
    out.Empty();
    ok = false;
  END_HANDLER
  return ok;
}

bool CosStringToStringW(CosObj obj, CStringW& out) {
  out.Empty();
  bool ok = false;
  DURING
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(obj, &length);
    if (bytes != nullptr && length > 0) {
      CASText text(bytes, static_cast<int>(length));
      const WCHAR* wide = text.GetUnicode();
      out = wide != nullptr ? wide : u"";
      ok = true;
    }
  HANDLER
    out.Empty();
    ok = false;
  END_HANDLER
  return ok;
}

bool HasUtf16Marker(const char* bytes) {
  return bytes != nullptr && static_cast<unsigned char>(bytes[0]) == 0xFE &&
         static_cast<unsigned char>(bytes[1]) == 0xFF;
}

bool PDFTextToHostString(const char* pdfText, CString& out) {
  out.Empty();
  if (pdfText == nullptr) return false;
  size_t length = 0;
  if (HasUtf16Marker(pdfText)) {
    const size_t limit = 2014;  // 16-bit units within which the terminator must lie
    size_t units = 0;
    while (units < limit && (pdfText[2 * units] != 0 || pdfText[2 * units + 1] != 0)) ++units;
    if (units >= limit) return false;
    length = 2 * units;
  } else {
    const size_t limit = 4028;
    while (length < limit && pdfText[length] != 0) ++length;
    if (length >= limit) return false;
  }
  std::vector<char> buffer(2 * length + 10, '\0');
  ASInt32 written = PDXlateToHostEx(pdfText, static_cast<ASUns32>(length), buffer.data(),
                                    static_cast<ASUns32>(buffer.size()));
  if (written < 1) return false;
  buffer.at(static_cast<size_t>(written) < buffer.size() ? static_cast<size_t>(written) : buffer.size() - 1) = '\0';
  out = buffer.data();
  return true;
}
