// Open host files: a Linux file descriptor with the path name and mode it was opened with.
#pragma once

#include "platform/hostapi/ASTypes.h"

struct _t_ASFileRec {
  int fd = -1;
  ASFileSys fileSys = nullptr;
  ASPathName path = nullptr;  // owned copy
  ASFileMode mode = 0;
};
