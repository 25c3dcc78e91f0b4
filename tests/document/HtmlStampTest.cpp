// The HTML stamp template on real files (read back with CR LF line ends): declarations read with their groups and comments, references
// expanded, values written back into the declarations (backslashes kept), cabinets round-tripped.
#include "document/HtmlStamp.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "DocumentHost.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

namespace {

struct CabDeleter {
  void operator()(_t_ASCabinetRec* cab) const { ASCabDestroy(cab); }
};
using Cab = std::unique_ptr<_t_ASCabinetRec, CabDeleter>;

const char kTemplate[] =
    "<style>\r\n"
    ":root {\r\n"
    "  --lead: 12pt;\r\n"
    "  --Group--: Colours;\r\n"
    "  --ink: #003366; /* Text colour */\r\n"
    "  --gap : 4px ;\r\n"
    "  --Group--: Group 10;\r\n"
    "  --quote: x;\r\n"
    "  --Group--: Group 2;\r\n"
    "  --a: 1;\r\n"
    "  --a: 2;\r\n"
    "}\r\n"
    "</style>\r\n"
    "<p style=\"color: var(--ink); border-color: var(--ink); margin: var(--gap)\">var(--ink) var(--Ink) "
    "var(--a)</p>\r\n";

std::string Utf8(const CStringW& text) { return CString(text).GetString(); }

std::string Value(const CHtmlStamp& stamp, const char16_t* name) {
  CStringW value;
  return stamp.Values.Lookup(name, value) ? Utf8(value) : "<none>";
}

class HtmlStamp : public DocumentHost {
 protected:
  CHtmlStamp Loaded(const std::string& text, const std::string& name = "stamp.html") {
    m_tree.Write(name, text);
    CHtmlStamp stamp;
    EXPECT_TRUE(stamp.LoadFromFile(W(name)));
    return stamp;
  }
  // The saved file as text, without its UTF-8 mark.
  std::string Saved(const std::string& name) {
    const std::string bytes = qvtest::ReadBytes(L(name));
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    return bytes.substr(3);
  }
};

TEST_F(HtmlStamp, DeclarationsGroupsAndComments) {
  CHtmlStamp stamp = Loaded(kTemplate);
  CStringWArray names;
  stamp.GetPropertyNames(names, true);
  std::vector<std::string> listed;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) listed.push_back(Utf8(names[i]));
  EXPECT_EQ(listed, (std::vector<std::string>{"a", "gap", "Hidden_Zoom_Preview", "ink", "lead", "quote"}));
  EXPECT_EQ(Value(stamp, u"ink"), "#003366");
  EXPECT_EQ(Value(stamp, u"gap"), "4px ");  // spaces before the ";" belong to the value
  EXPECT_EQ(Value(stamp, u"a"), "2");       // a later declaration wins
  EXPECT_EQ(Value(stamp, u"Hidden_Zoom_Preview"), "100%");
  CStringW group, comment;
  ASSERT_TRUE(stamp.Groups.Lookup(u"lead", group));
  EXPECT_EQ(Utf8(group), "General");
  ASSERT_TRUE(stamp.Groups.Lookup(u"gap", group));
  EXPECT_EQ(Utf8(group), "Colours");
  ASSERT_TRUE(stamp.Comments.Lookup(u"ink", comment));
  EXPECT_EQ(Utf8(comment), "/* Text colour */");
  EXPECT_FALSE(stamp.Comments.Lookup(u"gap", comment));
  EXPECT_FALSE(stamp.Groups.Lookup(u"Hidden_Zoom_Preview", group));

  CStringWArray groups;
  stamp.GetGroups(groups);
  std::vector<std::string> groupList;
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) groupList.push_back(Utf8(groups[i]));
  EXPECT_EQ(groupList, (std::vector<std::string>{"Colours", "General", "Group 2", "Group 10"}));

  // A second template keeps the first one's groups and comments of names it does not declare.
  ASSERT_TRUE(stamp.ParseHtml(u"--other: 1;\n"));
  EXPECT_EQ(Value(stamp, u"ink"), "<none>");
  EXPECT_TRUE(stamp.Comments.Lookup(u"ink", comment));
  EXPECT_TRUE(stamp.Groups.Lookup(u"other", group));
}

