// Redaction dictionaries in cabinets: enciphered and clear round trips, the older entry form, loads that
// fail as a whole (wrong pass phrase, an altered entry) and change nothing, listing and picking
// dictionaries of a file by name, copies between searchers, and the user's own pass phrase.
#include "SearchHost.h"

#include <cstdlib>

#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "platform/win/WinRegistry.h"
#include "search/CryptString.h"
#include "search/DictionaryPassPhrase.h"
#include "search/RedactionDictionary.h"

namespace {

using searchtest::Utf8;

typedef std::vector<std::pair<std::string, std::string>> Terms;

Terms TermsOf(const CTextSearcher& searcher) {
  Terms out;
  const CMapStringWToStringW& terms = searcher.GetTerms();
  for (const CMapStringWToStringW::CPair* p = terms.PGetFirstAssoc(); p; p = terms.PGetNextAssoc(p)) {
    out.emplace_back(Utf8(p->key), Utf8(p->value));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every text of every entry cabinet of "Entries".
std::vector<CStringW> EntryTexts(ASCab dictionary, const char* key) {
  std::vector<CStringW> out;
  const ASCab entries = ASCabGetCab(dictionary, "Entries");
  for (int i = 0; entries && i < ASCabNumEntries(entries); ++i) {
    const ASCab entry = ASCabGetCab(entries, std::to_string(i).c_str());
    if (entry) out.push_back(GetCabStringW(key, entry, CStringW()));
  }
  return out;
}

class RedactionDictionary : public SearchHost {
 protected:
  void SetUp() override {
    m_cab = ASCabNew();
    m_searcher.DictionaryPassPhrase = u"given0by0the0caller0here";
    m_searcher.DictionaryName = u"Clients";
    m_searcher.DictionaryDescription = u"Names to black out";
    m_searcher.AddTerm(u"Jane Doe", u"PERSON");
    m_searcher.AddTerm(u"Acme  Corp", u"");
    m_searcher.AddTerm(u"\u041C\u0438\u0440", u"\u00C9");
    m_searcher.SetExclusions(u"Jane Doe Street");
  }
  void TearDown() override { ASCabDestroy(m_cab); }

  const Terms kTerms = {{"Acme Corp", ""}, {"Jane Doe", "PERSON"}, {u8"\u041C\u0438\u0440", u8"\u00C9"}};
  ASCab m_cab = nullptr;
  CTextSearcher m_searcher;
};

TEST_F(RedactionDictionary, EncipheredRoundTrip) {
  ASSERT_TRUE(m_searcher.SaveDictionary(m_cab, true));
  EXPECT_TRUE(ASCabGetBool(m_cab, "IsEncrypted", false));
  EXPECT_EQ(GetDictionaryName(m_cab), CStringW(u"Clients"));
  // The cabinet holds sealed forms only, each opening to a term.
  CCryptString crypt;
  std::vector<std::string> opened;
  for (const CStringW& word : EntryTexts(m_cab, "word2")) {
    for (const auto& term : kTerms) EXPECT_EQ(Utf8(word).find(term.first), std::string::npos);
    CStringW clear;
    EXPECT_TRUE(crypt.DecryptFromTextW(word, clear, m_searcher.DictionaryPassPhrase));
    opened.push_back(Utf8(clear));
  }
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"Acme Corp", "Jane Doe", u8"\u041C\u0438\u0440"}));
  for (const CStringW& code : EntryTexts(m_cab, "code2")) EXPECT_EQ(Utf8(code).find("PERSON"), std::string::npos);

  CTextSearcher loaded;
  loaded.DictionaryPassPhrase = m_searcher.DictionaryPassPhrase;
  ASSERT_TRUE(loaded.LoadDictionary(m_cab));
  EXPECT_EQ(TermsOf(loaded), kTerms);
  EXPECT_EQ(loaded.DictionaryName, CStringW(u"Clients"));
  EXPECT_EQ(loaded.DictionaryDescription, CStringW(u"Names to black out"));
  loaded.UseExclusions = true;
  EXPECT_TRUE(loaded.IsExcluded(u"Jane Doe Street"));
}

