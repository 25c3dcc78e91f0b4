#include "platform/mfc/ui/ResourceTables.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <vector>

#include "platform/mfc/StringResources.h"
#include "platform/win/Utf.h"

namespace {

std::mutex g_mutex;

std::vector<const QvResourceModule*>& Modules() {
  static auto* modules = new std::vector<const QvResourceModule*>;
  return *modules;
}

}  // namespace

void QvRegisterResourceModule(const QvResourceModule* module) {
  if (module == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    Modules().push_back(module);
  }
  for (int i = 0; i < module->stringCount; ++i) {
    QvSetStringResource(module->strings[i].id, QvUtf8ToUtf16(module->strings[i].text).c_str());
  }
}

void QvUnregisterResourceModule(const QvResourceModule* module) {
  if (module == nullptr) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& modules = Modules();
  modules.erase(std::remove(modules.begin(), modules.end(), module), modules.end());
  // The string table is left alone: at unload the process is ending, and another module may share ids.
}

const QvDialogTemplate* QvFindDialogTemplate(UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto& modules = Modules();
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
    for (int i = 0; i < (*it)->dialogCount; ++i) {
      if ((*it)->dialogs[i].id == id) return &(*it)->dialogs[i];
    }
  }
  return nullptr;
}

const QvMenuTemplate* QvFindMenuTemplate(UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto& modules = Modules();
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
    for (int i = 0; i < (*it)->menuCount; ++i) {
      if ((*it)->menus[i].id == id) return &(*it)->menus[i];
    }
  }
  return nullptr;
}

const QvRawResource* QvFindRawResource(UINT id, const char* type) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto& modules = Modules();
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
    for (int i = 0; i < (*it)->rawCount; ++i) {
      const QvRawResource& r = (*it)->raw[i];
      if (r.id == id && (type == nullptr || strcasecmp(r.type, type) == 0)) return &r;
    }
  }
  return nullptr;
}
