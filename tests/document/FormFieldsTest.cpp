// The form of a document as a flat list of its terminal fields, and the changes made to all of them, over
// field trees written object by object (kids, an empty kids array, a cycle) and checked after a save.
#include "document/AcrobatDoc.h"

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/DocumentProperties.h"
#include "document/FormField.h"
#include "testkit/ObjectStreamPdf.h"

namespace {

class FormFields : public DocumentHost {
 protected:
  // Two terminal kids of one text field ("   " and "0"), a field with no kids, and two fields whose kids
  // lead back to each other.
  std::string WriteForm(const std::string& name) {
    std::vector<std::string> objects = qvtest::OnePageObjects("/AcroForm << /Fields [4 0 R 7 0 R 8 0 R] >>",
                                                              "/Annots [5 0 R 6 0 R]");
    objects.push_back("<< /T (parent) /FT /Tx /Kids [5 0 R 6 0 R] >>");
    objects.push_back("<< /T (a) /Parent 4 0 R /V (   ) /Type /Annot /Subtype /Widget /Rect [0 0 10 10] >>");
    objects.push_back("<< /T (b) /Parent 4 0 R /V (0) /Type /Annot /Subtype /Widget /Rect [0 20 10 30] >>");
    objects.push_back("<< /T (loop) /Kids [9 0 R] >>");
    objects.push_back("<< /T (empty) /Kids [] >>");
    objects.push_back("<< /T (inner) /Parent 7 0 R /Kids [7 0 R] >>");
    qvtest::WritePdfObjects(L(name), objects);
    return name;
  }
  static std::vector<std::string> Names(const CFormFieldArray& fields) {
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < fields.GetSize(); ++i) names.push_back(fields[i].m_strName.GetString());
    return names;
  }
};

TEST_F(FormFields, TerminalFieldsInKidOrderAndCyclesEndTheWalk) {
  WriteForm("form.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("form.pdf")));
  CFormFieldArray fields;
  ASSERT_TRUE(doc.GetFormFields(fields));
  const std::vector<std::string> expected = {"parent.a", "parent.b"};
  EXPECT_EQ(Names(fields), expected);
  ASSERT_TRUE(doc.GetFormFields(fields));
  EXPECT_EQ(Names(fields), expected);
  EXPECT_EQ(doc.GetFormFieldCount(), 2);
  EXPECT_TRUE(doc.HasFormFields());
  EXPECT_TRUE(doc.HasFormField("parent.b"));
  EXPECT_FALSE(doc.HasFormField("parent.c"));
  EXPECT_FALSE(doc.HasSignatureFields());
  CosObj xfa;
  doc.GetXFAObject(xfa);
  EXPECT_EQ(CosObjGetType(xfa), CosNull);
  EXPECT_FALSE(doc.HasXFAForm());

  // A host without the forms table has no form.
  const HFT saved = gFormsHFT;
  gFormsHFT = nullptr;
  EXPECT_FALSE(doc.IsAcroForm());
  EXPECT_FALSE(doc.GetFormFields(fields));
  EXPECT_EQ(doc.GetFormFieldCount(), 0);
  EXPECT_FALSE(doc.HasFormFields());
  EXPECT_FALSE(doc.HasFormField("parent.a"));
  gFormsHFT = saved;
}

TEST_F(FormFields, BlankTextFieldsHiddenAndEveryFieldMadeReadOnly) {
  WriteForm("form.pdf");
  {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("form.pdf")));
    EXPECT_TRUE(doc.HideEmptyTextFields());
    EXPECT_TRUE(doc.SetAllFieldsReadOnly());
    ASSERT_TRUE(doc.SaveWithParamsW(W("form.pdf"), false));
  }
  EXPECT_TRUE(qvtest::QpdfCheck(L("form.pdf")));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("form.pdf")));
  CFormFieldArray fields;
  ASSERT_TRUE(doc.GetFormFields(fields));
  ASSERT_EQ(fields.GetSize(), 2);
  EXPECT_EQ(fields[0].GetAnnotFlags() & CFormField::kHidden, CFormField::kHidden);
  EXPECT_EQ(fields[1].GetAnnotFlags() & CFormField::kHidden, 0u);  // "0" is a value
  for (INT_PTR i = 0; i < fields.GetSize(); ++i) EXPECT_NE(fields[i].m_nFieldFlags & CFormField::kReadOnly, 0u) << i;
}

