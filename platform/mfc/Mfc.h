// The class-library layer as a whole: system code includes this header.
#pragma once

#include "platform/mfc/AfxDefs.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CStringT.h"
#include "platform/mfc/StringResources.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CollectionHelpers.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CList.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CTime.h"
#include "platform/mfc/CFileStatus.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/mfc/CFileFind.h"
#include "platform/mfc/ui/AfxUi.h"
