// The process-wide table of common English words that text fingerprints and word position maps skip.
#pragma once

#include "platform/mfc/Mfc.h"

// Empties the table and enters the 122 built-in words (1024 buckets).
void LoadStopWords();
// Loads the table when it is empty.
void EnsureStopWords();
void ClearStopWords();
int GetStopWordCount();
// The length of the longest word in the table (0 when it is empty): longer words need no lookup.
int GetLongestStopWord();
// Exact, case-sensitive lookup: callers lower-case first.
bool IsStopWord(const CStringW& word);
