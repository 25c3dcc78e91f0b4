#include "search/SearchHitCallbacks.h"

bool CollectMatchTextProc(CAcrobatPage&, CSearchHit&, LPCWSTR hitText, LPCWSTR, const CStringW&, void* clientData) {
  if (clientData) static_cast<CStringWArray*>(clientData)->Add(hitText ? CStringW(hitText) : CStringW());
  return false;
}
