// The tables that the resource compiler (cmake/QvRc.cpp) makes from a module's resource scripts, and the
// registry of loaded modules that dialogs, string loads and menus look them up in.
#pragma once

#include <cstddef>

#include "platform/mfc/AfxDefs.h"

struct QvControlTemplate {
  const char* className;  // "Button", "Edit", "Static", "ComboBox", "ListBox", "SysListView32", ...
  const char* text;       // UTF-8
  int id;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
};

struct QvDialogTemplate {
  UINT id;
  const char* caption;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  const char* fontFace;  // empty when the template names none
  int fontSize;
  const QvControlTemplate* controls;
  int controlCount;
};

struct QvStringResource {
  UINT id;
  const char* text;
};

// A menu as a flat list in document order; `depth` gives the nesting (0 = the menu bar's own items).
#define QV_MF_POPUP 0x0010
#define QV_MF_SEPARATOR 0x0800
#define QV_MF_GRAYED 0x0001
#define QV_MF_CHECKED 0x0008
struct QvMenuItemTemplate {
  int depth;
  const char* text;
  UINT id;
  UINT flags;
};
struct QvMenuTemplate {
  UINT id;
  const QvMenuItemTemplate* items;
  int count;
};

// A resource kept as bytes (HTML pages, bitmaps, icons): its type name as written in the script.
struct QvRawResource {
  UINT id;
  const char* type;
  const unsigned char* data;
  size_t size;
};

struct QvResourceModule {
  const char* name;
  const QvDialogTemplate* dialogs;
  int dialogCount;
  const QvStringResource* strings;  // sorted by id
  int stringCount;
  const QvMenuTemplate* menus;
  int menuCount;
  const QvRawResource* raw;
  int rawCount;
};

// Modules register themselves when loaded; lookups search the most recently registered module first, so a
// test's own resources can stand beside the plug-in's. A module's strings go into the string table that
// CString::LoadString reads (StringResources.h).
QV_MFC_API void QvRegisterResourceModule(const QvResourceModule* module);
QV_MFC_API void QvUnregisterResourceModule(const QvResourceModule* module);
QV_MFC_API const QvDialogTemplate* QvFindDialogTemplate(UINT id);
QV_MFC_API const QvMenuTemplate* QvFindMenuTemplate(UINT id);
QV_MFC_API const QvRawResource* QvFindRawResource(UINT id, const char* type);

// Registers a module for the lifetime of the object (the generated tables hold one).
struct QvResourceRegistrar {
  explicit QvResourceRegistrar(const QvResourceModule* module) : m_module(module) { QvRegisterResourceModule(module); }
  ~QvResourceRegistrar() { QvUnregisterResourceModule(m_module); }
  QvResourceRegistrar(const QvResourceRegistrar&) = delete;
  QvResourceRegistrar& operator=(const QvResourceRegistrar&) = delete;

 private:
  const QvResourceModule* m_module;
};
