#include "host/api/words/WordCache.h"

#include "host/api/HostImpl.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/content/Content.h"
#include "host/engine/pdf/PageTree.h"

#include <list>
#include <map>
#include <tuple>

namespace host {
namespace words {

namespace {

constexpr size_t kMaxPages = 64;
constexpr size_t kMaxFontCaches = 8;

struct Key {
  ASUns32 serial;
  ASUns64 revision;
  QPDFObjGen page;
  WordOptions options;
  bool operator<(const Key& o) const {
    return std::tie(serial, revision, page, options) < std::tie(o.serial, o.revision, o.page, o.options);
  }
};

struct Cache {
  std::list<std::pair<Key, std::shared_ptr<PageWords>>> pages;  // most recent first
  std::map<Key, decltype(pages)::iterator> index;
  // Fonts per document revision, so that the pages of a document share their fonts.
  std::list<std::pair<std::pair<ASUns32, ASUns64>, std::shared_ptr<content::FontCache>>> fonts;
  long long reads = 0;
};

Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

std::shared_ptr<content::FontCache> FontsOf(Cache& cache, ASUns32 serial, ASUns64 revision) {
  auto key = std::make_pair(serial, revision);
  for (auto it = cache.fonts.begin(); it != cache.fonts.end(); ++it) {
    if (it->first == key) {
      cache.fonts.splice(cache.fonts.begin(), cache.fonts, it);
      return it->second;
    }
  }
  cache.fonts.emplace_front(key, std::make_shared<content::FontCache>());
  if (cache.fonts.size() > kMaxFontCaches) cache.fonts.pop_back();
  return cache.fonts.front().second;
}

}  // namespace

std::shared_ptr<PageWords> WordCache::Get(PDDoc doc, ASInt32 pageNum, const WordOptions& options) {
  QPDFObjectHandle page = pdf::PageAt(DocOf(doc), pageNum);
  Cache& cache = TheCache();
  Key key{doc->cos->serial, doc->document.revision, page.getObjGen(), options};
  auto it = cache.index.find(key);
  if (it != cache.index.end()) {
    cache.pages.splice(cache.pages.begin(), cache.pages, it->second);
    return it->second->second;
  }
  std::shared_ptr<content::FontCache> fonts = FontsOf(cache, key.serial, key.revision);
  std::shared_ptr<PageWords> words = PageWords::Read(page, *fonts, options);
  ++cache.reads;
  cache.pages.emplace_front(key, words);
  cache.index[key] = cache.pages.begin();
  if (cache.pages.size() > kMaxPages) {
    cache.index.erase(cache.pages.back().first);
    cache.pages.pop_back();
  }
  return words;
}

long long WordCache::Reads() { return TheCache().reads; }

void WordCache::Clear() {
  Cache& cache = TheCache();
  cache.pages.clear();
  cache.index.clear();
  cache.fonts.clear();
}

}  // namespace words
}  // namespace host
