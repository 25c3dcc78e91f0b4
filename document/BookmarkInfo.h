// CBookmarkInfo: one bookmark section of a document: the page the bookmark leads to, the last page of
// its section, its depth and the order in which a walk found it, and the names made from its title.
#pragma once

#include "platform/mfc/Mfc.h"

struct CBookmarkInfo {
  int StartPage = -1;
  int EndPage = -1;
  int Level = 0;   // the root 0, top level 1
  int Serial = 0;  // running number in collection order
  CStringW Path;   // output name from the title (and its ancestors')
  CStringW Title;
  bool InGroup = false;  // below a group bookmark
  int GroupIndex = 0;
};
