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

// The words of a page where they were made: a page of many words grows by blocks, so that no word
// is moved while the page is read.
class WordStore {
 public:
  _t_PDWord& Add() {
    if (m_size % kBlock == 0) m_blocks.push_back(std::make_unique<_t_PDWord[]>(kBlock));
    return m_blocks.back()[m_size++ % kBlock];
  }
  size_t size() const { return m_size; }

 private:
  static constexpr size_t kBlock = 128;
  std::vector<std::unique_ptr<_t_PDWord[]>> m_blocks;
  size_t m_size = 0;
};

struct PageWords {
  WordStore words;
  std::deque<_t_PDStyle> styles;             // addresses stay put while words are added
  std::vector<PDWord> contentOrder;
  std::vector<PDWord> positionOrder;

  // Reads the words of a page.
  static std::shared_ptr<PageWords> Read(QPDFObjectHandle page, content::FontCache& fonts, const WordOptions& options);
};

}  // namespace words
}  // namespace host
