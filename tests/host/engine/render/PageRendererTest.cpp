// The page renderer on its own: a page drawn through every quarter turn and mirror into device areas,
// the crop box as the limit, the document handed to poppler again only after it changed, and matrices
// it cannot draw.
#include <functional>

#include <gtest/gtest.h>

#include "TempTree.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/render/PageRenderer.h"
#include "platform/hostapi/PDTypes.h"
#include "tests/host/PdfFiles.h"

namespace pdf = host::pdf;
namespace render = host::render;
using host::content::Matrix;

namespace {

void Open(pdf::Document& doc, const std::string& path) {
  doc.path = path;
  pdf::Load(doc, pdf::ReadFile(path, std::string(), true));
}

bool Dark(const render::Pixels& p, int x, int y) {
  return p.bytes[static_cast<size_t>(y) * static_cast<size_t>(p.stride) + 4 * static_cast<size_t>(x)] < 64;
}

render::Pixels Draw(const pdf::Document& doc, const Matrix& m, const render::DeviceArea& area) {
  render::Pixels out;
  render::DrawPage(doc, doc.pages.at(0), 0, m, area, out);
  return out;
}

// A 200 x 200 page with a black square at 10..30 x 150..170 (near its top-left corner).
const char* kMarker = "0 g 10 150 20 20 re f";

TEST(PageRenderer, EveryQuarterTurnAndMirror) {
  qvtest::TempTree tree;
  hosttest::WriteOnePagePdf(tree.Linux("in.pdf"), kMarker);
  pdf::Document doc;
  Open(doc, tree.Linux("in.pdf"));
  pdf::Pages(doc);
  // Page (20, 160) is inside the square, (180, 40) outside; each matrix maps the page into 0..200 x 0..200.
  const Matrix cases[] = {
      {1, 0, 0, -1, 0, 200},    // upright
      {-1, 0, 0, 1, 200, 0},    // upside down
      {1, 0, 0, 1, 0, 0},       // mirrored top to bottom
      {-1, 0, 0, -1, 200, 200}, // mirrored left to right
      {0, 1, 1, 0, 0, 0},       // quarter turns and their mirrors
      {0, -1, -1, 0, 200, 200},
      {0, 1, -1, 0, 200, 0},
      {0, -1, 1, 0, 0, 200},
  };
  for (const Matrix& m : cases) {
    SCOPED_TRACE(testing::Message() << m.a << ' ' << m.b << ' ' << m.c << ' ' << m.d);
    render::Pixels p = Draw(doc, m, render::DeviceArea{0, 0, 200, 200});
    ASSERT_EQ(p.width, 200);
    ASSERT_EQ(p.height, 200);
    host::content::Point in = m.Apply(20, 160), out = m.Apply(180, 40);
    EXPECT_TRUE(Dark(p, static_cast<int>(in.x), static_cast<int>(in.y)));
    EXPECT_FALSE(Dark(p, static_cast<int>(out.x), static_cast<int>(out.y)));
  }
  // Twice the size, and only a part of the device: the part's pixels, the page's beyond its crop box white.
  render::Pixels part = Draw(doc, Matrix{2, 0, 0, -2, 0, 400}, render::DeviceArea{0, 60, 100, 100});
  ASSERT_EQ(part.width, 100);
  ASSERT_EQ(part.height, 40);
  EXPECT_TRUE(Dark(part, 40, 20));   // device (40, 80): page (20, 160)
  EXPECT_FALSE(Dark(part, 90, 20));  // device (90, 80): page (45, 160)
  render::Pixels beyond = Draw(doc, Matrix{1, 0, 0, -1, 0, 200}, render::DeviceArea{150, 150, 300, 300});
  EXPECT_FALSE(Dark(beyond, 100, 100));

  render::Pixels unused;
  for (const Matrix& m : {Matrix{1, 0.5, 0, -1, 0, 200}, Matrix{0.7, 0.7, -0.7, 0.7, 0, 0}}) {
    try {
      render::DrawPage(doc, doc.pages.at(0), 0, m, render::DeviceArea{0, 0, 10, 10}, unused);
      ADD_FAILURE() << "drew through a skewed or turned matrix";
    } catch (const host::Error& e) {
      EXPECT_EQ(e.Code(), pdErrBadDrawMatrix);
    }
  }
}

// The renderer reads a document again only when it changed: the revision decides, not the objects.
TEST(PageRenderer, DocumentsAreReadAgainOnlyAfterAChange) {
  qvtest::TempTree tree;
  hosttest::WriteOnePagePdf(tree.Linux("in.pdf"), kMarker);
  pdf::Document doc;
  Open(doc, tree.Linux("in.pdf"));
  pdf::Pages(doc);
  const Matrix upright{1, 0, 0, -1, 0, 200};
  const render::DeviceArea all{0, 0, 200, 200};
  EXPECT_TRUE(Dark(Draw(doc, upright, all), 20, 40));
  QPDFObjectHandle page = doc.pages.at(0);
  page.replaceKey("/Contents", doc.Qpdf().newStream("0 g 150 10 20 20 re f"));
  EXPECT_TRUE(Dark(Draw(doc, upright, all), 20, 40));  // the kept reading
  pdf::MarkChanged(doc);
  render::Pixels changed = Draw(doc, upright, all);
  EXPECT_FALSE(Dark(changed, 20, 40));
  EXPECT_TRUE(Dark(changed, 160, 180));

  // A document read again from scratch is another document to the renderer.
  pdf::Document other;
  Open(other, tree.Linux("in.pdf"));
  pdf::Pages(other);
  EXPECT_TRUE(Dark(Draw(other, upright, all), 20, 40));
  render::ForgetDocuments();
}

}  // namespace
