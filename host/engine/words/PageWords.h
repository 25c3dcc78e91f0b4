// The words of one page, read once and shared by every word finder of the document until the
// document changes: the words in content order, the position-sorted order, and their styles.
#pragma once

#include "host/engine/words/Word.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <deque>
#include <memory>
#include <vector>

namespace host {
namespace content {
struct FontCache;
}
namespace words {

struct WordOptions {
  bool unicode = true;          // positions are UTF-16BE bytes; otherwise UTF-8 bytes
  bool expandLigatures = true;  // U+FB00..U+FB06 become their letters
  bool operator<(const WordOptions& o) const {
    return unicode != o.unicode ? unicode < o.unicode : expandLigatures < o.expandLigatures;
  }
};

struct PageWords {
  std::vector<_t_PDWord> words;              // content order, one array: first word + n is word n
  std::deque<_t_PDStyle> styles;             // addresses stay put while words are added
  std::vector<PDWord> contentOrder;
  std::vector<PDWord> positionOrder;

  // Reads the words of a page.
  static std::shared_ptr<PageWords> Read(QPDFObjectHandle page, content::FontCache& fonts, const WordOptions& options);
};

}  // namespace words
}  // namespace host
