// The searcher's terms (normal form: trimmed, runs of spaces collapsed; case kept), its exclusions, and
// the utilities on the loaded page text.
#include <pcre.h>

#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"
#include "foundation/DelimitedTextReader.h"
#include "foundation/RegularExpression.h"
#include "foundation/TextFile.h"
#include "foundation/TextSplitting.h"
#include "search/TextSearcher.h"

namespace {

const char kExcludeWordsKey[] = "ExcludeWords";

}  // namespace

void CollapseDoubleSpaces(CStringW& text) {
  while (text.Find(u"  ") >= 0) text.Replace(u"  ", u" ");
}

void CTextSearcher::AddTerm(const CStringW& term, const CStringW& code) {
  CStringW normal = term;
  CStringW trimmedCode = code;
  normal.Trim();
  trimmedCode.Trim();
  CollapseDoubleSpaces(normal);
  if (!normal.IsEmpty()) m_terms.SetAt(normal, trimmedCode);
}

void CTextSearcher::RemoveAllTerms() {
  m_terms.RemoveAll();
  m_terms.InitHashTable(kTermBuckets);
}

void CTextSearcher::AddTerms(const CStringWArray& terms) {
  RemoveAllTerms();
  for (INT_PTR i = 0; i < terms.GetSize(); ++i) AddTerm(terms[i], CStringW());
}

void CTextSearcher::AddTermsWithCodes(const CStringWArray& terms, const CStringWArray& codes) {
  RemoveAllTerms();
  const INT_PTR n = std::min(terms.GetSize(), codes.GetSize());
  for (INT_PTR i = 0; i < n; ++i) AddTerm(terms[i], codes[i]);
}

bool CTextSearcher::HasTerm(const CStringW& term) const { return m_terms.PLookup(term) != nullptr; }

bool CTextSearcher::LookupTerm(const CStringW& term, CStringW& code) const { return m_terms.Lookup(term, code) != 0; }

bool CTextSearcher::GetTermCode(const void* handle, CStringW& code) const {
  if (!handle) return false;
  code = static_cast<const CMapStringWToStringW::CPair*>(handle)->value;
  return true;
}

bool CTextSearcher::LoadTermsFromTextFile(const CString& path, const CString& code) {
  if (path.IsEmpty()) return false;
  RemoveAllTerms();
  CTextFileRead file;
  if (!file.Open(path)) return false;
  const CStringW wideCode(code);
  try {
    CStringW line;
    while (file.ReadLineW(line)) AddTerm(line, wideCode);
  } catch (const CTextFileException&) {
    return false;
  }
  return true;
}

bool CTextSearcher::LoadTermsFromTabFile(const CString& path) {
  if (path.IsEmpty()) return false;
  RemoveAllTerms();
  CDelimitedTextReader reader;
  try {
    // The reader keeps the first record as the file's header: terms start on the second.
    if (!reader.Open(path, u'\t')) return false;
    CStringWArray fields;
    while (reader.ReadRecord(fields)) {
      AddTerm(fields.GetSize() > 0 ? fields[0] : CStringW(), fields.GetSize() > 1 ? fields[1] : CStringW());
    }
  } catch (const CTextFileException&) {
    return false;
  }
  return true;
}

void CTextSearcher::GetTermsText(CStringW& out) const {
  out.Empty();
  for (const CMapStringWToStringW::CPair* pair = m_terms.PGetFirstAssoc(); pair; pair = m_terms.PGetNextAssoc(pair)) {
    out += pair->key;
    out += u"\r\n";
  }
}

bool CTextSearcher::SetExclusions(const CStringW& text) {
  SplitToStringSetW(text, m_exclusions, u'\r', true);
  return !m_exclusions.IsEmpty();
}

bool CTextSearcher::IsExcluded(const CStringW& text) const {
  return UseExclusions && m_exclusions.PLookup(text) != nullptr;
}

bool CTextSearcher::LoadExclusions(ASCab cab) {
  m_exclusions.RemoveAll();
  if (!cab || !ASCabGetCab(cab, kExcludeWordsKey)) return false;
  return GetCabStringMapW(kExcludeWordsKey, cab, m_exclusions);
}

bool CTextSearcher::SaveExclusions(ASCab cab) const {
  if (!cab) return false;
  return PutCabStringMapW(kExcludeWordsKey, cab, m_exclusions);
}

bool CTextSearcher::MaskPageText(const CStringW& pattern, bool isRegex, bool matchCase, WCHAR mask) {
  CRegularExpression expression;
  const CStringW built = isRegex ? pattern : EscapeRegexTextW(pattern);
  if (!expression.CompileW(built, matchCase ? 0 : PCRE_CASELESS)) return false;
  CRegexpMatchArrayW matches;
  expression.FindAllMatchesW(m_pageText, matches);
  if (matches.IsEmpty()) return true;
  std::u16string text(m_pageText.GetString(), static_cast<size_t>(m_pageText.GetLength()));
  for (INT_PTR i = 0; i < matches.GetSize(); ++i) {
    const CRegexpMatchW& match = matches[i];
    for (int k = std::max(match.position, 0); k < match.position + match.length && k < static_cast<int>(text.size());
         ++k) {
      text[static_cast<size_t>(k)] = mask;
    }
  }
  m_pageText = CStringW(text.data(), static_cast<int>(text.size()));
  return true;
}

void CTextSearcher::SavePageText(const CStringW& path) const {
  try {
    CTextFileWrite file(path, TEXTFILE_UTF8, false);
    if (!file.IsOpen()) return;
    file.WriteW(m_pageText.GetString(), m_pageText.GetLength());
    file.Close();
  } catch (const CTextFileException&) {
  }
}