// Fields kept in object streams (as pdfTeX keeps them), behind a field kept plainly, are listed and counted
// as any others, in the export's row too; the list reads the same again and after a change.
TEST_F(FormFields, FieldsInAnObjectStreamAreListedAndCounted) {
  qvtest::ObjectStreamPdf file;
  file.plain = {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R 7 0 R] >> >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> >>", "<< /T (plain) /FT /Tx >>"};
  file.compressed = {"<< /T (one) /FT /Btn /Ff 65536 >>", "<< /T (group) /Kids [8 0 R 9 0 R] >>",
                     "<< /T (a) /FT /Tx /Parent 7 0 R /V (x) >>", "<< /T (b) /FT /Tx /Parent 7 0 R >>"};
  m_tree.Write("objstm.pdf", file.Bytes());
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("objstm.pdf")));
  const std::vector<std::string> expected = {"plain", "one", "group.a", "group.b"};
  CFormFieldArray fields;
  ASSERT_TRUE(doc.GetFormFields(fields));
  EXPECT_EQ(Names(fields), expected);
  EXPECT_EQ(fields[2].m_strValue, CStringW("x"));
  CArray<CDocumentPropertyW> properties;
  ASSERT_TRUE(doc.GetDocumentPropertiesW(properties));
  ASSERT_EQ(properties.GetSize(), 23);
  EXPECT_EQ(properties[16].value, CStringW("4"));
  EXPECT_EQ(properties[14].value, CStringW("Yes"));
  EXPECT_TRUE(doc.SetAllFieldsReadOnly());
  ASSERT_TRUE(doc.GetFormFields(fields));
  EXPECT_EQ(Names(fields), expected);
  for (INT_PTR i = 0; i < fields.GetSize(); ++i) EXPECT_EQ(fields[i].m_nFieldFlags & 1u, 1u) << i;
}

TEST_F(FormFields, AnEmptyFieldsArrayIsNoForm) {
  qvtest::WritePdfObjects(L("empty.pdf"), qvtest::OnePageObjects("/AcroForm << /Fields [] >>"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("empty.pdf")));
  CFormFieldArray fields;
  EXPECT_FALSE(doc.GetFormFields(fields));
  EXPECT_EQ(fields.GetSize(), 0);
  EXPECT_FALSE(doc.HasSignatureFields());
  EXPECT_FALSE(doc.HideEmptyTextFields());
  EXPECT_FALSE(doc.SetAllFieldsReadOnly());
}

// A field tree that lists one kid twice at each of 30 levels (and leads back to its top) is walked by
// its objects: each terminal field once, in a moment, and the changes to every field are saved whole.
TEST_F(FormFields, KidsSharedAtEveryLevelAreWalkedOnce) {
  qvtest::WritePdfObjects(L("shared.pdf"), qvtest::NestedFieldObjects(30, true));
  std::string prefix;
  for (int level = 0; level < 30; ++level) prefix += "f" + std::to_string(level) + ".";
  {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("shared.pdf")));
    CFormFieldArray fields;
    ASSERT_TRUE(doc.GetFormFields(fields));
    EXPECT_EQ(Names(fields), (std::vector<std::string>{prefix + "a", prefix + "b"}));
    EXPECT_EQ(doc.GetFormFieldCount(), 2);
    EXPECT_TRUE(doc.HideEmptyTextFields());
    EXPECT_TRUE(doc.SetAllFieldsReadOnly());
    EXPECT_TRUE(doc.RenameFields("x", "y"));
    EXPECT_TRUE(doc.GetStructureProblem().IsEmpty());
    ASSERT_TRUE(doc.SaveWithParamsW(W("shared.pdf"), false));
  }
  EXPECT_TRUE(qvtest::QpdfCheck(L("shared.pdf")));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("shared.pdf")));
  CFormFieldArray fields;
  ASSERT_TRUE(doc.GetFormFields(fields));
  // The prefix went once onto the top field, each suffix once onto its terminal.
  EXPECT_EQ(Names(fields), (std::vector<std::string>{"x" + prefix + "ay", "x" + prefix + "by"}));
  ASSERT_EQ(fields.GetSize(), 2);
  EXPECT_EQ(fields[0].GetAnnotFlags() & CFormField::kHidden, CFormField::kHidden);
  EXPECT_EQ(fields[1].GetAnnotFlags() & CFormField::kHidden, 0u);
  for (INT_PTR i = 0; i < fields.GetSize(); ++i) EXPECT_NE(fields[i].m_nFieldFlags & CFormField::kReadOnly, 0u) << i;
}

// A field tree deeper than a walk may go is no list of fields: every operation on it fails, the file
// stays as it was, and the document says why.
TEST_F(FormFields, ATreeTooDeepToWalkFailsWithItsReason) {
  qvtest::WritePdfObjects(L("deep.pdf"), qvtest::NestedFieldObjects(300, false));
  const std::string before = qvtest::ReadBytes(L("deep.pdf"));
  {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("deep.pdf")));
    CFormFieldArray fields;
    EXPECT_FALSE(doc.GetFormFields(fields));
    EXPECT_EQ(fields.GetSize(), 0);
    EXPECT_EQ(doc.GetFormFieldCount(), 0);
    EXPECT_FALSE(doc.HideEmptyTextFields());
    EXPECT_FALSE(doc.SetAllFieldsReadOnly());
    EXPECT_FALSE(doc.RenameFields("x", "y"));
    const CStringW reason(u"The document's structure is too large or too deeply shared to be read.");
    EXPECT_EQ(doc.GetStructureProblem(), reason);
    ASSERT_GT(doc.m_arrMessages.GetSize(), 0);
    EXPECT_EQ(doc.m_arrMessages[doc.m_arrMessages.GetSize() - 1], reason);
    CArray<CDocumentPropertyW> properties;
    EXPECT_FALSE(doc.GetDocumentPropertiesW(properties));
    EXPECT_EQ(properties.GetSize(), 0);
  }
  EXPECT_EQ(qvtest::ReadBytes(L("deep.pdf")), before);
}

}  // namespace
