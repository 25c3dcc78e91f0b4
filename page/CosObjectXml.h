// PDF objects written as XML: one "element" per object with its type, indirect flag, object number,
// value and key, children inline, each element followed by CR LF. Indirect objects reached again in one
// run are written without their children (a reader finds them by number), and so is a stream met again
// while its own element is being written (a form whose resources hold itself). Every attribute value is
// XML-escaped, keys included.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// The recursive writer: the element of one object (with `key` when not null) replaces `text`; the map of
// written objects is kept across calls. True when the text is not empty.
bool WriteCosObjectXml(const CosObj* object, CString& text, bool expand, const char* key);
// One run: the map is emptied before and after.
bool WriteCosObjectAsXml(const CosObj* object, CString& text, bool expand, const char* key);
// The element of the dictionary's entry under the key (as key); false (empty text) when the object is no
// dictionary or the value is missing or null.
bool WriteDictEntryAsXml(CosObj dict, const char* key, CString& text, bool expand);
// Appends the elements of the entries under the keys, in their order, in one run; missing keys add
// nothing. Always true.
bool WriteDictKeysAsXml(CosObj dict, const CStringArray& keys, CString& text, bool expand);
// Appends the entry's element when WriteDictEntryAsXml gives one.
bool AppendDictEntryXml(CosObj dict, const char* key, CString& text, bool expand);

// Puts the value under the key when the dictionary lacks it; an existing array gets the value's items
// appended and an existing dictionary the value's entries merged (false when the types differ); an
// existing scalar is kept.
bool MergeCosEntry(CosObj dict, ASAtom key, CosObj value);
void MergeCosDict(CosObj target, CosObj source);
