#include "platform/mfc/ui/CImageList.h"

#include <map>
#include <memory>

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int, int) {
  if (m_hImageList != nullptr || cx <= 0 || cy <= 0) return FALSE;
  Data* d = new Data;
  d->cx = cx;
  d->cy = cy;
  d->flags = nFlags;
  m_hImageList = d;
  return TRUE;
}

int CImageList::Add(HICON hIcon) {
  if (data() == nullptr) return -1;
  data()->images.push_back(hIcon);
  return static_cast<int>(data()->images.size()) - 1;
}

int CImageList::GetImageCount() const { return data() == nullptr ? 0 : static_cast<int>(data()->images.size()); }

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
  if (data() == nullptr) return FALSE;
  if (cx != nullptr) *cx = data()->cx;
  if (cy != nullptr) *cy = data()->cy;
  return TRUE;
}

BOOL CImageList::DeleteImageList() {
  if (data() == nullptr) return FALSE;
  delete data();
  m_hImageList = nullptr;
  return TRUE;
}

CImageList* CImageList::FromHandle(HANDLE hImageList) {
  if (hImageList == nullptr) return nullptr;
  static auto* temporary = new std::map<HANDLE, std::unique_ptr<CImageList>>;
  auto& slot = (*temporary)[hImageList];
  if (!slot) {
    slot.reset(new CImageList);
    slot->m_hImageList = hImageList;
  }
  return slot.get();
}