TEST_F(HtmlStamp, ExpansionReplacesExactReferences) {
  CHtmlStamp stamp = Loaded(kTemplate);
  CStringW html;
  stamp.GetHtml(html);
  const std::string text = Utf8(html);
  EXPECT_NE(text.find("color: #003366; border-color: #003366; margin: 4px \">#003366 var(--Ink) 2</p>"),
            std::string::npos)
      << text;
  ASSERT_TRUE(stamp.SaveExpandedToFile(W("expanded.html")));
  EXPECT_EQ(Saved("expanded.html"), text);

  CHtmlStamp plain;
  ASSERT_TRUE(plain.ParseHtml(u"<p>zoom var(--Hidden_Zoom_Preview), var(--Hidden_Zoom_Preview)</p>"));
  plain.GetHtml(html);
  EXPECT_EQ(Utf8(html), "<p>zoom 100%, 100%</p>");
  EXPECT_EQ(plain.Values.GetCount(), 1);
}

// Values go back into their declarations as written, backslashes included; a declaration with a space
// before its colon keeps its old value.
TEST_F(HtmlStamp, SavedValuesSurviveAsWritten) {
  CHtmlStamp stamp = Loaded(kTemplate);
  struct Change {
    const char16_t* name;
    const char16_t* value;
    const char* declaration;
  } changes[] = {
      {u"quote", u"\"\\201C\"", "--quote:\"\\201C\";"},
      {u"lead", u"url(C:\\stamps\\2\\logo.png)", "--lead:url(C:\\stamps\\2\\logo.png);"},
      {u"ink", u"$1 red", "--ink:$1 red; /* Text colour */"},
      {u"a", u"3", "--a:3;\r\n--a:3;"},  // the indentation of a rewritten declaration goes
  };
  for (const Change& c : changes) stamp.Values.SetAt(c.name, c.value);
  stamp.Values.SetAt(u"gap", u"9px");
  ASSERT_TRUE(stamp.SaveToFile(W("saved.html")));
  const std::string saved = Saved("saved.html");
  for (const Change& c : changes) EXPECT_NE(saved.find(c.declaration), std::string::npos) << c.declaration << "\n" << saved;
  EXPECT_NE(saved.find("  --gap : 4px ;"), std::string::npos) << saved;

  // Read back, every value is what was set.
  CHtmlStamp again;
  ASSERT_TRUE(again.LoadFromFile(W("saved.html")));
  EXPECT_EQ(Value(again, u"quote"), "\"\\201C\"");
  EXPECT_EQ(Value(again, u"lead"), "url(C:\\stamps\\2\\logo.png)");
  EXPECT_EQ(Value(again, u"ink"), "$1 red");
  EXPECT_EQ(Value(again, u"gap"), "4px ");

  EXPECT_FALSE(stamp.SaveToFile(W("missing/dir/saved.html")));
  CHtmlStamp untouched = Loaded(kTemplate);
  EXPECT_FALSE(untouched.LoadFromFile(W("nowhere.html")));
  EXPECT_EQ(Value(untouched, u"ink"), "#003366");
}

