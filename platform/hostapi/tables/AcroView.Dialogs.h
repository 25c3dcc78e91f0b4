// The host's alerts and its open-files and choose-folder dialogs.
#pragma once

#include <cstddef>

#include "platform/hostapi/ASTypes.h"

// Alert icons.
#define ALERT_NOICON 0
#define ALERT_STOP 1
#define ALERT_CAUTION 2
#define ALERT_NOTE 3
#define ALERT_QUESTION 4

typedef ASUns16 AVArraySize;
typedef ASInt16 AVFilterIndex;

// One file type of a filter: the extension first (40 bytes).
struct AVFileDescRec {
  char extension[32];
  ASUns32 macFileType;
  ASUns32 macFileCreator;
};
static_assert(sizeof(AVFileDescRec) == 40, "AVFileDescRec layout");
static_assert(offsetof(AVFileDescRec, macFileType) == 32, "AVFileDescRec layout");

struct AVFileFilterRec {
  ASText filterDescription;
  AVFileDescRec* fileDescs;
  AVArraySize numFileDescs;
};
typedef AVFileFilterRec* AVFileFilter;

// Open-save dialog flags.
#define kAVOpenSaveAllowAllFlag 0x00000001
#define kAVOpenSaveAllowMultiple 0x00000002
#define kAVOpenSaveAllowForeignFileSystems 0x00000004
#define kAVOpenSaveAllowSettingsButton 0x00000008

// Dialog parameters (160 bytes): zero-filled by the caller apart from what it sets.
struct AVOpenSaveDialogParamsRec {
  ASSize_t size;
  ASUns32 flags;
  void* parentWindow;
  ASText windowTitle;
  ASText actionButtonTitle;
  ASText cancelButtonTitle;
  ASFileSys initialFileSys;
  ASPathName initialPathName;
  const char* initialFileName;
  AVFileFilterRec** fileFilters;
  AVArraySize numFileFilters;
  void* settingsComputeEnabledProc;
  void* settingsExecuteProc;
  ASText settingsButtonTitle;
  void* settingsProcData;
  void* reserved[6];
};
typedef AVOpenSaveDialogParamsRec* AVOpenSaveDialogParams;
static_assert(sizeof(AVOpenSaveDialogParamsRec) == 160, "AVOpenSaveDialogParamsRec layout");
static_assert(offsetof(AVOpenSaveDialogParamsRec, windowTitle) == 16, "AVOpenSaveDialogParamsRec layout");
static_assert(offsetof(AVOpenSaveDialogParamsRec, initialFileSys) == 40, "AVOpenSaveDialogParamsRec layout");
static_assert(offsetof(AVOpenSaveDialogParamsRec, fileFilters) == 64, "AVOpenSaveDialogParamsRec layout");
static_assert(offsetof(AVOpenSaveDialogParamsRec, numFileFilters) == 72, "AVOpenSaveDialogParamsRec layout");
