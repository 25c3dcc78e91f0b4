// Objects read one at a time out of their object stream, against QPDF's own reading of the same file in
// a second instance: the same object every time, a view only where the stream reads cleanly, and none
// once the document has changed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempTree.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/FormFields.h"
#include "host/engine/pdf/ObjectViews.h"
#include "testkit/ObjectStreamPdf.h"

namespace pdf = host::pdf;

namespace {

// Catalog, page tree and page plainly; the object stream is object 4, its objects 5 and 6 (the fields).
qvtest::ObjectStreamPdf FormPdf(std::vector<std::string> compressed) {
  qvtest::ObjectStreamPdf file;
  file.plain = {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] >> >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> >>"};
  file.compressed = std::move(compressed);
  return file;
}

qvtest::ObjectStreamPdf RawStream(const std::string& data, long long count, long long first) {
  qvtest::ObjectStreamPdf file = FormPdf({"null", "null"});
  file.raw = true;
  file.rawData = data;
  file.rawCount = count;
  file.rawFirst = first;
  return file;
}

void Open(pdf::Document& doc, const std::string& path) {
  doc.path = path;
  pdf::Load(doc, pdf::ReadFile(path, std::string(), true));
}

struct Case {
  const char* what;
  qvtest::ObjectStreamPdf file;
  bool viewed5, viewed6;  // whether objects 5 and 6 are read through views
};

TEST(ObjectViews, ReadWhatQpdfReadsAndOnlyWhereTheStreamReadsCleanly) {
  const Case cases[] = {
      {"two fields", FormPdf({"<< /T (a) /FT /Tx /V [(x) 9 0 R] >>", "<< /T (b) /Parent 5 0 R /Ff 2 >>"}), true, true},
      {"a field QPDF warns about", FormPdf({"<< /T (a) /K } >>", "<< /T (b) >>"}), false, true},
      {"a field after one QPDF warns about", FormPdf({"<< /T (a) >>", "<< /T (b) /K } >>"}), true, false},
      {"a header word that is no number", RawStream("5 0 six 10 << /T (a) >> << /T (b) >>", 2, 11), false, false},
      {"more objects than the header lists", RawStream("5 0 << /T (a) >>", 2, 4), false, false},
      {"an object the header leaves out", RawStream("5 0 << /T (a) >>", 1, 4), true, false},
      {"a number listed twice: the last wins", RawStream("5 0 5 13 << /T (a) >> << /T (b) >>", 2, 9), true, false},
      {"an earlier object before the start", RawStream("5 -20 6 0 << /T (b) >>", 2, 10), false, false},
      {"an object that is not there", RawStream("5 0 6 20 << /T (a) >>", 2, 9), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::TempTree tree;
    tree.Write("objstm.pdf", c.file.Bytes());
    const std::string path = tree.Linux("objstm.pdf");
    pdf::Document doc;
    Open(doc, path);
    pdf::Document plain;
    Open(plain, path);
    pdf::UseObjectViews(doc);
    const size_t warnings = doc.Qpdf().numWarnings();
    // Both read before either is compared: a comparison reads the plain way.
    QPDFObjectHandle reads[] = {pdf::ReadView(doc, doc.Qpdf().getObject(5, 0)),
                                pdf::ReadView(doc, doc.Qpdf().getObject(6, 0))};
    const bool expected[] = {c.viewed5, c.viewed6};
    for (int n = 5; n <= 6; ++n) {
      SCOPED_TRACE(n);
      QPDFObjectHandle read = reads[n - 5];
      EXPECT_EQ(!read.isIndirect(), expected[n - 5]);
      EXPECT_EQ(read.unparseResolved(), plain.Qpdf().getObject(n, 0).unparseResolved());
      // What the field readers make of it, through views or not.
      EXPECT_EQ(pdf::IsFieldDict(doc.Qpdf().getObject(n, 0), &doc), pdf::IsFieldDict(plain.Qpdf().getObject(n, 0)));
      EXPECT_EQ(pdf::FieldFullName(doc.Qpdf().getObject(n, 0), &doc), pdf::FieldFullName(plain.Qpdf().getObject(n, 0)));
    }
    // A view leaves no warning of its own behind; falling back reads the plain way, warnings and all.
    if (c.viewed5 && c.viewed6) {
      EXPECT_EQ(doc.Qpdf().numWarnings(), warnings);
    }
  }
}

TEST(ObjectViews, NoneOnceTheDocumentChangesAndChangesAreReadBack) {
  qvtest::TempTree tree;
  tree.Write("objstm.pdf", FormPdf({"<< /T (a) /FT /Tx /Ff 1 >>", "<< /T (b) /Ff 2 >>"}).Bytes());
  pdf::Document doc;
  Open(doc, tree.Linux("objstm.pdf"));
  pdf::UseObjectViews(doc);
  QPDFObjectHandle a = doc.Qpdf().getObject(5, 0);
  QPDFObjectHandle b = doc.Qpdf().getObject(6, 0);
  EXPECT_EQ(pdf::FieldFlags(a, &doc), 1u);
  EXPECT_FALSE(pdf::ReadView(doc, b).isIndirect());

  pdf::SetFieldFlags(doc, a, 4);
  EXPECT_EQ(pdf::FieldFlags(a, &doc), 4u);
  EXPECT_TRUE(pdf::ReadView(doc, b).isIndirect());
  EXPECT_EQ(pdf::FieldFlags(b, &doc), 2u);

  // Ended for good: a document whose edits were taken back is no document as read.
  pdf::Document other;
  Open(other, tree.Linux("objstm.pdf"));
  pdf::UseObjectViews(other);
  pdf::EndObjectViews(other);
  pdf::UseObjectViews(other);
  EXPECT_TRUE(pdf::ReadView(other, other.Qpdf().getObject(5, 0)).isIndirect());

  // A document that was changed before its first walk gives none at all.
  pdf::Document changed;
  Open(changed, tree.Linux("objstm.pdf"));
  pdf::MarkChanged(changed);
  pdf::UseObjectViews(changed);
  EXPECT_TRUE(pdf::ReadView(changed, changed.Qpdf().getObject(5, 0)).isIndirect());
}

}  // namespace
