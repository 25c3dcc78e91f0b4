// The word finder's host functions (PDModel selectors 385, 386 and 800-899).
#include "host/api/HostImpl.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/words/WordCache.h"
#include "host/api/words/WordFinder.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"

#include <algorithm>
#include <map>
#include <cstring>

namespace host {
namespace api {

namespace {

using host::words::CheckFinder;
using host::words::CheckWord;
using host::words::PageWords;

const host::words::WordChar* CharAt(PDWord word, ASInt32 offset) {
  const host::words::WordChar* c = host::words::CharAtPosition(*word, offset);
  return c && c->position == offset ? c : nullptr;
}

const PageWords& CurrentPage(PDWordFinder finder) {
  auto it = finder->acquired.find(finder->current);
  if (it == finder->acquired.end()) throw host::Error(pdErrNoWordList);
  return *it->second.first;
}

}  // namespace

PDWordFinder PDDocCreateWordFinder(PDDoc doc, ASUns16* outEncInfo, char** outEncVec, const char** ligatureTbl, ASInt16,
                                   ASUns16 rdFlags, void* clientData) {
  // Narrow words are in the host encoding (UTF-8): no encoding tables to hand out.
  if (outEncInfo) *outEncInfo = 0;
  if (outEncVec) *outEncVec = nullptr;
  (void)ligatureTbl;
  return host::words::NewWordFinder(doc, false, rdFlags, nullptr, clientData);
}

PDWordFinder PDDocCreateWordFinderUCS(PDDoc doc, ASInt16, ASUns16 rdFlags, void* clientData) {
  return host::words::NewWordFinder(doc, true, rdFlags, nullptr, clientData);
}

PDWordFinder PDDocCreateWordFinderEx(PDDoc doc, ASInt16, ASBool unicode, PDWordFinderConfig config) {
  if (config && config->recSize < sizeof(PDWordFinderConfigRec)) throw host::Error(genErrBadParm);
  return host::words::NewWordFinder(doc, unicode != 0, 0, config, nullptr);
}

void PDWordFinderDestroy(PDWordFinder wordFinder) { host::words::DestroyWordFinder(wordFinder); }

void PDWordFinderAcquireWordList(PDWordFinder wordFinder, ASInt32 pageNum, PDWord* firstWord, PDWord** xySortTable,
                                 PDWord** readingOrderTable, ASInt32* numWords) {
  CheckFinder(wordFinder);
  auto it = wordFinder->acquired.find(pageNum);
  if (it == wordFinder->acquired.end()) {
    auto words = host::words::WordCache::Get(wordFinder->doc, pageNum, wordFinder->options);
    it = wordFinder->acquired.emplace(pageNum, std::make_pair(words, 0)).first;
  }
  ++it->second.second;
  wordFinder->current = pageNum;
  PageWords& words = *it->second.first;
  PDWord* sorted = wordFinder->xyTable && !words.positionOrder.empty() ? words.positionOrder.data() : nullptr;
  if (firstWord) *firstWord = words.contentOrder.empty() ? nullptr : words.contentOrder.front();
  if (xySortTable) *xySortTable = sorted;
  if (readingOrderTable) *readingOrderTable = sorted;
  if (numWords) *numWords = static_cast<ASInt32>(words.contentOrder.size());
}

ASInt32 PDWordFinderReleaseWordList(PDWordFinder wordFinder, ASInt32 pageNum) {
  CheckFinder(wordFinder);
  auto it = wordFinder->acquired.find(pageNum);
  if (it == wordFinder->acquired.end()) return 0;
  int left = --it->second.second;
  if (left <= 0) {
    wordFinder->acquired.erase(it);
    if (wordFinder->current == pageNum) {
      wordFinder->current = wordFinder->acquired.empty() ? -1 : wordFinder->acquired.rbegin()->first;
    }
    return 0;
  }
  return left;
}

PDWord PDWordFinderGetNthWord(PDWordFinder wordFinder, ASInt32 nth) {
  const PageWords& words = CurrentPage(CheckFinder(wordFinder));
  if (nth < 0 || nth >= static_cast<ASInt32>(words.contentOrder.size())) throw host::Error(pdErrBadWordIndex);
  return words.contentOrder[static_cast<size_t>(nth)];
}

ASInt32 PDWordFinderGetNumWords(PDWordFinder wordFinder) {
  return static_cast<ASInt32>(CurrentPage(CheckFinder(wordFinder)).contentOrder.size());
}

ASBool PDWordFinderEnumWords(PDWordFinder wordFinder, ASInt32 pageNum, PDWordProc proc, void* clientData) {
  CheckFinder(wordFinder);
  if (!proc) throw host::Error(genErrBadParm);
  // Held here so that the words outlive the walk even when the callback releases the finder's lists.
  std::shared_ptr<PageWords> words = host::words::WordCache::Get(wordFinder->doc, pageNum, wordFinder->options);
  const std::vector<PDWord>& order = (wordFinder->flags & WXE_XY_SORT) ? words->positionOrder : words->contentOrder;
  for (PDWord w : order) {
    if (!proc(wordFinder, w, pageNum, clientData)) break;
  }
  return true;
}

ASInt32 PDWordGetString(PDWord word, char* buffer, ASInt32 bufSize) {
  CheckWord(word);
  const ASInt32 length = static_cast<ASInt32>(word->bytes.size());
  if (buffer && bufSize > 0) {
    const ASInt32 terminator = word->unicode ? 2 : 1;
    ASInt32 room = std::max(bufSize - terminator, 0);
    // Cut at a character boundary.
    ASInt32 n = 0;
    for (const auto& c : word->chars) {
      if (c.position + c.length > room) break;
      n = c.position + c.length;
    }
    std::memcpy(buffer, word->bytes.data(), static_cast<size_t>(n));
    for (ASInt32 k = n; k < std::min(n + terminator, bufSize); ++k) buffer[k] = 0;
  }
  return length;
}

void PDWordGetASText(PDWord word, ASUns32, ASText text) {
  CheckWord(word);
  if (!text) throw host::Error(genErrBadParm);
  host::SetTextValue(text, word->text);
}

ASInt32 PDWordGetLength(PDWord word) { return static_cast<ASInt32>(CheckWord(word)->bytes.size()); }

ASInt32 PDWordGetNumChars(PDWord word) { return static_cast<ASInt32>(CheckWord(word)->chars.size()); }

ASInt32 PDWordGetCharacterTypes(PDWord word, ASUns16* types, ASInt32 bufSize) {
  CheckWord(word);
  const ASInt32 n = static_cast<ASInt32>(word->bytes.size());
  if (types && bufSize > 0) {
    // Each position carries the type of its character.
    ASInt32 at = 0;
    for (const auto& c : word->chars) {
      for (int k = 0; k < c.length && at < bufSize; ++k) types[at++] = c.type;
    }
  }
  return n;
}

ASUns16 PDWordGetAttr(PDWord word) { return CheckWord(word)->attr; }

ASInt16 PDWordGetNumQuads(PDWord word) {
  CheckWord(word);
  return 1;
}

ASBool PDWordGetNthQuad(PDWord word, ASInt16 nth, ASFixedQuad* quad) {
  CheckWord(word);
  if (!quad || nth != 0) return false;
  *quad = host::words::ToFixedQuad(word->quad);
  return true;
}

ASBool PDWordGetCharAtOffset(PDWord word, ASInt32 offset, ASInt32* charIndex, ASInt32* length) {
  CheckWord(word);
  ASInt32 index = static_cast<ASInt32>(word->chars.size()), len = 0;
  bool starts = false;
  if (const host::words::WordChar* c = host::words::CharAtPosition(*word, offset)) {
    index = static_cast<ASInt32>(c - word->chars.data());
    starts = c->position == offset;
    len = c->position + c->length - offset;
  }
  if (charIndex) *charIndex = index;
  if (length) *length = len;
  return starts;
}

ASBool PDWordGetCharQuad(PDWord word, ASInt32 offset, ASFixedQuad* quad) {
  const host::words::WordChar* c = CharAt(CheckWord(word), offset);
  if (!c || !quad) return false;
  *quad = host::words::ToFixedQuad(c->quad);
  return true;
}

ASInt16 PDWordGetStyleTransition(PDWord word, ASUns8* transTbl, ASInt16 size) {
  CheckWord(word);
  ASInt16 count = 0;
  const _t_PDStyle* last = nullptr;
  for (const auto& c : word->chars) {
    if (count > 0 && c.style == last) continue;
    last = c.style;
    if (transTbl && count < size) transTbl[count] = static_cast<ASUns8>(c.position);
    if (!transTbl || count < size) ++count;
  }
  return count;
}

PDStyle PDWordGetNthCharStyle(PDWordFinder, PDWord word, ASInt32 offset) {
  const host::words::WordChar* c = host::words::CharAtPosition(*CheckWord(word), offset);
  return c ? c->style : nullptr;
}

ASInt32 PDWordGetCharOffset(PDWord word) { return CheckWord(word)->pageCharOffset; }

PDFont PDStyleGetFont(PDStyle style) {
  if (!style) throw host::Error(genErrBadParm);
  if (!style->fontDict.isDictionary() || !style->font) return nullptr;
  // One font handle per font of a word list, also for a font dictionary that is a direct object.
  static auto& fonts = *new std::map<std::shared_ptr<host::content::Font>, PDFont>();
  auto it = fonts.find(style->font);
  if (it != fonts.end()) return it->second;
  PDFont font = PDFontFromCosObj(host::CosFromQpdf(host::CosDocOfQpdf(style->document), style->fontDict));
  fonts.emplace(style->font, font);
  return font;
}

ASFixed PDStyleGetFontSize(PDStyle style) {
  if (!style) throw host::Error(genErrBadParm);
  return host::DoubleToFixed(style->size);
}

}  // namespace api
}  // namespace host