TEST_F(RedactionDictionary, WrongPassPhraseOrAlteredEntryFailsTheLoadAndChangesNothing) {
  ASSERT_TRUE(m_searcher.SaveDictionary(m_cab, true));
  CTextSearcher loaded;
  loaded.DictionaryName = u"Before";
  loaded.AddTerm(u"previous", u"p");
  loaded.SetExclusions(u"kept");
  const Terms before = TermsOf(loaded);
  loaded.DictionaryPassPhrase = u"not0the0phrase0it0was000";
  EXPECT_FALSE(loaded.LoadDictionary(m_cab));
  EXPECT_EQ(TermsOf(loaded), before);
  EXPECT_EQ(loaded.DictionaryName, CStringW(u"Before"));
  EXPECT_EQ(loaded.GetExclusions().GetCount(), 1);

  // One character of one sealed word changed.
  loaded.DictionaryPassPhrase = m_searcher.DictionaryPassPhrase;
  const ASCab entry = ASCabGetCab(ASCabGetCab(m_cab, "Entries"), "1");
  CStringW word = GetCabStringW("word2", entry, CStringW());
  const int at = 30;
  word.SetAt(at, word[at] == u'A' ? u'B' : u'A');
  PutCabStringW("word2", entry, word);
  EXPECT_FALSE(loaded.LoadDictionary(m_cab));
  EXPECT_EQ(TermsOf(loaded), before);
  EXPECT_EQ(loaded.DictionaryName, CStringW(u"Before"));
}

TEST_F(RedactionDictionary, ClearDictionariesAndTheOlderEntryForm) {
  ASSERT_TRUE(m_searcher.SaveDictionary(m_cab, false));
  EXPECT_FALSE(ASCabGetBool(m_cab, "IsEncrypted", true));
  std::vector<std::string> words;
  for (const CStringW& w : EntryTexts(m_cab, "word2")) words.push_back(Utf8(w));
  std::sort(words.begin(), words.end());
  EXPECT_EQ(words, (std::vector<std::string>{"Acme Corp", "Jane Doe", u8"\u041C\u0438\u0440"}));
  CTextSearcher loaded;
  ASSERT_TRUE(loaded.LoadDictionary(m_cab));
  EXPECT_EQ(TermsOf(loaded), kTerms);

  // Older entries: narrow "word" and "code"; entries that are no cabinets or hold no word are skipped.
  const ASCab older = ASCabNew(), entries = ASCabNew(), a = ASCabNew(), b = ASCabNew(), empty = ASCabNew();
  PutCabString("word", a, u8"Stra\u00DFe");
  PutCabString("code", a, "S");
  PutCabString("code", b, "no word");
  PutCabString("word", empty, "");
  ASCabPutCab(entries, "0", a);
  ASCabPutCab(entries, "1", b);
  ASCabPutCab(entries, "2", empty);
  ASCabPutInt(entries, "3", 7);
  ASCabPutCab(older, "Entries", entries);
  ASSERT_TRUE(loaded.LoadDictionary(older));
  EXPECT_EQ(TermsOf(loaded), (Terms{{u8"Stra\u00DFe", "S"}}));
  EXPECT_EQ(loaded.DictionaryName, CStringW(u"New"));
  EXPECT_EQ(loaded.DictionaryDescription, CStringW(u"New Redacting Dictionary"));
  EXPECT_TRUE(loaded.GetExclusions().IsEmpty());
  EXPECT_TRUE(GetDictionaryName(older).IsEmpty());
  EXPECT_TRUE(GetDictionaryName(nullptr).IsEmpty());
  ASCabDestroy(older);
  EXPECT_FALSE(loaded.LoadDictionary(nullptr));
  EXPECT_FALSE(loaded.SaveDictionary(nullptr, false));
  EXPECT_EQ(TermsOf(loaded), (Terms{{u8"Stra\u00DFe", "S"}}));
}

TEST_F(RedactionDictionary, SealedEntriesMarkedClearLoadAsTheirForms) {
  ASSERT_TRUE(m_searcher.SaveDictionary(m_cab, true));
  ASCabPutBool(m_cab, "IsEncrypted", false);
  CTextSearcher loaded;
  ASSERT_TRUE(loaded.LoadDictionary(m_cab));
  ASSERT_EQ(loaded.GetTerms().GetCount(), 3);
  for (const auto& term : TermsOf(loaded)) EXPECT_GT(term.first.size(), 60u);
}

