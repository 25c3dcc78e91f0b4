// Global and local memory blocks, as the clipboard and the allocating Windows calls hand them out.
// A block is a small header before the data; GlobalLock answers the data, GlobalUnlock keeps it valid.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

typedef HANDLE HLOCAL;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

QV_WINAPI HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
QV_WINAPI LPVOID GlobalLock(HGLOBAL mem);
QV_WINAPI BOOL GlobalUnlock(HGLOBAL mem);
QV_WINAPI SIZE_T GlobalSize(HGLOBAL mem);
QV_WINAPI HGLOBAL GlobalFree(HGLOBAL mem);
QV_WINAPI HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
QV_WINAPI HLOCAL LocalFree(HLOCAL mem);

struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
};
typedef MEMORYSTATUSEX* LPMEMORYSTATUSEX;
// Physical memory from /proc/meminfo.
QV_WINAPI BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);
