// Image lists as recorded values: the images added (by icon handle), their size and flags.
#pragma once

#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/win/WinTypes.h"

#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020

class QV_MFC_API CImageList : public CObject {
 public:
  CImageList() = default;
  ~CImageList() override;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HANDLE m_hImageList = nullptr;

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  int Add(HICON hIcon);
  int GetImageCount() const;
  BOOL GetIconSize(int* cx, int* cy) const;
  BOOL DeleteImageList();
  static CImageList* FromHandle(HANDLE hImageList);

 private:
  struct Data {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<HICON> images;
  };
  Data* data() const { return static_cast<Data*>(m_hImageList); }
};