TEST_F(RedactionDictionary, FilesOfSeveralDictionaries) {
  const ASCab file = ASCabNew();
  auto add = [&](const char* key, const char16_t* name, const char16_t* term) {
    CTextSearcher s;
    s.DictionaryName = name;
    s.AddTerm(term, u"");
    const ASCab d = ASCabNew();
    s.SaveDictionary(d, false);
    ASCabPutCab(file, key, d);
  };
  add("d1", u"Alpha", u"first");
  ASCabPutInt(file, "version", 3);  // not a dictionary
  add("d2", u"alpha", u"second");
  const ASCab unnamed = ASCabNew();
  ASCabPutCab(file, "d3", unnamed);
  ASSERT_TRUE(SaveCabToFile(N("dictionaries.cab"), file));

  CDictionaryInfoArray list;
  ASSERT_TRUE(EnumDictionaries(file, list));
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list[0].Name, CStringW(u"Alpha"));
  EXPECT_EQ(list[0].Key, CString("d1"));
  EXPECT_EQ(list[1].Name, CStringW(u"alpha"));
  EXPECT_EQ(list[2].Name, CStringW(u"New"));
  EXPECT_EQ(list[2].Description, CStringW(u"New Redacting Dictionary"));
  EXPECT_EQ(list[2].Cabinet, ASCabGetCab(file, "d3"));
  EXPECT_FALSE(EnumDictionaries(nullptr, list));
  EXPECT_EQ(list.GetSize(), 0);
  ASCabDestroy(file);

  const ASCab picked = SelectDictionaryByName(N("dictionaries.cab"), "ALPHA");
  ASSERT_NE(picked, nullptr);
  CTextSearcher loaded;
  ASSERT_TRUE(loaded.LoadDictionary(picked));
  EXPECT_EQ(TermsOf(loaded), (Terms{{"first", ""}}));
  ASCabDestroy(picked);
  EXPECT_EQ(SelectDictionaryByName(N("dictionaries.cab"), "Beta"), nullptr);
  EXPECT_EQ(SelectDictionaryByName(N("missing.cab"), "Alpha"), nullptr);
}

TEST_F(RedactionDictionary, CopyBetweenSearchers) {
  CTextSearcher copy;
  copy.AddTerm(u"replaced", u"");
  ASSERT_TRUE(copy.LoadDictionaryCopy(m_searcher));
  EXPECT_EQ(TermsOf(copy), TermsOf(m_searcher));
  EXPECT_EQ(copy.DictionaryName, m_searcher.DictionaryName);
  EXPECT_EQ(copy.DictionaryDescription, m_searcher.DictionaryDescription);
  EXPECT_EQ(copy.GetExclusions().GetCount(), m_searcher.GetExclusions().GetCount());
}

std::string StoredPhraseBlob() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zendrik\\Quorvanta\\TextSearch", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "";
  DWORD type = 0, size = 256;
  std::string blob(size, '\0');
  const bool ok = RegQueryValueExA(key, "DictionaryPassPhrase", nullptr, &type, reinterpret_cast<BYTE*>(&blob[0]),
                                   &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  blob.resize(ok && type == REG_BINARY ? size : 0);
  return blob;
}

TEST_F(RedactionDictionary, TheUsersOwnPassPhrase) {
  CStringW phrase, again;
  ASSERT_TRUE(GetDictionaryPassPhrase(phrase));
  ASSERT_EQ(phrase.GetLength(), 24);
  for (int i = 0; i < 24; ++i)
    EXPECT_TRUE((phrase[i] >= u'0' && phrase[i] <= u'9') || (phrase[i] >= u'a' && phrase[i] <= u'z'));
  ASSERT_TRUE(GetDictionaryPassPhrase(again));
  EXPECT_EQ(again, phrase);
  const std::string blob = StoredPhraseBlob();
  ASSERT_FALSE(blob.empty());
  EXPECT_EQ(blob.find(Utf8(phrase)), std::string::npos);  // kept protected, never in the clear

  // Searchers without a phrase of their own use it.
  m_searcher.DictionaryPassPhrase.Empty();
  ASSERT_TRUE(m_searcher.SaveDictionary(m_cab, true));
  CTextSearcher loaded;
  ASSERT_TRUE(loaded.LoadDictionary(m_cab));
  EXPECT_EQ(TermsOf(loaded), kTerms);
  CCryptString crypt;
  CStringW clear;
  EXPECT_TRUE(crypt.DecryptFromTextW(EntryTexts(m_cab, "word2")[0], clear, phrase));

  // Under another protection key the stored phrase does not open: nothing is made in its place.
  const std::string key = std::getenv("QV_PROTECT_KEY");
  setenv("QV_PROTECT_KEY", m_tree.Linux("other.key").c_str(), 1);
  CTextSearcher stranger;
  stranger.AddTerm(u"unchanged", u"");
  EXPECT_FALSE(GetDictionaryPassPhrase(again));
  EXPECT_FALSE(stranger.LoadDictionary(m_cab));
  EXPECT_FALSE(stranger.SaveDictionary(ASCabGetCab(m_cab, "Entries"), true));
  EXPECT_TRUE(stranger.HasTerm(u"unchanged"));
  EXPECT_EQ(StoredPhraseBlob(), blob);
  setenv("QV_PROTECT_KEY", key.c_str(), 1);
  ASSERT_TRUE(GetDictionaryPassPhrase(again));
  EXPECT_EQ(again, phrase);
}

}  // namespace
