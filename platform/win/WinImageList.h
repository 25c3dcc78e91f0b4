// Image lists (rows of same-sized images with transparency, as list and tree views show them) and the
// shell's system image lists with the file icon index of a path.
//
// Linux deviations: the system image lists hold three icons the layer draws itself: a document (index 0),
// a folder (1) and a PDF document (2); a path's icon is chosen by its kind and extension only.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

typedef HANDLE HIMAGELIST;

#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK 0x0010
#define ILD_IMAGE 0x0020

QV_WINAPI HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// The system image lists are shared: destroying them fails.
QV_WINAPI BOOL ImageList_Destroy(HIMAGELIST list);
QV_WINAPI int ImageList_GetImageCount(HIMAGELIST list);
QV_WINAPI BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Adds (index -1) or replaces an image with the icon scaled to the list's size; the list keeps its own
// copy. An icon handle the layer cannot read adds a transparent image. The index, or -1.
QV_WINAPI int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
// -1 removes every image.
QV_WINAPI BOOL ImageList_Remove(HIMAGELIST list, int index);
// A new icon (DestroyIcon frees it) with the image's pixels.
QV_WINAPI HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
QV_WINAPI BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);

struct SHFILEINFOA {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  CHAR szDisplayName[MAX_PATH];
  CHAR szTypeName[80];
};
#define SHGFI_LARGEICON 0x0000
#define SHGFI_SMALLICON 0x0001
#define SHGFI_USEFILEATTRIBUTES 0x0010
#define SHGFI_ICON 0x0100
#define SHGFI_SYSICONINDEX 0x4000

// With SHGFI_SYSICONINDEX: the system image list (small or large) and the path's index in iIcon; with
// SHGFI_ICON also a new icon in hIcon. The path must exist unless SHGFI_USEFILEATTRIBUTES gives its
// attributes. 0 on failure.
QV_WINAPI DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD attributes, SHFILEINFOA* info, UINT size, UINT flags);
// The shell's image-list initialiser and getter.
QV_WINAPI BOOL FileIconInit(BOOL restoreCache);
QV_WINAPI BOOL Shell_GetImageLists(HIMAGELIST* large, HIMAGELIST* small);
