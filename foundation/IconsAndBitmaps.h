// Icon sizes for the screen, the shell's small file icons, the plug-in's bitmap and icon resources, and
// bitmaps written as BMP files.
#pragma once

#include "platform/mfc/Mfc.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinImageList.h"

// 16 on a screen narrower than 1900 pixels, else 32.
int GetIconSizeForScreen();
// The index of the file's small icon in the system image list (0, a plain document, when unknown).
int GetFileSmallIconIndex(const char* path);
// The shell's small system image list (shared: never destroy it), or null.
HIMAGELIST GetSystemSmallImageList();
// A bitmap resource of the plug-in's module at its own size; null when there is none.
HBITMAP LoadBitmapResource(UINT id);
// An icon resource of the plug-in's module at size x size; null when there is none.
HICON LoadIconResource(UINT id, int size);
// Writes the bitmap as a 32-bit bottom-up BMP file (replacing the file). False when the bitmap cannot be
// read or the file cannot be written; a partly written file is removed.
bool SaveBitmapToBmpFile(const char* path, HDC dc, HBITMAP bitmap);
