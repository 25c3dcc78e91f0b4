// Types of the host's word finder: finders, words, character styles, the configuration record, and
// the flag values of words and their characters.
//
// Positions: a word's text is stored in the finder's encoding (UTF-16BE for a Unicode finder, the
// host encoding UTF-8 for the older one) and every byte of it is one position. A word holds at most
// 255 positions; longer text is cut into several words without a space between them. Character
// types, style transitions and the per-character queries are indexed by position.
#pragma once

#include <cstddef>

#include "platform/hostapi/ASErrors.h"
#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/PDETypes.h"
#include "platform/hostapi/PDTypes.h"

typedef struct _t_PDWordFinder* PDWordFinder;
typedef struct _t_PDWord* PDWord;
typedef struct _t_PDStyle* PDStyle;
// A text selection of a document view: quadrilaterals of the selected words of one page.
typedef struct _t_PDTextSelect* PDTextSelect;
// Called once per quadrilateral of a text selection, in selection order; false stops the enumeration.
typedef ASBool (*PDTextSelectEnumQuadProc)(void* procObj, ASInt32 page, ASFixedQuad quad);

// Called once per word by PDWordFinderEnumWords; false stops the enumeration.
typedef ASBool (*PDWordProc)(PDWordFinder wordFinder, PDWord word, ASInt32 pageNum, void* clientData);

// The algorithm version that callers ask for when they want the current one; every version reads
// words the same way.
#define WF_LATEST_VERSION 0

// Read flags of the finder (rdFlags).
#define WXE_XY_SORT 0x0004  // PDWordFinderEnumWords visits words in position order, not content order

// Configuration of PDDocCreateWordFinderEx: 16 bytes. Zero in every field is the default.
struct PDWordFinderConfigRec {
  ASUns32 recSize;         // 0: sizeof the record
  ASBool noLigatureExp;    // 4: keep ligature characters (U+FB00..U+FB06) as they are
  ASBool noXYSort;         // 6: PDWordFinderAcquireWordList gives no position-sorted table
  ASUns16 rdFlags;         // 8: read flags as above
  ASUns16 reserved[3];     // 10
};
typedef PDWordFinderConfigRec* PDWordFinderConfig;
static_assert(sizeof(PDWordFinderConfigRec) == 16, "word finder configuration");
static_assert(offsetof(PDWordFinderConfigRec, rdFlags) == 8, "word finder configuration");

// Word attributes (PDWordGetAttr).
#define WXE_HAS_NONALPHANUM 0x0001     // a character that is neither a letter nor a digit
#define WXE_HAS_LETTER 0x0002
#define WXE_HAS_UPPERCASE 0x0004
#define WXE_HAS_DIGIT 0x0008
#define WXE_HAS_LOWERCASE 0x0010
#define WXE_HAS_UNMAPPED 0x0020        // a glyph without Unicode (U+FFFD in the text)
#define WXE_HAS_LEADING_PUNC 0x0040
#define WXE_HAS_TRAILING_PUNC 0x0080
#define WXE_HAS_HYPHEN 0x0100          // ends in a hyphen at the end of its line (never joined to the next)
#define WXE_HAS_LIGATURE 0x0200        // holds letters expanded from one glyph
#define WXE_ROTATED 0x0400             // text direction other than left to right on the page
#define WXE_ADJACENT_TO_SPACE 0x0800   // white space follows on the same line
#define WXE_CONTINUED 0x1000           // cut at 255 positions: the next word goes on without a space
#define WXE_INVISIBLE 0x2000           // shown in render mode 3
#define WXE_LAST_WORD_ON_LINE 0x8000

// Character types (PDWordGetCharacterTypes): one per position; continuation bytes of a character
// repeat its type.
#define WXE_CHAR_LETTER 0x0001
#define WXE_CHAR_DIGIT 0x0002
#define WXE_CHAR_PUNCT 0x0004
#define WXE_CHAR_HYPHEN 0x0008
#define WXE_CHAR_LIGATURE 0x0010  // one of the letters of an expanded ligature glyph
#define WXE_CHAR_UPPER 0x0020
#define WXE_CHAR_IGNORABLE 0x0040  // a format character (soft hyphen, joiners): in the text, not searched
#define WXE_CHAR_MULTI 0x0080      // written as several UTF-16 units (or several bytes in UTF-8)

// Errors of the word finder.
#define ErrSysPDWord 0x15
#define pdErrNoWordList ErrBuildCode(ErrSevere, ErrSysPDWord, 1)  // no word list acquired for the page
#define pdErrBadWordIndex ErrBuildCode(ErrSevere, ErrSysPDWord, 2)
#define pdErrBadWord ErrBuildCode(ErrSevere, ErrSysPDWord, 3)
