// Form fields filled in from maps and made read-only, read back from the saved file by qpdf.
#include "document/AcrobatDoc.h"

#include <map>
#include <string>

#include "DocumentHost.h"
#include "document/FormField.h"
#include "host/api/commands/BuiltInCommands.h"

namespace {

struct FieldState {
  std::string value;
  long long flags = 0;
};

class FieldValues : public DocumentHost {
 protected:
  void SetUp() override {
    Copy("rl_acroform.pdf", "form.pdf");
    ASSERT_TRUE(m_doc.OpenW(W("form.pdf")));
    host::api::ResetJavaScriptCommand();
  }
  void TearDown() override { host::api::ResetJavaScriptCommand(); }

  // Value and field flags of every field of the saved document, by full name, from qpdf's JSON (keys in
  // sorted order: "fieldflags" before "fullname", "value" after it).
  std::map<std::string, FieldState> Saved(const std::string& name) {
    EXPECT_TRUE(m_doc.SaveAsW(W(name)));
    const std::string json = qvtest::RunProgram({"qpdf", "--json", "--json-key=acroform", L(name)}).output;
    std::map<std::string, FieldState> fields;
    const std::string fullName = "\"fullname\": \"";
    for (size_t at = json.find(fullName); at != std::string::npos; at = json.find(fullName, at + 1)) {
      const size_t start = at + fullName.size();
      FieldState& field = fields[json.substr(start, json.find('"', start) - start)];
      const size_t flags = json.rfind("\"fieldflags\": ", at);
      if (flags != std::string::npos) field.flags = std::stoll(json.substr(flags + 14));
      const size_t value = json.find("\"value\": ", at);
      if (value != std::string::npos && json[value + 9] == '"') field.value = JsonString(json, value + 10);
    }
    return fields;
  }
  // The JSON string starting at `at` (after its opening quote), without qpdf's "u:" text marker.
  static std::string JsonString(const std::string& json, size_t at) {
    std::string out;
    for (size_t i = at; i < json.size() && json[i] != '"'; ++i) out.push_back(json[i] == '\\' ? json[++i] : json[i]);
    return out.rfind("u:", 0) == 0 ? out.substr(2) : out;
  }

  CAcrobatDoc m_doc;
};

TEST_F(FieldValues, ValuesAreSetReadOnlyFieldsOnlyWhenAskedAndMissingFieldsAreLogged) {
  int count = -1;
  CStringArray readOnly;
  readOnly.Add("amount");
  readOnly.Add("no_such_field");
  EXPECT_TRUE(m_doc.SetFieldsReadOnly(readOnly, count));
  EXPECT_EQ(count, 1);

  CMapStringToString values;
  values.SetAt("customer_name", "Erika \"Q\" Muster");
  values.SetAt("amount", "99.50");
  values.SetAt("missing", "x");
  EXPECT_FALSE(m_doc.SetFieldValues(values, count, false));
  EXPECT_EQ(count, 1);  // the read-only amount is skipped silently, the missing field is logged
  ASSERT_EQ(m_doc.m_arrMessages.GetSize(), 1);
  EXPECT_EQ(std::u16string(m_doc.m_arrMessages[0].GetString()), u"Cannot assign value to field [missing]");
  std::map<std::string, FieldState> saved = Saved("first.pdf");
  EXPECT_EQ(saved["customer_name"].value, "Erika \"Q\" Muster");
  EXPECT_NE(saved["amount"].value, "99.50");
  EXPECT_EQ(saved["amount"].flags & 1, 1);

  // Overriding: the value is set and the field is read-only again.
  values.RemoveKey("missing");
  EXPECT_TRUE(m_doc.SetFieldValues(values, count, true));
  EXPECT_EQ(count, 2);
  saved = Saved("second.pdf");
  EXPECT_EQ(saved["amount"].value, "99.50");
  EXPECT_EQ(saved["amount"].flags & 1, 1);

  // The wide form: its own messages, with the host's reason.
  CMapStringWToStringW wide;
  wide.SetAt(u"comment", u"Zeile \u00e4\u00f6\u00fc");
  wide.SetAt(u"nope", u"x");
  EXPECT_FALSE(m_doc.SetFieldValuesW(wide, count, false, CStringW()));
  EXPECT_EQ(count, 1);
  ASSERT_EQ(m_doc.m_arrMessages.GetSize(), 2);
  EXPECT_EQ(std::u16string(m_doc.m_arrMessages[1].GetString()).rfind(u"Cannot assign value to field [nope] : ", 0), 0u);
  EXPECT_EQ(Saved("third.pdf")["comment"].value, "Zeile \xC3\xA4\xC3\xB6\xC3\xBC");

  // Without a form, or a document, nothing is set.
  CAcrobatDoc empty;
  EXPECT_FALSE(empty.SetFieldValues(values, count, true));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(empty.SetFieldsReadOnly(readOnly, count));
  EXPECT_TRUE(m_doc.SetFieldsReadOnly(CStringArray(), count));
  EXPECT_EQ(count, 0);
}

TEST_F(FieldValues, CheckBoxesOfAnXfaFormGoByScriptAndCountOnlyWhenItRan) {
  const CosObj form = CosDictGet(m_doc.GetCatalog(), ASAtomFromString("AcroForm"));
  CosDictPut(form, ASAtomFromString("XFA"), CosNewString(m_doc.GetCosDoc(), false, "<xdp/>", 6));
  ASSERT_TRUE(m_doc.HasXFAForm());
  CMapStringToString values;
  values.SetAt("agree_terms", "1");
  values.SetAt("customer_name", "Erika");
  int count = -1;
  // Scripts off: the box's entry is handed over but does not count.
  EXPECT_TRUE(m_doc.SetFieldValues(values, count, false));
  EXPECT_EQ(count, 1);
  ASSERT_EQ(host::api::RecordedScripts().size(), 1u);
  EXPECT_NE(host::api::RecordedScripts()[0].script.find("resolveNode(\"agree_terms\")"), std::string::npos);
  host::api::JavaScriptCommandAnswer().status = kAVCommandDone;
  EXPECT_TRUE(m_doc.SetFieldValues(values, count, false));
  EXPECT_EQ(count, 2);
}

// A value with a line separator or a control character stays data inside the script's string literal.
TEST_F(FieldValues, XfaValuesReachTheScriptEscaped) {
  CMapStringToString values;
  values.SetAt("customer_name", "Erika\xE2\x80\xA8" "Beispiel\x01\"");
  CFormField::SetXFAValue(m_doc.m_pdDoc, values);
  ASSERT_EQ(host::api::RecordedScripts().size(), 1u);
  const std::string& script = host::api::RecordedScripts()[0].script;
  EXPECT_NE(script.find("f.rawValue = \"Erika\\u2028Beispiel\\u0001\\\"\";"), std::string::npos) << script;
  EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(script.find('\x01'), std::string::npos);
}

}  // namespace
