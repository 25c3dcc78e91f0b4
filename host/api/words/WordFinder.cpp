#include "host/api/words/WordFinder.h"

#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "platform/hostapi/HostException.h"

#include <set>

namespace host {
namespace words {

namespace {

std::set<PDWordFinder>& LiveFinders() {
  static auto* live = new std::set<PDWordFinder>;
  return *live;
}

}  // namespace

PDWordFinder NewWordFinder(PDDoc doc, bool unicode, ASUns16 flags, const PDWordFinderConfigRec* config, void* clientData) {
  doc = CheckDoc(doc);
  auto* f = new _t_PDWordFinder;
  f->doc = doc;
  f->options.unicode = unicode;
  f->flags = flags;
  f->clientData = clientData;
  if (config) {
    f->options.expandLigatures = !config->noLigatureExp;
    f->xyTable = !config->noXYSort;
    f->flags = static_cast<ASUns16>(f->flags | config->rdFlags);
  }
  LiveFinders().insert(f);
  return f;
}

PDWordFinder CheckFinder(PDWordFinder finder) {
  if (!finder || !LiveFinders().count(finder)) throw host::Error(genErrBadParm);
  return finder;
}

PDWord CheckWord(PDWord word) {
  if (!word || word->magic != 0x57524421) throw host::Error(genErrBadParm);
  return word;
}

void DestroyWordFinder(PDWordFinder finder) {
  if (!finder) return;
  CheckFinder(finder);
  LiveFinders().erase(finder);
  delete finder;
}

}  // namespace words
}  // namespace host
