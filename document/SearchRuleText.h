// A readable text form of one text-search rule: a block of "Key:value" lines, and the reader of such
// pairs. The form leaves out the page range, the user data, the font filter and the custom fields.
#pragma once

#include "platform/mfc/Mfc.h"

class CTextSearchRule;

// out: the block, every line after the first preceded by LF and one LF at the end.
void WriteRuleAsText(const CTextSearchRule& rule, CStringW& out);
// Fills the fields whose keys (any letter case) are present; other fields keep their values.
bool ReadRuleFromPairs(CTextSearchRule& rule, const CMapStringWToStringW& pairs);
// "yes" and "true" give true, "no" and "false" false (any letter case), anything else the default.
bool ParseYesNo(const CStringW& value, bool defaultValue);
