// A portfolio's schema field as read back, held by pointer in a map keyed by the field's key; the map owns
// its records (DeleteMapObjects frees them).
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/Mfc.h"

struct CCollectionField {
  CStringW m_strDisplayName;
  BYTE m_bVisible = 0;
  ASInt32 m_nOrder = -1;
};

// A new text field dictionary: "Subtype" /S, "N" the name, "V" true, "O" the order.
CosObj MakeCollectionField(CosDoc doc, const CStringW& name, ASInt32 order);
// Schema enumeration callback: a record per field into the map (client data); always true.
ASBool EnumCollectionFieldProc(CosObj key, CosObj value, void* clientData);
// A copy of the record under the key; false when the key is absent.
bool LookupCollectionField(const CMapStringToPtr& fields, const char* key, CCollectionField& field);
// Stores a new copy of the record under the key, freeing one stored before.
void SetMapRecordCopy(CMapStringToPtr& fields, const char* key, const CCollectionField& field);
// Frees the record under the key and removes the key; false when the key is absent.
bool RemoveMapRecord(CMapStringToPtr& fields, const char* key);
// Frees every record and empties the map.
void DeleteMapObjects(CMapStringToPtr& fields);
