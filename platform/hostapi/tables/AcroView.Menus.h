// Menus of the host application: the menu bar, menus and their items, and the procedures an item runs.
#pragma once

#include "platform/hostapi/ASTypes.h"

typedef struct _t_AVMenubar* AVMenubar;
typedef struct _t_AVMenu* AVMenu;
typedef struct _t_AVMenuItem* AVMenuItem;
typedef void* AVIcon;
typedef ASInt32 AVMenuIndex;

// An index past the last item appends.
#define APPEND_MENUITEM 9999
#define BAD_MENUITEM_INDEX (-1)

typedef void (*AVExecuteProc)(void* data);
typedef ASBool (*AVComputeEnabledProc)(void* data);
typedef ASBool (*AVComputeMarkedProc)(void* data);
