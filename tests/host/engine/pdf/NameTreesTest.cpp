// Name trees at scale: a tree of 100,000 names stays balanced with exact /Limits through insertions and
// removals and reads back through qpdf; trees whose /Limits are wrong answer as a walk of every node
// in reading order does.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "ProgramRun.h"
#include "TempTree.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/NameTrees.h"
#include "host/engine/pdf/PageTree.h"

namespace pdf = host::pdf;

namespace {

QPDFObjectHandle Parse(const std::string& text) { return QPDFObjectHandle::parse(text); }

std::string Key(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "n%06d", i);
  return text;
}

// What a node holds, checked on the way: leaf keys strictly rising, no node past the split size, every
// node below the root with /Limits equal to its subtree's least and greatest key, the root without.
struct Shape {
  long entries = 0;
  std::vector<int> leafDepths;
};

void CheckNode(QPDFObjectHandle node, int depth, bool isRoot, Shape& shape, std::string& low, std::string& high) {
  ASSERT_TRUE(node.isDictionary());
  if (!isRoot) {
    ASSERT_TRUE(node.isIndirect());
  }
  QPDFObjectHandle names = node.getKey("/Names");
  QPDFObjectHandle kids = node.getKey("/Kids");
  ASSERT_NE(names.isArray(), kids.isArray()) << "a node is a leaf or has kids";
  low.clear();
  high.clear();
  if (names.isArray()) {
    ASSERT_LE(names.getArrayNItems(), 2 * pdf::kNameTreeNodeSize);
    ASSERT_EQ(names.getArrayNItems() % 2, 0);
    for (int i = 0; i < names.getArrayNItems(); i += 2) {
      const std::string key = names.getArrayItem(i).getStringValue();
      if (i > 0) {
        ASSERT_LT(high, key);
      }
      if (i == 0) low = key;
      high = key;
    }
    shape.entries += names.getArrayNItems() / 2;
    shape.leafDepths.push_back(depth);
  } else {
    ASSERT_LE(kids.getArrayNItems(), pdf::kNameTreeNodeSize);
    for (int i = 0; i < kids.getArrayNItems(); ++i) {
      std::string kidLow, kidHigh;
      CheckNode(kids.getArrayItem(i), depth + 1, false, shape, kidLow, kidHigh);
      ASSERT_FALSE(kidLow.empty()) << "no empty kids";
      if (i > 0) {
        ASSERT_LT(high, kidLow);
      }
      if (i == 0) low = kidLow;
      high = kidHigh;
    }
  }
  if (isRoot) {
    EXPECT_FALSE(node.hasKey("/Limits"));
  } else {
    QPDFObjectHandle limits = node.getKey("/Limits");
    ASSERT_TRUE(limits.isArray());
    ASSERT_EQ(limits.getArrayNItems(), 2);
    EXPECT_EQ(limits.getArrayItem(0).getStringValue(), low);
    EXPECT_EQ(limits.getArrayItem(1).getStringValue(), high);
  }
}

Shape CheckTree(QPDFObjectHandle root) {
  Shape shape;
  std::string low, high;
  CheckNode(root, 0, true, shape, low, high);
  return shape;
}

// The answer of a walk of every node in reading order (a node's /Names before its /Kids, a node
// entered once): the value of the key's first entry.
bool Oracle(QPDFObjectHandle node, const std::string& key, std::vector<QPDFObjGen>& entered, QPDFObjectHandle& value) {
  if (!node.isDictionary()) return false;
  if (node.isIndirect()) {
    if (std::find(entered.begin(), entered.end(), node.getObjGen()) != entered.end()) return false;
    entered.push_back(node.getObjGen());
  }
  QPDFObjectHandle names = node.getKey("/Names");
  for (int i = 0; names.isArray() && i + 1 < names.getArrayNItems(); i += 2) {
    QPDFObjectHandle k = names.getArrayItem(i);
    if (k.isString() && k.getStringValue() == key) {
      value = names.getArrayItem(i + 1);
      return true;
    }
  }
  QPDFObjectHandle kids = node.getKey("/Kids");
  for (int i = 0; kids.isArray() && i < kids.getArrayNItems(); ++i) {
    if (Oracle(kids.getArrayItem(i), key, entered, value)) return true;
  }
  return false;
}

std::string Answer(bool found, QPDFObjectHandle value) { return found ? value.unparse() : "absent"; }

class NameTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    auto q = std::make_shared<QPDF>();
    q->emptyPDF();
    q->addPage(q->makeIndirectObject(Parse("<< /Type /Page /MediaBox [0 0 200 200] >>")), false);
    pdf::Load(m_doc, q);
  }
  QPDF& Q() { return m_doc.Qpdf(); }
  QPDFObjectHandle Indirect(const std::string& text) { return Q().makeIndirectObject(Parse(text)); }

  // Every probe answers as the walk of every node does, through the document's reading and alone.
  void ExpectAsWalk(QPDFObjectHandle root, const std::vector<std::string>& probes, const std::string& what) {
    for (const std::string& key : probes) {
      std::vector<QPDFObjGen> entered;
      QPDFObjectHandle expected = QPDFObjectHandle::newNull();
      const bool present = Oracle(root, key, entered, expected);
      QPDFObjectHandle value;
      const bool viaDoc = pdf::NameTreeGet(m_doc, root, key, value);
      EXPECT_EQ(Answer(viaDoc, value), Answer(present, expected)) << what << ", key " << key;
      const bool alone = pdf::NameTreeGet(root, key, value);
      EXPECT_EQ(Answer(alone, value), Answer(present, expected)) << what << ", key " << key << " (one lookup)";
    }
  }

  pdf::Document m_doc;
};

TEST_F(NameTrees, HundredThousandNamesStayBalancedAndReadBackThroughQpdf) {
  const int n = 100000;
  QPDFObjectHandle root = pdf::MakeNameTree(Q(), "Dests");
  // Inserted in a scattered order (a step prime to n), so that splits happen all over the tree.
  for (long i = 0, k = 0; i < n; ++i, k = (k + 7919) % n) {
    pdf::NameTreePut(m_doc, root, Key(static_cast<int>(k)), QPDFObjectHandle::newInteger(k));
  }
  Shape shape = CheckTree(root);
  if (HasFatalFailure()) return;
  EXPECT_EQ(shape.entries, n);
  ASSERT_FALSE(shape.leafDepths.empty());
  EXPECT_GE(shape.leafDepths.front(), 2) << "several levels";
  EXPECT_EQ(*std::min_element(shape.leafDepths.begin(), shape.leafDepths.end()),
            *std::max_element(shape.leafDepths.begin(), shape.leafDepths.end()))
      << "every leaf at one depth";

  QPDFObjectHandle value;
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(pdf::NameTreeGet(m_doc, root, Key(i), value)) << Key(i);
    ASSERT_EQ(value.getIntValue(), i);
  }
  for (const std::string& absent : {std::string(), std::string("n"), std::string("m999999"), Key(n), Key(-1),
                                    std::string("n000000\0", 8), std::string("o")}) {
    EXPECT_FALSE(pdf::NameTreeGet(m_doc, root, absent, value)) << absent;
  }

  // Every third name out, then some back with other values, one replaced in place, keys at both ends.
  for (int i = 0; i < n; i += 3) ASSERT_TRUE(pdf::NameTreeRemove(m_doc, root, Key(i))) << Key(i);
  EXPECT_FALSE(pdf::NameTreeRemove(m_doc, root, Key(0)));
  EXPECT_FALSE(pdf::NameTreeRemove(m_doc, root, "zzz"));
  for (int i = 0; i < n; i += 300) pdf::NameTreePut(m_doc, root, Key(i), QPDFObjectHandle::newInteger(-i));
  pdf::NameTreePut(m_doc, root, Key(1), QPDFObjectHandle::newInteger(-1));
  pdf::NameTreePut(m_doc, root, "a", QPDFObjectHandle::newInteger(-2));
  pdf::NameTreePut(m_doc, root, "z", QPDFObjectHandle::newInteger(-3));
  std::map<std::string, long long> expected{{"a", -2}, {"z", -3}};
  for (int i = 0; i < n; ++i) {
    if (i % 300 == 0) {
      expected[Key(i)] = -i;
    } else if (i % 3 != 0) {
      expected[Key(i)] = i == 1 ? -1 : i;
    }
  }
  shape = CheckTree(root);
  if (HasFatalFailure()) return;
  EXPECT_EQ(shape.entries, static_cast<long>(expected.size()));
  for (int i = 0; i < n; i += 7) {
    auto it = expected.find(Key(i));
    ASSERT_EQ(pdf::NameTreeGet(m_doc, root, Key(i), value), it != expected.end()) << Key(i);
    if (it != expected.end()) {
      EXPECT_EQ(value.getIntValue(), it->second) << Key(i);
    }
  }
  // A lookup without the document's reading judges the tree afresh and agrees.
  ASSERT_TRUE(pdf::NameTreeGet(root, Key(300), value));
  EXPECT_EQ(value.getIntValue(), -300);
  EXPECT_FALSE(pdf::NameTreeGet(root, Key(3), value));

  qvtest::TempTree temp;
  const std::string file = temp.Linux("names.pdf");
  QPDFWriter writer(Q(), file.c_str());
  writer.write();
  EXPECT_TRUE(qvtest::QpdfCheck(file));
  QPDF reread;
  reread.processFile(file.c_str());
  QPDFNameTreeObjectHelper tree(reread.getRoot().getKey("/Names").getKey("/Dests"), reread, false);
  auto next = expected.begin();
  long read = 0;
  for (auto entry : tree) {
    ASSERT_NE(next, expected.end());
    ASSERT_EQ(entry.first, next->first);
    ASSERT_EQ(entry.second.getIntValue(), next->second) << entry.first;
    ++next;
    ++read;
  }
  EXPECT_EQ(read, static_cast<long>(expected.size()));
  QPDFObjectHandle found;
  EXPECT_TRUE(tree.findObject(Key(99998), found));
  EXPECT_EQ(found.getIntValue(), 99998);
  EXPECT_FALSE(tree.findObject(Key(99999), found));
  EXPECT_FALSE(reread.anyWarnings()) << "qpdf read the tree without repairing it";
}

