#include "search/RedactionDictionary.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostFrame.h"
#include "search/CryptString.h"
#include "search/DictionaryPassPhrase.h"
#include "search/TextSearcher.h"

namespace {

const char kDefaultName[] = "New";
const char kDefaultDescription[] = "New Redacting Dictionary";

// What one load collects before anything of the searcher changes.
struct DictionaryReader {
  bool encrypted = false;
  CStringW passPhrase;
  CCryptString crypt;
  bool failed = false;
  std::vector<std::pair<CStringW, CStringW>> entries;
};

}  // namespace

// Reads one entry of "Entries"; an enciphered word or code that does not open stops the walk and fails
// the load.
ASBool ReadDictionaryEntry(ASCab cab, const char* key, ASCabValueType type, void* clientData) {
  auto* reader = static_cast<DictionaryReader*>(clientData);
  if (!reader || type != kASValueCabinet) return true;
  const ASCab entry = ASCabGetCab(cab, key);
  CStringW word, code;
  if (ASCabKnown(entry, "word2")) {
    word = GetCabStringW("word2", entry, CStringW());
    code = GetCabStringW("code2", entry, CStringW());
  } else {
    word = CStringW(GetCabString("word", entry, ""));
    code = CStringW(GetCabString("code", entry, ""));
  }
  if (reader->encrypted) {
    CStringW clearWord, clearCode;
    if (!reader->crypt.DecryptFromTextW(word, clearWord, reader->passPhrase) ||
        !reader->crypt.DecryptFromTextW(code, clearCode, reader->passPhrase)) {
      reader->failed = true;
      return false;
    }
    word = clearWord;
    code = clearCode;
  }
  if (!word.IsEmpty()) reader->entries.emplace_back(word, code);
  return true;
}

bool CTextSearcher::GetPassPhrase(CStringW& phrase) const {
  if (!DictionaryPassPhrase.IsEmpty()) {
    phrase = DictionaryPassPhrase;
    return true;
  }
  return GetDictionaryPassPhrase(phrase);
}

bool CTextSearcher::LoadDictionary(ASCab cab) {
  if (!cab) return false;
  DictionaryReader reader;
  CStringW name, description;
  CMapStringWToStringW exclusions;
  bool ok = true;
  DURING
    name = GetCabStringW("Name", cab, CStringW(kDefaultName));
    description = GetCabStringW("Desc", cab, CStringW(kDefaultDescription));
    reader.encrypted = ASCabGetBool(cab, "IsEncrypted", false) != 0;
    if (reader.encrypted && !GetPassPhrase(reader.passPhrase)) {
      ok = false;
    } else {
      if (ASCabGetType(cab, "Entries") == kASValueCabinet) {
        ASCabEnum(ASCabGetCab(cab, "Entries"), &ReadDictionaryEntry, &reader);
      }
      if (ASCabGetType(cab, "ExcludeWords") == kASValueCabinet) GetCabStringMapW("ExcludeWords", cab, exclusions);
    }
  HANDLER
    ok = false;
  END_HANDLER
  if (!ok || reader.failed) return false;
  RemoveAllTerms();
  for (const auto& entry : reader.entries) AddTerm(entry.first, entry.second);
  DictionaryName = name;
  DictionaryDescription = description;
  m_exclusions = exclusions;
  return true;
}

bool CTextSearcher::SaveDictionary(ASCab cab, bool encipher) const {
  if (!cab) return false;
  CStringW passPhrase;
  if (encipher && !GetPassPhrase(passPhrase)) return false;
  CCryptString crypt;  // one key derivation for the whole dictionary
  ASCab entries = nullptr;
  bool ok = true;
  DURING
    entries = ASCabNew();
    int i = 0;
    for (auto pair = m_terms.PGetFirstAssoc(); pair && ok; pair = m_terms.PGetNextAssoc(pair), ++i) {
      CStringW term = pair->key, code = pair->value;
      if (encipher) {
        CStringW sealedTerm, sealedCode;
        ok = crypt.EncryptToTextW(term, sealedTerm, passPhrase) && crypt.EncryptToTextW(code, sealedCode, passPhrase);
        term = sealedTerm;
        code = sealedCode;
      }
      if (ok && !term.IsEmpty()) {
        const ASCab entry = ASCabNew();
        PutCabStringW("word2", entry, term);
        PutCabStringW("code2", entry, code);
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        ASCabPutCab(entries, key, entry);
      }
    }
    if (ok) {
      ASCabRemove(cab, "Entries");
      ASCabPutCab(cab, "Entries", entries);
      entries = nullptr;
      PutCabStringW("Name", cab, DictionaryName);
      PutCabStringW("Desc", cab, DictionaryDescription);
      ASCabPutBool(cab, "IsEncrypted", encipher);
      SaveExclusions(cab);
    }
  HANDLER
    ok = false;
  END_HANDLER
  if (entries) ASCabDestroy(entries);
  return ok;
}

bool CTextSearcher::LoadDictionaryCopy(const CTextSearcher& other) {
  const ASCab cab = ASCabNew();
  if (!cab) return false;
  bool ok = other.SaveDictionary(cab, false);
  if (ok) {
    RemoveAllTerms();
    ok = LoadDictionary(cab);
  }
  ASCabDestroy(cab);
  return ok;
}

ASBool EnumDictionaryProc(ASCab cab, const char* key, ASCabValueType type, void* clientData) {
  auto* list = static_cast<CDictionaryInfoArray*>(clientData);
  if (!list || type != kASValueCabinet) return true;
  CDictionaryInfo info;
  info.Cabinet = ASCabGetCab(cab, key);
  info.Name = GetCabStringW("Name", info.Cabinet, CStringW(kDefaultName));
  info.Description = GetCabStringW("Desc", info.Cabinet, CStringW(kDefaultDescription));
  info.Key = key;
  list->Add(info);
  return true;
}

bool EnumDictionaries(ASCab fileCab, CDictionaryInfoArray& list) {
  list.RemoveAll();
  if (!fileCab) return false;
  ASCabEnum(fileCab, &EnumDictionaryProc, &list);
  return true;
}

ASCab SelectDictionaryByName(const CString& path, const CString& name) {
  const ASCab fileCab = LoadCabFromFile(path);
  if (!fileCab) return nullptr;
  ASCab copy = nullptr;
  DURING
    CDictionaryInfoArray list;
    EnumDictionaries(fileCab, list);
    for (INT_PTR i = 0; i < list.GetSize() && !copy; ++i) {
      if (CString(list[i].Name).CompareNoCase(name) == 0) copy = ASCabDup(list[i].Cabinet);
    }
  HANDLER
    copy = nullptr;
  END_HANDLER
  ASCabDestroy(fileCab);
  return copy;
}

CStringW GetDictionaryName(ASCab cab) { return cab ? GetCabStringW("Name", cab, CStringW()) : CStringW(); }
