#include "host/engine/words/LineOrder.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace host {
namespace words {

namespace {

constexpr double kSameLineOverlap = 0.5;  // of the lower word's height
constexpr double kSpaceGap = 0.1;         // of the font size

double Height(const _t_PDWord& w) { return std::max(w.high - w.low, 1e-6); }

bool SameLine(const _t_PDWord& reference, const _t_PDWord& w) {
  double overlap = std::min(reference.high, w.high) - std::max(reference.low, w.low);
  return overlap >= kSameLineOverlap * std::min(Height(reference), Height(w));
}

bool EndsInHyphen(const _t_PDWord& w) {
  if (w.text.empty()) return false;
  char16_t last = w.text.back();
  return last == u'-' || last == 0x2010 || last == 0x00AD;
}

}  // namespace

void OrderByPosition(PageWords& page) {
  // Directions, the one with the most words first.
  std::map<int, std::vector<PDWord>> byDirection;
  for (PDWord w : page.contentOrder) byDirection[w->directionKey].push_back(w);
  std::vector<std::pair<int, std::vector<PDWord>*>> groups;
  for (auto& entry : byDirection) groups.emplace_back(entry.first, &entry.second);
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second->size() > b.second->size(); });

  page.positionOrder.clear();
  page.positionOrder.reserve(page.contentOrder.size());
  for (auto& group : groups) {
    std::vector<PDWord>& words = *group.second;
    // Words of one direction share its frame: start and base are comparable.
    std::stable_sort(words.begin(), words.end(), [](PDWord a, PDWord b) { return a->base > b->base; });
    std::vector<std::vector<PDWord>> lines;
    const _t_PDWord* reference = nullptr;
    for (PDWord w : words) {
      if (!reference || !SameLine(*reference, *w)) {
        lines.emplace_back();
        reference = w;
      } else if (w->fontSize > reference->fontSize) {
        reference = w;
      }
      lines.back().push_back(w);
    }
    for (auto& line : lines) {
      std::stable_sort(line.begin(), line.end(), [&](PDWord a, PDWord b) { return a->start < b->start; });
      for (size_t i = 0; i < line.size(); ++i) {
        _t_PDWord& w = *line[i];
        w.attr &= static_cast<uint16_t>(~(WXE_ADJACENT_TO_SPACE | WXE_LAST_WORD_ON_LINE | WXE_HAS_HYPHEN));
        if (i + 1 == line.size()) {
          w.attr |= WXE_LAST_WORD_ON_LINE;
          if (w.spaceAfter) w.attr |= WXE_ADJACENT_TO_SPACE;
          if (EndsInHyphen(w)) w.attr |= WXE_HAS_HYPHEN;
        } else {
          const _t_PDWord& next = *line[i + 1];
          double gap = next.start - w.end;
          if (w.spaceAfter || (!(w.attr & WXE_CONTINUED) && gap > kSpaceGap * w.fontSize)) w.attr |= WXE_ADJACENT_TO_SPACE;
        }
        page.positionOrder.push_back(&w);
      }
    }
  }
}

}  // namespace words
}  // namespace host
