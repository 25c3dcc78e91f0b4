/*
 * Bounds a walk over document objects by counting steps and nesting levels and remembering the
 * indirect objects entered. Both limits end in Stop, which raises the host error.
 */
#include "foundation/CosWalkGuard.h"

#include "platform/hostapi/HostCalls.h"

namespace {
const ASSize_t kErrorTextSize = 255;
}

unsigned long long CosObjIdentity(CosObj obj) {
  // Object 5, generation 0 gives 0x500000000. The unsigned casts keep a sign from spreading into
  // the upper half.
  return (static_cast<unsigned long long>(static_cast<ASUns32>(CosObjGetID(obj))) << 32) |
         static_cast<ASUns32>(CosObjGetGeneration(obj));
}

bool CCosWalkGuard::Enter(CosObj obj) {
  // Counted before the lookup, so repeated meetings with an object use up the budget too.
  Step();
  return !CosObjIsIndirect(obj) || m_entered.insert(CosObjIdentity(obj)).second;
}

void CCosWalkGuard::Step() {
  if (++m_steps > m_budget) Stop();
}

void CCosWalkGuard::Stop() {
  m_overBudget = true;
  ASRaise(pdErrStructureTooLarge);
  throw HostException{pdErrStructureTooLarge};  // not reached: the host raises
}

bool CCosWalkGuard::WasEntered(CosObj obj) const {
  return CosObjIsIndirect(obj) && m_entered.count(CosObjIdentity(obj)) != 0;
}

CCosWalkGuard::Level::Level(CCosWalkGuard& guard) : m_guard(guard) {
  // Tested before the increment: when Stop raises, this Level's destructor does not run to undo
  // it.
  if (m_guard.m_depth >= kMaxDepth) m_guard.Stop();
  ++m_guard.m_depth;
}

bool IsWalkOverBudget(ASErrorCode code) { return code == pdErrStructureTooLarge; }

CString GetWalkOverBudgetText() {
  char buffer[kErrorTextSize] = {};
  ASGetErrorString(pdErrStructureTooLarge, buffer, kErrorTextSize);
  return CString(buffer);
}
