#include "host/engine/conversion/PdfExport.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/engine/content/Content.h"
#include "host/engine/pdf/ObjectViews.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/words/PageWords.h"
#include "platform/win/Utf.h"

namespace host {
namespace conversion {

std::string DocumentText(pdf::Document& doc) {
  content::FontCache fonts;
  words::WordOptions options;
  std::string text;
  for (const QPDFObjectHandle& page : pdf::Pages(doc)) {
    std::shared_ptr<words::PageWords> words = words::PageWords::Read(page, fonts, options);
    for (PDWord word : words->positionOrder) {
      text += QvUtf16ToUtf8(word->text);
      if (word->attr & WXE_LAST_WORD_ON_LINE) {
        text += '\n';
      } else if (word->attr & WXE_ADJACENT_TO_SPACE) {
        text += ' ';
      }
    }
    text += '\f';
  }
  return text;
}

std::vector<std::string> PageImagePaths(const std::string& output, int pageCount) {
  if (pageCount == 1) return {output};
  const size_t slash = output.find_last_of('/');
  const size_t dot = output.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? output.substr(0, dot) : output;
  const std::string extension = hasExtension ? output.substr(dot) : std::string();
  std::vector<std::string> paths;
  for (int i = 1; i <= pageCount; ++i) paths.push_back(stem + "-" + std::to_string(i) + extension);
  return paths;
}

void WritePagesAsPng(pdf::Document& doc, const std::string& output, int dpi) {
  // Poppler reads the document as it is now, decrypted: the changes of the run are in the images.
  pdf::EndObjectViews(doc);  // QPDF's writer changes objects of its own
  QPDFWriter writer(doc.Qpdf());
  writer.setOutputMemory();
  writer.setPreserveEncryption(false);
  writer.write();
  std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
  std::unique_ptr<poppler::document> rendered(poppler::document::load_from_raw_data(
      reinterpret_cast<const char*>(bytes->getBuffer()), static_cast<int>(bytes->getSize())));
  if (!rendered) throw std::runtime_error("The document could not be read for rendering.");
  const int pageCount = rendered->pages();
  const std::vector<std::string> paths = PageImagePaths(output, pageCount);
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  for (int i = 0; i < pageCount; ++i) {
    std::unique_ptr<poppler::page> page(rendered->create_page(i));
    if (!page) throw std::runtime_error("Page " + std::to_string(i + 1) + " could not be read for rendering.");
    const std::string& path = paths[static_cast<size_t>(i)];
    // Poppler's PNG writer crashes on a file it cannot open: it only gets one that opens.
    std::FILE* probe = std::fopen(path.c_str(), "wb");
    if (probe == nullptr) throw std::runtime_error("Page " + std::to_string(i + 1) + " could not be written to " + path + ".");
    std::fclose(probe);
    poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || !image.save(path, "png", dpi))
      throw std::runtime_error("Page " + std::to_string(i + 1) + " could not be written to " + path + ".");
  }
}

}  // namespace conversion
}  // namespace host
