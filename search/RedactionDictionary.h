// Redaction dictionaries: named term lists with codes and excluded texts, one host cabinet each, several
// side by side in one cabinet file (every top-level cabinet entry is a dictionary). CTextSearcher loads
// and saves one (LoadDictionary, SaveDictionary); the functions here list and pick them.
//
// Dictionary cabinet: "Name" and "Desc" (texts), "IsEncrypted" (boolean), "Entries" (a cabinet of entry
// cabinets "0", "1", ... with the texts "word2" and "code2", or the older narrow "word" and "code"),
// "ExcludeWords" (a string map). Enciphered entries hold CCryptString text forms under the dictionary
// pass phrase. The files are cabinets in this host's serialised form.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

struct CDictionaryInfo {
  CStringW Name;
  CStringW Description;
  CString Key;              // the dictionary's key in the file cabinet
  ASCab Cabinet = nullptr;  // owned by the file cabinet
};
typedef CArray<CDictionaryInfo, const CDictionaryInfo&> CDictionaryInfoArray;

bool EnumDictionaries(ASCab fileCab, CDictionaryInfoArray& list);
ASBool EnumDictionaryProc(ASCab cab, const char* key, ASCabValueType type, void* clientData);
// A copy (the caller destroys it) of the first dictionary of the file whose name equals `name` without
// regard to case; none when the file cannot be read or no name matches.
ASCab SelectDictionaryByName(const CString& path, const CString& name);
// "Name"; empty when it is missing or there is no cabinet.
CStringW GetDictionaryName(ASCab cab);
