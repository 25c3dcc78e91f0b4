// The 23 properties of the metadata export and the small document queries behind them.
#include <ctime>

#include "document/AcrobatDoc.h"
#include "document/DocumentProperties.h"
#include "document/EmbeddedFileInfo.h"
#include "document/FormField.h"
#include "foundation/DateTimeText.h"
#include "foundation/HostPaths.h"
#include "foundation/MeasureUnits.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const char* const kPropertyNames[] = {"Filename",
                                      "Location",
                                      "Title",
                                      "Subject",
                                      "Author",
                                      "Creator",
                                      "Producer",
                                      "Keywords",
                                      "CreationDate",
                                      "ModDate",
                                      "PDF version",
                                      "Page Count",
                                      "Portfolio",
                                      "Document Level Attachments",
                                      "Form",
                                      "XFA Form",
                                      "Field Count",
                                      "File size",
                                      "File Modified",
                                      "File Created",
                                      "First Page Size",
                                      "Page Rotation",
                                      "Security Restrictions"};
const int kPropertyCount = sizeof(kPropertyNames) / sizeof(kPropertyNames[0]);
static_assert(kPropertyCount == 23, "the export has 23 columns");

const char* const kInfoKeys[] = {"Title", "Subject", "Author", "Creator", "Producer", "Keywords"};

// Permission object codes of the requests.
const ASInt32 kBookmarkObject = 4;
const ASInt32 kPageObject = 2;
const ASInt32 kFormObject = 7;

struct Restriction {
  int object;  // 1 document, else the codes above
  ASInt32 operation;
  const char* text;
};
const Restriction kRestrictions[] = {{1, 4, "No Document Editing"},
                                     {1, 9, "No Changing Security"},
                                     {1, 10, "No HiRes Printing"},
                                     {1, 11, "No Printing"},
                                     {kBookmarkObject, 4, "No Bookmark Editing"},
                                     {kPageObject, 2, "No Page Inserting"},
                                     {kPageObject, 3, "No Page Deleting"},
                                     {kFormObject, 4, "No Form Editing"}};

const char* YesNo(bool yes) { return yes ? "Yes" : "No"; }

CString Number(long long value) {
  CString text;
  text.Format("%d", static_cast<int>(value));
  return text;
}

CString PdfDateText(const CAcrobatDoc& doc, const char* key) {
  CString stored, text;
  if (doc.GetInfo(key, stored)) FormatPdfDate(stored, text);
  return text;
}

// Every property but the six Info values, which the caller fills in its own form; false when a walk of
// the document stopped at its budget, so that some value would not be the document's.
bool CollectProperties(const CAcrobatDoc& doc, CString values[kPropertyCount]) {
  doc.GetFileName(values[0], true);
  values[1] = doc.GetFilePath();
  values[8] = PdfDateText(doc, "CreationDate");
  values[9] = PdfDateText(doc, "ModDate");
  ASInt16 major = 0, minor = 0;
  doc.GetVersion(major, minor);
  values[10].Format("%d.%d", static_cast<int>(major), static_cast<int>(minor));
  values[11] = Number(doc.GetNumPages());
  values[12] = YesNo(doc.HasEmbeddedFiles());
  values[13] = Number(doc.GetEmbeddedFileCount());
  const bool xfa = doc.HasXFAForm();
  // One walk of the form for both its test and its count.
  CFormFieldArray fields;
  const INT_PTR fieldCount = doc.GetFormFields(fields) ? fields.GetSize() : 0;
  values[14] = YesNo((fieldCount > 0 && doc.IsAcroForm()) || xfa);
  values[15] = YesNo(xfa);
  values[16] = Number(fieldCount);

  ASFileSysItemPropsRec props{};
  const bool haveProps = GetFileItemPropsW(doc.GetFilePathText(), &props);
  values[17] = Number(haveProps ? static_cast<ASInt32>(props.fileSize) : 0);
  values[18] = "Unknown";
  values[19] = "Unknown";
  if (haveProps && props.modDateKnown) FormatFileItemTime(props.modDate, values[18]);
  if (haveProps && props.creationDateKnown) FormatFileItemTime(props.creationDate, values[19]);

  values[20] = "Unknown";
  values[21] = "Unknown";
  CAcrobatPage page;
  ASFixedRect box{0, 0, 0, 0};
  if (doc.GetPage(page, 0) && page.GetCropBox(box)) {
    const int unit = GetCurrentMeasureUnit();
    const double width = PointsToUnit(ASFixedToFloat(box.right - box.left), unit);
    const double height = PointsToUnit(ASFixedToFloat(box.top - box.bottom), unit);
    values[20].Format("%3.2f x %3.2f", width, height);
    values[21].Format("%d degrees", static_cast<int>(page.GetRotate()));
  }
  values[22] = GetSecurityRestrictionsText(doc);
  return doc.GetStructureProblem().IsEmpty();
}

}  // namespace

bool GetDocumentPropertyNames(CArray<CDocumentProperty>& properties) {
  for (const char* name : kPropertyNames) {
    CDocumentProperty property;
    property.name = name;
    properties.Add(property);
  }
  return true;
}

bool FormatFileItemTime(const ASTimeRec& time, CString& text) {
  text.Empty();
  time_t value = 0;
  if (!TimeRecToTime(time, value)) return false;
  text = CTime(value).Format("%c");
  return !text.IsEmpty();
}

