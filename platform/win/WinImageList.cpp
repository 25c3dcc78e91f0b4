#include "platform/win/WinImageList.h"

#include <cstring>
#include <map>
#include <strings.h>

#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinGdiInternal.h"

namespace {

using qvgdi::Icon;

struct List {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  bool system = false;
  std::vector<std::shared_ptr<Icon>> images;
};

uintptr_t g_next = 0x5E000010;

std::map<uintptr_t, List>& Lists() {
  static auto* lists = new std::map<uintptr_t, List>;
  return *lists;
}

List* Find(HIMAGELIST h) {
  auto it = Lists().find(reinterpret_cast<uintptr_t>(h));
  return it == Lists().end() ? nullptr : &it->second;
}

HIMAGELIST Add(List list) {
  const uintptr_t id = g_next;
  g_next += 4;
  Lists()[id] = std::move(list);
  return reinterpret_cast<HIMAGELIST>(id);
}

std::shared_ptr<Icon> Blank(int cx, int cy) {
  auto icon = std::make_shared<Icon>();
  icon->width = cx;
  icon->height = cy;
  icon->bgra.assign(static_cast<size_t>(cx) * cy * 4, 0);
  return icon;
}

// The shell's three icons, drawn at a size: a page with a folded corner, a folder, and a page with a red band.
enum ShellIcon { kDocument = 0, kFolder = 1, kPdfDocument = 2 };

std::shared_ptr<Icon> DrawShellIcon(ShellIcon kind, int size) {
  auto icon = Blank(size, size);
  auto put = [&](int x, int y, COLORREF c) {
    uint8_t* p = &icon->bgra[(static_cast<size_t>(y) * size + x) * 4];
    p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 255;
  };
  const int u = size / 16;  // one unit of the 16-pixel design
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (kind == kFolder) {
        const bool tab = y >= 2 * u && y < 4 * u && x >= u && x < 7 * u;
        const bool body = y >= 4 * u && y < 14 * u && x >= u && x < 15 * u;
        const bool edge = body && (y == 4 * u || y == 14 * u - 1 || x == u || x == 15 * u - 1);
        if (tab || edge) put(x, y, RGB(200, 150, 40));
        else if (body) put(x, y, RGB(255, 210, 90));
        continue;
      }
      const int left = 3 * u, right = 13 * u, top = u, bottom = 15 * u, fold = 4 * u;
      if (x < left || x >= right || y < top || y >= bottom) continue;
      if (x - (right - fold) > y - top) continue;  // the folded-away corner
      const bool edge = x == left || x == right - 1 || y == top || y == bottom - 1 || x - (right - fold) == y - top;
      if (edge) put(x, y, RGB(120, 120, 120));
      else if (kind == kPdfDocument && y >= 9 * u && y < 12 * u) put(x, y, RGB(200, 30, 30));
      else put(x, y, RGB(255, 255, 255));
    }
  }
  return icon;
}

struct SystemLists {
  HIMAGELIST large = nullptr;
  HIMAGELIST small = nullptr;
};

SystemLists& System() {
  static SystemLists lists = [] {
    SystemLists made;
    for (int size : {32, 16}) {
      List list;
      list.cx = list.cy = size;
      list.flags = ILC_COLOR32 | ILC_MASK;
      list.system = true;
      for (ShellIcon kind : {kDocument, kFolder, kPdfDocument}) list.images.push_back(DrawShellIcon(kind, size));
      (size == 32 ? made.large : made.small) = Add(std::move(list));
    }
    return made;
  }();
  return lists;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> g(qvgdi::Lock());
  List list;
  list.cx = cx;
  list.cy = cy;
  list.flags = flags;
  return Add(std::move(list));
}

BOOL ImageList_Destroy(HIMAGELIST h) {
  std::lock_guard<std::recursive_mutex> g(qvgdi::Lock());
  List* list = Find(h);
  if (list == nullptr || list->system) return FALSE;
  Lists().erase(reinterpret_cast<uintptr_t>(h));
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h) {
  std::lock_guard<std::recursive_mutex> g(qvgdi::Lock());
  List* list = Find(h);
  return list == nullptr ? 0 : static_cast<int>(list->images.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  std::lock_guard<std::recursive_mutex> g(qvgdi::Lock());
  List* list = Find(h);
  if (list == nullptr) return FALSE;
  if (cx != nullptr) *cx = list->cx;
  if (cy != nullptr) *cy = list->cy;
  return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST h, int index, HICON icon) {
  std::lock_guard<std::recursive_mutex> g(qvgdi::Lock());
  List* list = Find(h);
  if (list == nullptr || index < -1 || index >= static_cast<int>(list->images.size())) return -1;
  auto image = qvgdi::IconFor(icon, list->cx, list->cy);
  image = image ? std::make_shared<Icon>(*image) : Blank(list->cx, list->cy);
  if (index == -1) {
    list->images.push_back(image);
    return static_cast<int>(list->images.size()) - 1;
  }
  list->images[static_cast<size_t>(index)] = image;
  return index;
}

BOOL ImageList_Remove(HIMAGELIST h, int index) {
  std::lock_guard<std::recursive_mutex> g(qvgdi::Lock());
  List* list = Find(h);
  if (list == nullptr || list->system || index < -1 || index >= static_cast<int>(list->images.size())) return FALSE;
  if (index == -1) {
    list->images.clear();
  } else {
    list->images.erase(list->images.begin() + index);
  }
  return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST h, int index, UINT) {
  std::lock_guard<std::recursive_mutex> g(qvgdi::Lock());
  List* list = Find(h);
  if (list == nullptr || index < 0 || index >= static_cast<int>(list->images.size())) return nullptr;
  return qvgdi::Register(std::make_shared<Icon>(*list->images[static_cast<size_t>(index)]));
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC hdc, int x, int y, UINT style) {
  HICON icon = ImageList_GetIcon(h, index, 0);
  if (icon == nullptr) return FALSE;
  const UINT flags = (style & ILD_MASK) ? DI_MASK : (style & ILD_IMAGE) ? DI_IMAGE : DI_NORMAL;
  const BOOL drawn = DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, flags);
  DestroyIcon(icon);
  return drawn;
}

BOOL FileIconInit(BOOL) {
  std::lock_guard<std::recursive_mutex> g(qvgdi::Lock());
  System();
  return TRUE;
}

BOOL Shell_GetImageLists(HIMAGELIST* large, HIMAGELIST* small) {
  std::lock_guard<std::recursive_mutex> g(qvgdi::Lock());
  if (large != nullptr) *large = System().large;
  if (small != nullptr) *small = System().small;
  return TRUE;
}

DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD attributes, SHFILEINFOA* info, UINT size, UINT flags) {
  if (path == nullptr || info == nullptr || size < sizeof(SHFILEINFOA) || !(flags & (SHGFI_SYSICONINDEX | SHGFI_ICON))) {
    return 0;
  }
  if (!(flags & SHGFI_USEFILEATTRIBUTES)) {
    attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  }
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '\\');
  const bool pdf = dot != nullptr && (slash == nullptr || dot > slash) && strcasecmp(dot, ".pdf") == 0;
  info->iIcon = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kFolder : pdf ? kPdfDocument : kDocument;
  HIMAGELIST large = nullptr, small = nullptr;
  Shell_GetImageLists(&large, &small);
  HIMAGELIST list = (flags & SHGFI_SMALLICON) ? small : large;
  if (flags & SHGFI_ICON) info->hIcon = ImageList_GetIcon(list, info->iIcon, 0);
  return (flags & SHGFI_SYSICONINDEX) ? reinterpret_cast<DWORD_PTR>(list) : 1;
}
