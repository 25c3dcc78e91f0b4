// How alike two words are: the Levenshtein edit distance with an early stop once a limit is exceeded, and
// the four-character Soundex code of a name.
#pragma once

#include "platform/mfc/Mfc.h"

// A matrix of `rows` separately allocated rows of `columns` ints, not initialised.
int** AllocIntMatrix(int rows, int columns);
void FreeIntMatrix(int** matrix, int rows, int columns);
int Min3(int a, int b, int c);

// The distance, or a value above `limit` once every cell of a row exceeds it. `matrix` may be a caller's
// matrix of at least (lengthA + 1) x (lengthB + 1) to reuse; null makes one for the call. Characters
// compare exactly: bytes here, UTF-16 units in the wide form.
int EditDistance(const char* a, int lengthA, const char* b, int lengthB, int limit, int** matrix);
int EditDistanceW(const WCHAR* a, int lengthA, const WCHAR* b, int lengthB, int limit, int** matrix);

// The first character and three digits ("R130"); empty for a null or empty text.
void SoundexCode(const char* text, CString& code);
bool Soundex(const CString& text, CString& code);