// Trees written by others that are sound keep their shape and stay sound: /Limits wider than the keys,
// an empty kid, a root leaf; insertions before, between and after the kids, a removal that empties a kid.
TEST_F(NameTrees, SoundTreesOfOtherWritersGrowInPlace) {
  QPDFObjectHandle low = Indirect("<< /Limits [(b) (f)] /Names [(c) 1 (e) 2] >>");
  QPDFObjectHandle empty = Indirect("<< /Names [] >>");
  QPDFObjectHandle high = Indirect("<< /Limits [(m) (p)] /Names [(m) 3 (p) 4] >>");
  QPDFObjectHandle root = Indirect("<< >>");
  root.replaceKey("/Kids", QPDFObjectHandle::newArray({low, empty, high}));
  pdf::NameTree reading(root);
  ASSERT_TRUE(reading.Sound());
  const std::vector<std::string> probes{"a", "b", "c", "d", "e", "g", "m", "n", "p", "q", "z"};
  ExpectAsWalk(root, probes, "as written");
  for (const char* key : {"a", "g", "n", "z"}) {
    pdf::NameTreePut(m_doc, root, key, QPDFObjectHandle::newString(key));
  }
  EXPECT_TRUE(pdf::NameTreeRemove(m_doc, root, "c"));
  EXPECT_TRUE(pdf::NameTreeRemove(m_doc, root, "e"));
  EXPECT_TRUE(pdf::NameTree(root).Sound());
  ExpectAsWalk(root, probes, "after changes");
  std::vector<std::string> keys;
  pdf::NameTreeEnum(root, [&](QPDFObjectHandle key, QPDFObjectHandle) {
    keys.push_back(key.getStringValue());
    return true;
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "g", "m", "n", "p", "z"}));
  // A key between two kids joins the later one; every /Limits fits its keys again.
  EXPECT_EQ(low.getKey("/Limits").unparse(), "[ (a) (a) ]");
  EXPECT_EQ(high.getKey("/Limits").unparse(), "[ (g) (z) ]");

  // A leaf root past the split size hands its entries down.
  QPDFObjectHandle flat = Indirect("<< /Names [] >>");
  for (int i = 0; i <= pdf::kNameTreeNodeSize; ++i) pdf::NameTreePut(m_doc, flat, Key(i), QPDFObjectHandle::newInteger(i));
  EXPECT_TRUE(flat.getKey("/Kids").isArray());
  EXPECT_EQ(CheckTree(flat).entries, pdf::kNameTreeNodeSize + 1);
  for (int i = 0; i <= pdf::kNameTreeNodeSize; ++i) EXPECT_TRUE(pdf::NameTreeRemove(m_doc, flat, Key(i)));
  EXPECT_EQ(flat.getKey("/Names").unparse(), "[ ]") << "emptied back to an empty leaf";
}

