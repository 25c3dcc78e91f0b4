// Image lists over the Windows layer's image lists: the images are kept at the list's size, so that what
// a list shows can be drawn and compared.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/win/WinImageList.h"
#include "platform/win/WinTypes.h"

class CDC;

class QV_MFC_API CImageList : public CObject {
 public:
  CImageList() = default;
  ~CImageList() override;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HIMAGELIST m_hImageList = nullptr;
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  // The new image's index, or -1.
  int Add(HICON hIcon);
  int Replace(int nImage, HICON hIcon);
  BOOL Remove(int nImage);
  int GetImageCount() const;
  BOOL GetIconSize(int* cx, int* cy) const;
  // A new icon of the image (the caller destroys it).
  HICON ExtractIcon(int nImage) const;
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) const;
  static CImageList* FromHandle(HIMAGELIST hImageList);
};
