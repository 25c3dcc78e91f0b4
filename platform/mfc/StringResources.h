// The string table of the module: CString::LoadString reads it, the resource compiler's output fills it.
#pragma once

#include <string>

#include "platform/mfc/AfxDefs.h"

// Adds or replaces the string resource nID; a null text removes it.
QV_MFC_API void QvSetStringResource(UINT nID, const char16_t* text);
// Copies the string resource nID; false when the table has none.
QV_MFC_API bool QvFindStringResource(UINT nID, std::u16string& text);
// Empties the table.
QV_MFC_API void QvClearStringResources();