// Trees whose /Limits, order or shape are wrong: every lookup answers what the walk of every node in
// reading order answers (the first entry of a key), also after changes made through the reading.
TEST_F(NameTrees, DamagedTreesAnswerAsAWalkOfEveryNode) {
  struct Case {
    const char* what;
    std::vector<std::string> kids;  // each kid's dictionary; the root lists them in order
    const char* rootNames;          // the root's own /Names, or nullptr
  };
  const std::vector<Case> cases = {
      {"a key outside its leaf's limits", {"<< /Limits [(a) (c)] /Names [(a) 1 (x) 2] >>", "<< /Limits [(m) (p)] /Names [(m) 3] >>"}, nullptr},
      {"limits narrower than the leaf", {"<< /Limits [(b) (b)] /Names [(a) 1 (b) 2 (c) 3] >>"}, nullptr},
      {"overlapping kids with one key twice", {"<< /Limits [(a) (m)] /Names [(a) 1 (m) 2] >>", "<< /Limits [(g) (z)] /Names [(g) 3 (m) 4] >>"}, nullptr},
      {"kids out of order", {"<< /Limits [(m) (p)] /Names [(m) 1 (p) 2] >>", "<< /Limits [(a) (c)] /Names [(a) 3 (c) 4] >>"}, nullptr},
      {"a kid without limits", {"<< /Names [(a) 1 (k) 2] >>", "<< /Limits [(m) (p)] /Names [(m) 3] >>"}, nullptr},
      {"limits that are not strings", {"<< /Limits [1 2] /Names [(a) 1] >>"}, nullptr},
      {"an unsorted root leaf with a repeat", {}, "[(b) 1 (a) 2 (b) 3 (c) 4]"},
      {"a root with names and kids", {"<< /Limits [(a) (c)] /Names [(a) 1 (c) 2] >>"}, "[(c) 5 (d) 6]"},
      {"a key that is not a string", {"<< /Limits [(a) (c)] /Names [/a 1 (a) 2 (c) 3] >>"}, nullptr},
      {"a leaf with a key and no value", {"<< /Limits [(a) (c)] /Names [(a) 1 (c)] >>"}, nullptr},
      {"a kid that is listed twice", {"<< /Limits [(a) (c)] /Names [(a) 1 (c) 2] >>", "SAME"}, nullptr},
  };
  const std::vector<std::string> probes{"a", "b", "c", "d", "g", "k", "m", "p", "x", "z"};
  for (const Case& c : cases) {
    QPDFObjectHandle root = Indirect("<< >>");
    if (!c.kids.empty()) {
      QPDFObjectHandle kids = QPDFObjectHandle::newArray();
      for (const std::string& kid : c.kids) kids.appendItem(kid == "SAME" ? kids.getArrayItem(0) : Indirect(kid));
      root.replaceKey("/Kids", kids);
    }
    if (c.rootNames) root.replaceKey("/Names", Parse(c.rootNames));
    EXPECT_FALSE(pdf::NameTree(root).Sound()) << c.what;
    ExpectAsWalk(root, probes, c.what);
    // Changes through the document's reading: a replaced first entry, a new key, a removal that lets a
    // later entry of the same key come forward.
    pdf::NameTreePut(m_doc, root, "a", QPDFObjectHandle::newInteger(10));
    pdf::NameTreePut(m_doc, root, "e", QPDFObjectHandle::newInteger(11));
    ExpectAsWalk(root, probes, std::string(c.what) + ", after puts");
    pdf::NameTreeRemove(m_doc, root, "m");
    pdf::NameTreeRemove(m_doc, root, "b");
    ExpectAsWalk(root, probes, std::string(c.what) + ", after removals");
  }
}