CString GetSecurityRestrictionsText(const CAcrobatDoc& doc) {
  CString text;
  auto add = [&text](const char* restriction) {
    if (!text.IsEmpty()) text += ",";
    text += restriction;
  };
  for (const Restriction& r : kRestrictions) {
    ASInt32 status = 0;
    switch (r.object) {
      case 1: status = doc.PermRequestDoc(r.operation); break;
      case kBookmarkObject: status = doc.PermRequestBookmark(r.operation); break;
      case kPageObject: status = doc.PermRequestPage(r.operation); break;
      default: status = doc.PermRequestForm(r.operation); break;
    }
    if (status != 0) add(r.text);
  }
  if (doc.HasUsageRights()) add("Enables Extended Features in Acrobat Reader");
  return text;
}

bool CAcrobatDoc::GetDocumentProperties(CArray<CDocumentProperty>& properties) const {
  properties.RemoveAll();
  if (!m_pdDoc) return false;
  CString values[kPropertyCount];
  if (!CollectProperties(*this, values)) return false;
  for (int i = 0; i < 6; ++i) GetInfo(kInfoKeys[i], values[2 + i]);
  for (int i = 0; i < kPropertyCount; ++i) {
    CDocumentProperty property;
    property.name = kPropertyNames[i];
    property.value = values[i];
    properties.Add(property);
  }
  return true;
}

bool CAcrobatDoc::GetDocumentPropertiesW(CArray<CDocumentPropertyW>& properties) const {
  properties.RemoveAll();
  if (!m_pdDoc) return false;
  CString values[kPropertyCount];
  if (!CollectProperties(*this, values)) return false;
  CStringW wide[kPropertyCount];
  for (int i = 0; i < kPropertyCount; ++i) wide[i] = CStringW(values[i]);
  // The file's own names, not their narrow form.
  GetFileTitle(wide[0], true);
  wide[1] = GetFilePathText();
  for (int i = 0; i < 6; ++i) GetInfoText(kInfoKeys[i], wide[2 + i]);
  for (int i = 0; i < kPropertyCount; ++i) {
    CDocumentPropertyW property;
    property.name = kPropertyNames[i];
    property.value = wide[i];
    properties.Add(property);
  }
  return true;
}

bool CAcrobatDoc::HasUsageRights() const {
  if (!m_pdDoc) return false;
  bool found = false;
  DURING
    CosObj perms = CosDictGet(GetCatalog(), ASAtomFromString("Perms"));
    if (CosObjGetType(perms) == CosDict)
      found = CosDictKnown(perms, ASAtomFromString("UR")) || CosDictKnown(perms, ASAtomFromString("UR3"));
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

bool CAcrobatDoc::IsAcroForm() const {
  if (!m_pdDoc || !HasFormsTable()) return false;
  bool form = false;
  DURING
    form = IsPDDocAcroForm(m_pdDoc) != 0;
  HANDLER
    form = false;
  END_HANDLER
  return form;
}

bool CAcrobatDoc::HasXFAForm() const {
  CosObj xfa;
  GetXFAObject(xfa);
  return CosObjGetType(xfa) != CosNull;
}

bool CAcrobatDoc::HasFormFields() const {
  if (!IsAcroForm()) return false;
  CFormFieldArray fields;
  return GetFormFields(fields) && fields.GetSize() > 0;
}

bool CAcrobatDoc::HasFormField(const char* name) const {
  if (!IsAcroForm() || name == nullptr) return false;
  bool found = false;
  DURING
    found = !AFPDFieldIsNull(FindFormFieldByName(m_pdDoc, name));
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

int CAcrobatDoc::GetFormFieldCount() const {
  CFormFieldArray fields;
  if (!GetFormFields(fields)) return 0;
  return static_cast<int>(fields.GetSize());
}

bool CAcrobatDoc::HasEmbeddedFiles() const {
  if (!m_pdDoc) return false;
  bool valid = false;
  DURING
    valid = PDNameTreeIsValid(PDDocGetNameTree(m_pdDoc, ASAtomFromString("EmbeddedFiles"))) != 0;
  HANDLER
    valid = false;
  END_HANDLER
  return valid;
}

int CAcrobatDoc::GetEmbeddedFileCount() const {
  CEmbeddedFileInfoArray files;
  if (!GetEmbeddedFiles(files)) return 0;
  return static_cast<int>(files.GetSize());
}

bool CAcrobatDoc::GetPageBoxes(CArray<CPageBoxInfo>& boxes) const {
  if (!m_pdDoc) return false;
  const int count = GetNumPages();
  boxes.RemoveAll();
  boxes.SetSize(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) {
    CAcrobatPage page;
    if (!GetPage(page, i)) continue;
    CPageBoxInfo info;
    page.GetCropBox(info.cropBox);
    info.rotation = page.GetRotate();
    boxes[i] = info;
  }
  return true;
}

bool CAcrobatDoc::GetDocumentIDHex(CString& text) const {
  text.Empty();
  if (!m_pdDoc) return false;
  ASUns8 id[256] = {};
  ASInt32 length = 0;
  DURING
    length = PDDocGetID(m_pdDoc, 0, id, sizeof id);
  HANDLER
    length = 0;
  END_HANDLER
  if (length > static_cast<ASInt32>(sizeof id)) length = sizeof id;
  // Two digits a byte, so that the text reads back as the same bytes.
  for (ASInt32 i = 0; i < length; ++i) text.AppendFormat("%02x", static_cast<unsigned>(id[i]));
  return true;
}
