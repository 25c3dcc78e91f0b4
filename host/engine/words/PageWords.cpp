#include "host/engine/words/PageWords.h"

#include "host/engine/words/LineOrder.h"
#include "host/engine/words/TextWalk.h"
#include "host/engine/words/WordBuilder.h"

namespace host {
namespace words {

std::shared_ptr<PageWords> PageWords::Read(QPDFObjectHandle page, content::FontCache& fonts, const WordOptions& options) {
  auto out = std::make_shared<PageWords>();
  WordBuilder builder(page.getOwningQPDF(), *out, options);
  TextWalk::WalkPage(page, fonts, [&](const content::TextRun& run, const content::Matrix& ctm) { builder.AddRun(run, ctm); });
  builder.Finish();
  OrderByPosition(*out);
  return out;
}

}  // namespace words
}  // namespace host