// The document's reading is kept across edits of objects it does not rest on and dropped by an edit of
// any of its parts: each node, its /Names, /Kids and /Limits, also nodes the reading's own insertions
// made. The probe is a key written past a leaf's /Limits by other means: a reading judged before does
// not find it (lookups go down by /Limits), a reading made afresh does (the tree is read as a walk).
TEST_F(NameTrees, ReadingIsDroppedByEditsOfItsOwnPartsOnly) {
  struct Tree {
    QPDFObjectHandle root, low, high;
  };
  auto build = [&] {
    Tree t;
    t.low = Indirect("<< /Limits [(a) (c)] /Names [(a) 1 (c) 2] >>");
    t.high = Indirect("<< /Limits [(m) (p)] /Names [(m) 3 (p) 4] >>");
    t.root = Indirect("<< >>");
    t.root.replaceKey("/Kids", QPDFObjectHandle::newArray({t.low, t.high}));
    return t;
  };
  // Writes ("x", 5) past the high leaf's /Limits and tells the document of an edit of `edited`.
  auto probe = [&](Tree& t, const std::function<QPDFObjectHandle(Tree&)>& edited) {
    QPDFObjectHandle value;
    EXPECT_TRUE(pdf::NameTreeGet(m_doc, t.root, "m", value));  // judged now
    t.high.getKey("/Names").appendItem(QPDFObjectHandle::newString("x"));
    t.high.getKey("/Names").appendItem(QPDFObjectHandle::newInteger(5));
    pdf::MarkObjectEdited(m_doc, edited(t));
    return pdf::NameTreeGet(m_doc, t.root, "x", value);
  };
  const struct {
    const char* what;
    bool drops;
    std::function<QPDFObjectHandle(Tree&)> edited;
  } cases[] = {
      {"an unrelated dictionary", false, [&](Tree&) { return Indirect("<< /Names [(x) 1] >>"); }},
      {"the page", false, [&](Tree&) { return pdf::Pages(m_doc).front(); }},
      {"the catalog", false, [&](Tree&) { return Q().getRoot(); }},
      {"the root", true, [&](Tree& t) { return t.root; }},
      {"the root's /Kids", true, [&](Tree& t) { return t.root.getKey("/Kids"); }},
      {"the leaf", true, [&](Tree& t) { return t.high; }},
      {"the leaf's /Names", true, [&](Tree& t) { return t.high.getKey("/Names"); }},
      {"the leaf's /Limits", true, [&](Tree& t) { return t.high.getKey("/Limits"); }},
      {"the other leaf's /Limits", true, [&](Tree& t) { return t.low.getKey("/Limits"); }},
  };
  for (const auto& c : cases) {
    Tree t = build();
    EXPECT_EQ(probe(t, c.edited), c.drops) << c.what;
  }
  // The values are no parts: an edit of one leaves the reading.
  {
    Tree t = build();
    t.low.getKey("/Names").setArrayItem(1, QPDFObjectHandle::newArray());
    EXPECT_FALSE(probe(t, [](Tree& tree) { return tree.low.getKey("/Names").getArrayItem(1); }));
  }
  // An edit of no object drops every reading.
  {
    Tree t = build();
    QPDFObjectHandle value;
    EXPECT_TRUE(pdf::NameTreeGet(m_doc, t.root, "m", value));
    t.high.getKey("/Names").appendItem(QPDFObjectHandle::newString("x"));
    t.high.getKey("/Names").appendItem(QPDFObjectHandle::newInteger(5));
    pdf::MarkChanged(m_doc);
    EXPECT_FALSE(pdf::NameTreeGet(m_doc, t.root, "x", value)) << "a change is no edit of objects";
    pdf::MarkObjectsEdited(m_doc);
    ASSERT_TRUE(pdf::NameTreeGet(m_doc, t.root, "x", value));
    EXPECT_EQ(value.getIntValue(), 5);
  }
  // Nodes made by the reading's own insertions are parts too: a leaf split into new nodes.
  {
    QPDFObjectHandle root = Indirect("<< /Names [] >>");
    for (int i = 0; i <= pdf::kNameTreeNodeSize; ++i) pdf::NameTreePut(m_doc, root, Key(2 * i), QPDFObjectHandle::newInteger(i));
    QPDFObjectHandle kids = root.getKey("/Kids");
    ASSERT_TRUE(kids.isArray());
    QPDFObjectHandle made = kids.getArrayItem(kids.getArrayNItems() - 1);
    made.getKey("/Names").appendItem(QPDFObjectHandle::newString("x"));
    made.getKey("/Names").appendItem(QPDFObjectHandle::newInteger(5));
    QPDFObjectHandle value;
    pdf::MarkObjectEdited(m_doc, Indirect("[]"));
    EXPECT_FALSE(pdf::NameTreeGet(m_doc, root, "x", value)) << "kept across an unrelated edit";
    pdf::MarkObjectEdited(m_doc, made.getKey("/Names"));
    EXPECT_TRUE(pdf::NameTreeGet(m_doc, root, "x", value)) << "dropped by an edit of a node it made";
  }
}

}  // namespace

