// PDF objects read back from their XML form (see CosObjectXml.h): one "element" per object with the
// attributes type, indirect, id, value and key. Unknown types, unreadable numbers and missing children
// give the null object, and so does nesting deeper than 256 levels. With an id map, indirect containers that occur again in one run are one object.
#pragma once

#include <map>

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class TiXmlElement;

typedef std::map<CString, CosObj> CCosXmlIdMap;

CosObj ReadCosObjectFromXml(CosDoc doc, const TiXmlElement* element, CCosXmlIdMap* ids);
// The object the reader has made for the element's id when the element is marked indirect; else null.
CosObj ResolveIndirectReference(const CCosXmlIdMap& ids, const TiXmlElement* element);
// One keyed element into the dictionary; false for a missing key or a null value (nothing put).
bool ReadXmlDictEntry(CosObj* dict, const TiXmlElement* element, CCosXmlIdMap* ids);