// A value that runs over lines is replaced as a whole, so that a save does not leave its continuation
// behind; a line the reader does not take for a declaration (no ";" after it) is not touched; and a saved
// template saved again unchanged gives the same file.
TEST_F(HtmlStamp, SaveReplacesExactlyWhatWasRead) {
  CHtmlStamp stamp = Loaded("<style>\n  --ink: #00\n    33;\n  --gap: 4px; /* Gap */\n</style>\n--x:free text\n");
  EXPECT_EQ(Value(stamp, u"ink"), "#00\r\n    33");  // read back with CR LF line ends
  EXPECT_EQ(Value(stamp, u"x"), "<none>");
  stamp.Values.SetAt(u"ink", u"red");
  stamp.Values.SetAt(u"x", u"changed");
  ASSERT_TRUE(stamp.SaveToFile(W("saved.html")));
  const std::string saved = Saved("saved.html");
  EXPECT_EQ(saved, "<style>\r\n--ink:red;\r\n--gap:4px; /* Gap */\r\n</style>\r\n--x:free text\r\n");

  CHtmlStamp again;
  ASSERT_TRUE(again.LoadFromFile(W("saved.html")));
  EXPECT_EQ(Value(again, u"ink"), "red");
  EXPECT_EQ(Value(again, u"gap"), "4px");
  ASSERT_TRUE(again.SaveToFile(W("twice.html")));
  EXPECT_EQ(Saved("twice.html"), saved);

  // A value on the line after its colon keeps that line break: the declaration it starts is still read.
  CHtmlStamp nested = Loaded("<style>\n  --ink:\n--outer: b;\n</style>\n", "nested.html");
  EXPECT_EQ(Value(nested, u"ink"), "--outer: b");
  EXPECT_EQ(Value(nested, u"outer"), "b");
  ASSERT_TRUE(nested.SaveToFile(W("nested-saved.html")));
  EXPECT_EQ(Saved("nested-saved.html"), "<style>\r\n--ink:\r\n--outer: b;\r\n</style>\r\n");
  CHtmlStamp reread;
  ASSERT_TRUE(reread.LoadFromFile(W("nested-saved.html")));
  EXPECT_EQ(Value(reread, u"outer"), "b");

  // An earlier declaration of a name whose value holds another declaration keeps it; the later one, whose
  // value the reader keeps, is written.
  CHtmlStamp twice = Loaded("--x: one\n--inner: b;\n--x: two;\n", "duplicates.html");
  EXPECT_EQ(Value(twice, u"x"), "two");
  ASSERT_TRUE(twice.SaveToFile(W("duplicates-saved.html")));
  EXPECT_EQ(Saved("duplicates-saved.html"), "--x: one\r\n--inner: b;\r\n--x:two;\r\n");
}

TEST_F(HtmlStamp, CabinetsRoundTripTemplatePlacementAndPages) {
  CHtmlStamp stamp = Loaded(kTemplate);
  stamp.Rotation = 90;
  stamp.Scale = 0.5;
  stamp.Opacity = 0.3;
  stamp.HorizAlign = 2;
  stamp.HorizValue = 12.5;
  stamp.VertAlign = 1;
  stamp.VertValue = -3;
  stamp.ShowOnTopOfThePage = false;
  stamp.PageSelection.FirstPage = 2;
  stamp.PageSelection.LastPage = 4;
  stamp.Values.SetAt(u"ink", u"#ff0000");  // values are not stored: the template is

  Cab parent(ASCabNew());
  ASSERT_TRUE(stamp.SaveToSubCab("Stamp", parent.get()));
  ASCab sub = ASCabGetCab(parent.get(), "Stamp");
  ASSERT_NE(sub, nullptr);
  ASCab position = ASCabGetCab(sub, "Position");
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(ASCabNumEntries(position), 8);
  EXPECT_EQ(ASCabGetInt(position, "Rotation", 0), 90);

  CHtmlStamp loaded;
  ASSERT_TRUE(loaded.LoadFromSubCab("Stamp", parent.get()));
  EXPECT_EQ(loaded.Rotation, 90);
  EXPECT_DOUBLE_EQ(loaded.Scale, 0.5);
  EXPECT_DOUBLE_EQ(loaded.Opacity, 0.3);
  EXPECT_EQ(loaded.HorizAlign, 2);
  EXPECT_DOUBLE_EQ(loaded.HorizValue, 12.5);
  EXPECT_EQ(loaded.VertAlign, 1);
  EXPECT_DOUBLE_EQ(loaded.VertValue, -3);
  EXPECT_FALSE(loaded.ShowOnTopOfThePage);
  EXPECT_EQ(loaded.PageSelection.FirstPage, 2);
  EXPECT_EQ(loaded.PageSelection.LastPage, 4);
  EXPECT_EQ(Utf8(loaded.Html), kTemplate);
  EXPECT_EQ(Value(loaded, u"ink"), "#003366");

  // Absent cabinets change nothing; a cabinet without "HTML" loads an empty template.
  EXPECT_FALSE(loaded.LoadFromSubCab("None", parent.get()));
  EXPECT_FALSE(loaded.LoadFromCab(nullptr));
  EXPECT_FALSE(loaded.SaveToCab(nullptr));
  EXPECT_EQ(loaded.Rotation, 90);
  Cab empty(ASCabNew());
  ASSERT_TRUE(loaded.LoadFromCab(empty.get()));
  EXPECT_TRUE(loaded.Html.IsEmpty());
  EXPECT_EQ(loaded.Values.GetCount(), 1);
  EXPECT_EQ(loaded.Rotation, 90);  // no "Position": the placement stays
}

}  // namespace