namespace {

// Each key and value in reading order.
std::vector<std::pair<std::string, std::string>> Entries(QPDFObjectHandle root) {
  std::vector<std::pair<std::string, std::string>> entries;
  pdf::NameTreeEnum(root, [&](QPDFObjectHandle key, QPDFObjectHandle value) {
    entries.emplace_back(key.getStringValue(), value.unparse());
    return true;
  });
  return entries;
}

}  // namespace

// Entries put all at once leave a tree as one Put after another does: in sound trees of other writers,
// past the split size many times over, with keys repeated in the batch (the last one wins) and keys the
// tree holds; damaged trees take them one by one.
TEST_F(NameTrees, EntriesPutTogetherLeaveTheTreeAsPutsOneByOne) {
  struct Case {
    const char* what;
    std::function<QPDFObjectHandle()> make;
    std::vector<std::pair<std::string, int>> batch;
    bool sound;
    bool ours;  // made by puts: balanced, exact /Limits, no empty kid
  };
  auto otherWriter = [this] {
    QPDFObjectHandle root = Indirect("<< >>");
    root.replaceKey("/Kids", QPDFObjectHandle::newArray({Indirect("<< /Limits [(b) (f)] /Names [(c) 1 (e) 2] >>"),
                                                         Indirect("<< /Names [] >>"),
                                                         Indirect("<< /Limits [(m) (p)] /Names [(m) 3 (p) 4] >>")}));
    return root;
  };
  auto grown = [this] {
    QPDFObjectHandle root = Indirect("<< /Names [] >>");
    for (int i = 0; i < 10000; i += 2) pdf::NameTreePut(m_doc, root, Key(i), QPDFObjectHandle::newInteger(i));
    return root;
  };
  std::vector<std::pair<std::string, int>> many;
  for (int i = 0; i < 3000; ++i) many.emplace_back(Key((i * 7919) % 12000), i);  // new, held and repeated
  const std::vector<Case> cases = {
      {"an empty root leaf", [this] { return Indirect("<< /Names [] >>"); }, {{"b", 1}, {"a", 2}, {"b", 3}}, true, true},
      {"kids of another writer", otherWriter, {{"z", 1}, {"a", 2}, {"g", 3}, {"n", 4}, {"e", 5}, {"d", 6}, {"a", 7}}, true, false},
      {"a grown tree", grown, many, true, true},
      {"a damaged tree", [this] { return Indirect("<< /Kids [<< /Limits [(a) (c)] /Names [(a) 1 (x) 2] >>] >>"); },
       {{"x", 1}, {"b", 2}, {"z", 3}, {"b", 4}}, false, false},
  };
  for (const Case& c : cases) {
    QPDFObjectHandle one = c.make(), all = c.make();
    EXPECT_EQ(pdf::NameTree(all).Sound(), c.sound) << c.what;
    std::vector<std::pair<std::string, QPDFObjectHandle>> batch;
    for (const auto& entry : c.batch) {
      pdf::NameTreePut(m_doc, one, entry.first, QPDFObjectHandle::newInteger(entry.second));
      batch.emplace_back(entry.first, QPDFObjectHandle::newInteger(entry.second));
    }
    pdf::NameTreePutAll(m_doc, all, batch);
    EXPECT_EQ(Entries(all), Entries(one)) << c.what;
    std::vector<std::string> probes;
    for (const auto& entry : c.batch) probes.push_back(entry.first);
    ExpectAsWalk(all, probes, c.what);
    if (!c.sound) continue;
    EXPECT_TRUE(pdf::NameTree(all).Sound()) << c.what;
    if (!c.ours) continue;
    Shape shape = CheckTree(all);
    if (HasFatalFailure()) return;
    EXPECT_EQ(shape.entries, CheckTree(one).entries) << c.what;
    if (!shape.leafDepths.empty()) {
      EXPECT_EQ(*std::min_element(shape.leafDepths.begin(), shape.leafDepths.end()),
                *std::max_element(shape.leafDepths.begin(), shape.leafDepths.end()))
          << c.what << ": every leaf at one depth";
    }
  }
}
