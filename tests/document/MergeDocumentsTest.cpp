// Documents merged from real inputs, read back with qpdf (outlines, fields, links through a small reader
// of `qpdf --json`) and pdftotext (page order); the inputs must stay byte for byte as they were.
#include "document/AcrobatDoc.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "DocumentHost.h"
#include "PageMarks.h"
#include "document/MergeSettings.h"
#include "host/ui/Progress.h"

namespace {

// What both scripts below start with: the objects of `qpdf --json` and a reader that follows references.
const char kJsonPreamble[] = R"(
import json, sys
j = json.load(sys.stdin)
objs = j['qpdf'][1]
def get(v):
    while isinstance(v, str) and v.endswith(' R'):
        v = objs.get('obj:' + v, {}).get('value')
    return v
)";

// One line per outline entry ("O depth page title"), field ("F page name value") and GoTo link ("L page
// target name") of the file `qpdf --json` describes on standard input.
const std::string kSummaryScript = std::string(kJsonPreamble) + R"(
pages = {p['object']: p['pageposfrom1'] for p in j['pages']}
def walk(items, depth):
    for o in items:
        print('O', depth, o['destpageposfrom1'], o['title'])
        walk(o['kids'], depth + 1)
walk(j['outlines'], 1)
for f in j['acroform']['fields']:
    print('F', f['pageposfrom1'], f['fullname'], f['value'])
root = get(objs['trailer']['value']['/Root'])
named = {}
d = get(root.get('/Dests'))
if isinstance(d, dict):
    named.update(d)
def tree(node):
    node = get(node)
    if not isinstance(node, dict):
        return
    n = get(node.get('/Names')) or []
    for i in range(0, len(n) - 1, 2):
        named[n[i]] = n[i + 1]
    for k in get(node.get('/Kids')) or []:
        tree(k)
tree((get(root.get('/Names')) or {}).get('/Dests'))
def page_of(dest):
    label = ''
    dest = get(dest)
    if isinstance(dest, str):
        label = dest[2:] if dest.startswith('u:') else dest.lstrip('/')
        dest = get(named.get(dest, named.get('/' + label, named.get('u:' + label))))
    if isinstance(dest, dict):
        dest = get(dest.get('/D'))
    if isinstance(dest, list) and dest:
        return pages.get(dest[0], 0), label
    return 0, label
for ref, pos in sorted(pages.items(), key=lambda p: p[1]):
    for a in get(get(objs['obj:' + ref]['value']).get('/Annots')) or []:
        a = get(a)
        if a.get('/Subtype') != '/Link':
            continue
        dest = a.get('/Dest')
        act = get(a.get('/A'))
        if dest is None and isinstance(act, dict) and act.get('/S') == '/GoTo':
            dest = act.get('/D')
        if dest is not None:
            target, label = page_of(dest)
            print('L', pos, target, label)
)";

// The outline's counts against its links: "C title count shown" for each item with children (and the
// root, titled "-") whose /Count is not what shows below it (its sign says open), then "R count shown".
const std::string kCountScript = std::string(kJsonPreamble) + R"(
root = get(get(get(objs['trailer']['value']['/Root']).get('/Outlines')))
def shown(item):
    total = 0
    child = get(item.get('/First'))
    while isinstance(child, dict):
        below = shown(child)
        count = child.get('/Count', 0)
        if child.get('/First') is not None and abs(count) != below:
            print('C', child.get('/Title'), count, below)
        total += 1 + (below if count > 0 else 0)
        child = get(child.get('/Next'))
    return total
total = shown(root)
print('R', root.get('/Count', 0), total)
)";

// One "O" line of the summary script. Depth is 1 for a top-level entry, pages count from 1, and
// the tree is kept only through depth and order: an entry's children follow it directly.
struct Outline {
  int depth;
  int page;  // 0: none
  std::string title;
};
// One "F" line. The value stays in the form qpdf's JSON uses, so a text string begins with "u:"
// and a PDF name with "/", which is why tests expect "u:Jane Example" but "/invoice".
struct Field {
  int page;
  std::string name, value;
};
// One "L" line: the page that holds the link and the page it leads to, both 1-based, with target 0
// when the destination leads to no known page. The name is empty for an explicit destination.
struct Link {
  int page, target;
  std::string name;
};
// Each list keeps the order the script prints: outlines depth first, links by ascending page.
struct Summary {
  std::vector<Outline> outlines;
  std::vector<Field> fields;
  std::vector<Link> links;
};

// Tests lay down input files, build one CMergeOptions per file with Input, run the merge, and
// write the result with Save, which also validates it. The saved file, not the open document, is
// then read back: Marks gives a short code per page, such as "A0" for the first page of
// rl_outlines_labels.pdf, "INV" for the invoice and "-" for a blank page, while Summarize gives
// bookmarks, fields and links.
class MergeDocuments : public DocumentHost {
 protected:
  // Fixtures copied under their names; their bytes are compared at the end.
  void Inputs(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      Copy(name);
      m_originals[name] = qvtest::ReadBytes(L(name));
    }
  }
  // The comparison runs before the base class's TearDown, while the files are still in place. It
  // covers each test using Inputs without the test having to ask.
  void TearDown() override {
    for (const auto& original : m_originals) EXPECT_EQ(qvtest::ReadBytes(L(original.first)), original.second);
    DocumentHost::TearDown();
  }
  // A LastPage of -1 means up to the input's last page. One page per insert makes each page its
  // own block when inputs are interleaved. Tests change the returned record before adding it to
  // the array.
  CMergeOptions Input(const std::string& name, const char* title = "") {
    CMergeOptions rec;
    rec.InputDocument = W(name);
    rec.LastPage = -1;
    rec.NumPagesPerInsert = 1;
    rec.BookmarkTitle = CStringW(title);
    return rec;
  }
  // The counter gives each save its own name, so a test may save in a loop. The checks are EXPECT
  // because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::string Save(CAcrobatDoc& doc) {
    const std::string name = "merged" + std::to_string(++m_saved) + ".pdf";
    EXPECT_TRUE(doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(L(name)));
    return name;
  }
  Summary Summarize(const std::string& file) {
    const std::string json = qvtest::RunProgram({"qpdf", "--json", L(file)}).output;
    m_tree.Write("summary.json", json);
    // After sh -c the first extra argument becomes $0 and the next $1, so the script text and the
    // file name arrive as quoted arguments and need no escaping. The JSON goes through a file so
    // that the shell can redirect it to Python's input.
    const std::string lines =
        qvtest::RunProgram({"sh", "-c", "python3 -c \"$0\" < \"$1\"", kSummaryScript, L("summary.json")}).output;
    Summary summary;
    std::istringstream in(lines);
    std::string kind;
    // Each round reads the kind and then that record's line to its end. If the script prints
    // nothing, the summary stays empty and the callers' comparisons fail.
    while (in >> kind) {
      std::string rest;
      if (kind == "O") {
        Outline o{};
        // Read as text first, because Python prints a missing page as None, which std::stoi would
        // throw on.
        std::string page;
        in >> o.depth >> page;
        o.page = page == "None" ? 0 : std::stoi(page);
        std::getline(in, rest);
        // Only the blank that print puts before the title is dropped, so titles may contain
        // spaces. The blank is there even for an empty title, which keeps substr(1) in range.
        o.title = rest.substr(1);
        summary.outlines.push_back(o);
      } else if (kind == "F") {
        Field f{};
        in >> f.page >> f.name;
        std::getline(in, rest);
        f.value = rest.substr(1);
        summary.fields.push_back(f);
      } else if (kind == "L") {
        Link l{};
        in >> l.page >> l.target;
        std::getline(in, rest);
        // An explicit destination leaves just the separating blank, which becomes an empty name.
        l.name = rest.empty() ? rest : rest.substr(1);
        summary.links.push_back(l);
      } else {
        // An unknown first word means the lines no longer split into records, for instance after a
        // title with a line break. The whole output is reported and reading stops.
        ADD_FAILURE() << lines;
        break;
      }
    }
    return summary;
  }
  std::vector<std::string> PageTexts(const std::string& file) { return qvtest::PageTexts(L(file)); }
  std::vector<std::string> Marks(const std::string& file) { return qvtest::PageMarks(L(file)); }
  // Matches part of a message, so callers can leave out the path or other variable text. Find
  // returns 0 for a match at the very start, hence the comparison with >= 0.
  static bool HasMessage(const CAcrobatDoc& doc, const char* text) {
    for (INT_PTR i = 0; i < doc.m_arrMessages.GetSize(); ++i) {
      if (CString(doc.m_arrMessages[i]).Find(text) >= 0) return true;
    }
    return false;
  }

  // File name to its bytes before the merge. A test that writes an input itself can add it here to
  // have it compared as well.
  std::map<std::string, std::string> m_originals;
  int m_saved = 0;
};

TEST_F(MergeDocuments, SevenInputsWithCoversBookmarksAndRenamedFields) {
  Inputs({"rl_outlines_labels.pdf", "cairo_truetype_links.pdf", "gs_type1_custom_encoding.pdf", "lo_writer_report.pdf",
          "rl_acroform.pdf", "lo_form_pdfa2b.pdf", "damaged_truncated.pdf", "qpdf_enc_aes_128.pdf",
          "qpdf_enc_owner_only_restricted.pdf"});
  m_tree.Write("notes.txt", "not a PDF\n");
  // This file is no fixture, so Inputs has not recorded it; the entry puts it under the same
  // comparison at the end.
  m_originals["notes.txt"] = "not a PDF\n";
  const char* files[] = {"rl_outlines_labels.pdf", "cairo_truetype_links.pdf", "gs_type1_custom_encoding.pdf",
                         "lo_writer_report.pdf",   "rl_acroform.pdf",          "rl_acroform.pdf",
                         "lo_form_pdfa2b.pdf"};
  CArray<CMergeOptions> inputs;
  for (int i = 0; i < 7; ++i) {
    CMergeOptions rec = Input(files[i], ("Input " + std::to_string(i)).c_str());
    rec.InsertCoverPage = true;
    rec.CoverPageText = ("Cover of input " + std::to_string(i)).c_str();
    inputs.Add(rec);
  }
  // Inputs that cannot be used are skipped.
  for (const char* bad : {"damaged_truncated.pdf", "qpdf_enc_aes_128.pdf", "notes.txt"}) inputs.Add(Input(bad));

  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  // Returns true although three inputs cannot be opened: each only leaves a message. The final
  // true goes with the field renaming checked below.
  EXPECT_TRUE(doc.MergeDocuments(0, -1, inputs, false, false, 1, false, true));
  for (const char* bad : {"damaged_truncated.pdf", "qpdf_enc_aes_128.pdf", "notes.txt"}) {
    EXPECT_TRUE(HasMessage(doc, (std::string("Cannot open input file: ") + N(bad).GetString()).c_str())) << bad;
  }
  const std::string file = Save(doc);

  // Covers and pages in order: each input's pages follow its cover.
  const int first[] = {2, 10, 13, 16, 20, 22, 24};  // 1-based first page of each input
  // With a cover before each input, the first one's seven pages are 2 to 8, the next cover is 9
  // and its input 10 to 11. Seventeen input pages and seven covers make the 24 pages expected
  // below.
  const int last[] = {8, 11, 14, 18, 20, 22, 24};
  const std::vector<std::string> texts = PageTexts(file);
  ASSERT_EQ(texts.size(), 24u);
  for (int i = 0; i < 7; ++i) {
    // The vector is 0-based and first[] is 1-based, so the page before an input's first page is at
    // first[i] - 2: index 0 for input 0, index 8 for input 1.
    EXPECT_NE(texts[first[i] - 2].find("Cover of input " + std::to_string(i)), std::string::npos) << i;
    // The merge writes back into the caller's array. StopPage is the 0-based index of the input's
    // last page in the result, so page 8 is reported as 7.
    EXPECT_EQ(inputs[i].StopPage, last[i] - 1) << i;
  }
  EXPECT_NE(texts[1].find("Page index 0"), std::string::npos);
  EXPECT_NE(texts[7].find("Page index 6"), std::string::npos);
  EXPECT_NE(texts[12].find("Shipping Manifest"), std::string::npos);
  EXPECT_NE(texts[19].find("Customer name"), std::string::npos);

  const Summary summary = Summarize(file);
  // A bookmark per input on its first page, the input's own bookmarks below it, on its own pages.
  std::vector<int> tops;
  // The outline is listed depth first, so each deeper entry belongs to the latest top-level one.
  // Starting at -1 makes the first top-level entry input 0.
  int current = -1;
  std::map<int, int> childCount;
  for (const Outline& o : summary.outlines) {
    if (o.depth == 1) {
      tops.push_back(o.page);
      ++current;
      EXPECT_EQ(o.title, "Input " + std::to_string(current));
      continue;
    }
    ++childCount[current];
    // Entries without a page are still counted as children; only their range check is left out.
    if (o.page != 0) {
      EXPECT_GE(o.page, first[current]) << o.title;
      EXPECT_LE(o.page, last[current]) << o.title;
    }
  }
  // The bookmarks lead to the inputs' own first pages, not to the covers in front of them: 2
  // rather than 1.
  EXPECT_EQ(tops, std::vector<int>(std::begin(first), std::end(first)));
  // These counts cover all levels below the input's bookmark, not just its direct children.
  EXPECT_EQ(childCount[0], 11);
  EXPECT_EQ(childCount[1], 3);
  EXPECT_EQ(childCount[2], 4);
  EXPECT_EQ(childCount[3], 7);

  // Fields renamed per input, values kept.
  std::map<std::string, Field> fields;
  // The prefix is the input's index, so the form merged as inputs 4 and 5 yields
  // doc4_customer_name and doc5_customer_name, two fields that keep their own pages and values.
  for (const Field& f : summary.fields) fields[f.name] = f;
  for (const auto& expected : std::vector<std::pair<std::string, int>>{
           {"doc4_customer_name", 20}, {"doc5_customer_name", 22}, {"doc6_applicant_name", 24}}) {
    ASSERT_TRUE(fields.count(expected.first)) << expected.first;
    EXPECT_EQ(fields[expected.first].page, expected.second);
  }
  EXPECT_EQ(fields["doc4_customer_name"].value, "u:Jane Example");
  EXPECT_EQ(fields["doc5_amount"].value, "u:1250.00");
  EXPECT_EQ(fields["doc6_applicant_name"].value, "u:Erika Beispiel");
  EXPECT_EQ(fields["doc4_payment"].value, "/invoice");
  EXPECT_EQ(fields["doc6_tariff"].value, "/comfort");
  for (const Field& f : summary.fields) EXPECT_EQ(f.name.rfind("doc", 0), 0u) << f.name;

  // Links lead into their own input, those to named destinations ("results", "notes", "budget") too.
  std::vector<std::pair<int, int>> links;
  for (const Link& l : summary.links) links.emplace_back(l.page, l.target);
  // Each pair is the input's own link moved by the pages before it. In rl_outlines_labels.pdf page
  // 2 links to page 5; behind one cover that is 3 to 6.
  EXPECT_EQ(links, (std::vector<std::pair<int, int>>{{3, 6}, {10, 11}, {11, 10}, {13, 14}, {16, 18}}));
}

TEST_F(MergeDocuments, RestrictedInputIsSkippedWithItsReason) {
  Inputs({"qpdf_enc_owner_only_restricted.pdf", "rl_invoice.pdf"});
  CArray<CMergeOptions> inputs;
  inputs.Add(Input("qpdf_enc_owner_only_restricted.pdf"));
  inputs.Add(Input("rl_invoice.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  EXPECT_TRUE(doc.MergeDocuments(0, -1, inputs, false, false, 0, false, false));
  // The input is flagged in the caller's array while the merge goes on and returns true, so only
  // the invoice's page is in the result.
  EXPECT_TRUE(inputs[0].InputFailed);
  EXPECT_TRUE(HasMessage(doc, "Security settings does not allow page extraction for"));
  EXPECT_EQ(Marks(Save(doc)), (std::vector<std::string>{"INV"}));
}

TEST_F(MergeDocuments, SubsetsFiltersAndReversal) {
  Inputs({"rl_outlines_labels.pdf"});
  // Start and last are 0-based and inclusive. Subset 1 keeps odd page numbers, 2 even ones and 0
  // all of them; nth keeps one page in that many. The last row takes source pages 3 to 6, keeps 4
  // and 6, which are A3 and A5, and reverses them to A5, A3.
  struct Case {
    int start, last, subset, nth;
    bool reverse;
    std::vector<std::string> expected;
  } cases[] = {
      {0, 4, 1, 1, false, {"A0", "A2", "A4"}},
      {0, 4, 2, 1, false, {"A1", "A3"}},
      {0, 4, 0, 3, false, {"A0", "A3"}},
      {1, 4, 1, 1, false, {"A2", "A4"}},  // odd page numbers of the source, counted from its first page
      {0, -1, 0, 1, true, {"A6", "A5", "A4", "A3", "A2", "A1", "A0"}},
      {2, 5, 2, 1, true, {"A5", "A3"}},
  };
  for (const Case& c : cases) {
    CArray<CMergeOptions> inputs;
    CMergeOptions rec = Input("rl_outlines_labels.pdf");
    rec.StartPage = c.start;
    rec.LastPage = c.last;
    rec.PageSubset = c.subset;
    rec.NthPageFilter = c.nth;
    rec.ReversePageOrder = c.reverse;
    rec.TransferBookmarks = false;
    inputs.Add(rec);
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.CreateNew());
    EXPECT_TRUE(doc.MergeDocuments(0, -1, inputs, false, false, 0, false, false));
    EXPECT_EQ(Marks(Save(doc)), c.expected) << c.start << " " << c.subset << " " << c.nth;
    // The target starts empty, so the last merged page's index is the number of kept pages less
    // one.
    EXPECT_EQ(inputs[0].StopPage, static_cast<int>(c.expected.size()) - 1);
  }
}

TEST_F(MergeDocuments, InterleavedBlocksArePaddedToEqualCounts) {
  Inputs({"rl_outlines_labels.pdf", "rl_invoice.pdf"});
  CArray<CMergeOptions> inputs;
  CMergeOptions a = Input("rl_outlines_labels.pdf");
  a.LastPage = 2;
  inputs.Add(a);
  inputs.Add(Input("rl_invoice.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  // A first argument of 1 takes one block from each input in turn, and the true pads the shorter
  // inputs. The invoice has one block against three, so its page is repeated for each round.
  EXPECT_TRUE(doc.MergeDocuments(1, -1, inputs, false, true, 0, false, false));
  // BlockCount holds the input's own number of blocks; the invoice stays at 1 although its page
  // appears three times.
  EXPECT_EQ(inputs[0].BlockCount, 3);
  EXPECT_EQ(inputs[1].BlockCount, 1);
  EXPECT_EQ(Marks(Save(doc)), (std::vector<std::string>{"A0", "INV", "A1", "INV", "A2", "INV"}));
}

// A caller's monitor that keeps what it was told as the host's monitor does.
struct RecordingMonitor : ASProgressMonitorRec {
  // Value-initializing the base leaves each callback not set here null. The lambdas capture
  // nothing, as they must to convert to plain function pointers, so their state is reached only
  // through the client data.
  RecordingMonitor() : ASProgressMonitorRec{} {
    size = sizeof(ASProgressMonitorRec);
    beginOperation = [](void* data) { ++Record(data).begun; };
    endOperation = [](void* data) { ++Record(data).ended; };
    setDuration = [](ASInt32 value, void* data) { Record(data).duration = value; };
    setCurrValue = [](ASInt32 value, void* data) { Record(data).values.push_back(value); };
  }
  // The cast is unchecked: m_pProgressClientData must point to a ProgressRecord whenever this
  // monitor is in use.
  static host::ui::ProgressRecord& Record(void* data) { return *static_cast<host::ui::ProgressRecord*>(data); }
};

TEST_F(MergeDocuments, OneProgressOperationEndedOnTheCallersMonitorAsOnTheHosts) {
  Inputs({"rl_outlines_labels.pdf", "rl_invoice.pdf"});
  CArray<CMergeOptions> inputs;
  inputs.Add(Input("rl_outlines_labels.pdf"));
  inputs.Add(Input("rl_invoice.pdf"));
  {
    // The host's monitor also shows the host's own operations (the inputs' pages inserted).
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.CreateNew());
    EXPECT_TRUE(doc.MergeDocuments(1, -1, inputs, false, false, 0, false, false));
    // Only a lower bound is possible, since the page insertions may begin operations of their own;
    // what must hold is that each one begun is also ended.
    EXPECT_GE(host::ui::DocProgress().begun, 1);
    EXPECT_EQ(host::ui::DocProgress().ended, host::ui::DocProgress().begun);
  }
  // Declared before the document, so that both outlive it: locals are destroyed in reverse order,
  // and the document keeps plain pointers to them.
  RecordingMonitor monitor;
  host::ui::ProgressRecord seen;
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  doc.m_pProgressMonitor = &monitor;
  doc.m_pProgressClientData = &seen;
  EXPECT_TRUE(doc.MergeDocuments(1, -1, inputs, false, false, 0, false, false));
  EXPECT_EQ(seen.begun, 1);
  EXPECT_EQ(seen.ended, 1);
  // The duration is the number of inputs.
  EXPECT_EQ(seen.duration, 2);
  // One value per input, then one per input arranged into the blocks.
  EXPECT_EQ(seen.values, (std::vector<int>{0, 1, 2}));
  // Seven pages and the invoice's one: without padding the invoice is not repeated. Only the count
  // is compared, not the order.
  EXPECT_EQ(Marks(Save(doc)).size(), 8u);
}

TEST_F(MergeDocuments, PaddingStaysWithAnInputMergedIntoTheMiddle) {
  Inputs({"rl_outlines_labels.pdf", "rl_invoice.pdf"});
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("rl_outlines_labels.pdf")));
  // The range is 0-based and includes both ends, which leaves the first two of the seven pages.
  ASSERT_TRUE(doc.DeletePages(2, 6));  // A0 A1
  CArray<CMergeOptions> inputs;
  CMergeOptions rec = Input("rl_outlines_labels.pdf");
  rec.StartPage = 4;
  rec.LastPage = 6;
  rec.TransferBookmarks = false;
  inputs.Add(rec);
  inputs.Add(Input("rl_invoice.pdf"));
  inputs[1].TransferBookmarks = false;
  // The second argument is the page to insert after, here the first one, and the first true pads
  // each input to an even number of pages. Three pages get one blank and the single invoice page
  // another, so A1 moves from index 1 to 7.
  EXPECT_TRUE(doc.MergeDocuments(0, 0, inputs, true, false, 0, false, false));
  EXPECT_EQ(Marks(Save(doc)), (std::vector<std::string>{"A0", "A4", "A5", "A6", "-", "INV", "-", "A1"}));
  // The blank counts as part of its input: A4 to A6 are at 1 to 3 and the padding at 4, so the
  // next input starts at 5 and stops at 6 with its own blank.
  EXPECT_EQ(inputs[0].StopPage, 4);
  EXPECT_EQ(inputs[1].StopPage, 6);
}

TEST_F(MergeDocuments, AFileMergedWithItselfKeepsEachCopysLinks) {
  Inputs({"rl_outlines_labels.pdf"});
  CArray<CMergeOptions> inputs;
  inputs.Add(Input("rl_outlines_labels.pdf", "First"));
  inputs.Add(Input("rl_outlines_labels.pdf", "Second"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  EXPECT_TRUE(doc.MergeDocuments(0, -1, inputs, false, false, 0, false, false));
  const Summary summary = Summarize(Save(doc));
  std::vector<std::pair<int, int>> links;
  for (const Link& l : summary.links) links.emplace_back(l.page, l.target);
  // Both copies carry the same destinations, yet the second copy's link is the first one's moved
  // by seven pages. Were the copies mixed up, page 9 would lead to 5.
  EXPECT_EQ(links, (std::vector<std::pair<int, int>>{{2, 5}, {9, 12}}));
  int second = 0;
  for (const Outline& o : summary.outlines) {
    // Turns to 1 at the second copy's top bookmark and stays so. Children listed before it must
    // lie on pages 1 to 7, those after it beyond 7.
    if (o.title == "Second") second = 1;
    if (o.depth > 1 && o.page != 0) {
      EXPECT_EQ(o.page > 7, second == 1) << o.title;
    }
  }
}

TEST_F(MergeDocuments, FolderBookmarksFollowTheInputsSubFolders) {
  m_tree.Write("in/2024/Q1/report.pdf", qvtest::ReadBytes(qvtest::DataPath("document/rl_invoice.pdf")));
  m_tree.Write("in/2024/Q2/other.pdf", qvtest::ReadBytes(qvtest::DataPath("document/rl_invoice.pdf")));
  CArray<CMergeOptions> inputs;
  for (const char* path : {"in/2024/Q1/report.pdf", "in/2024/Q2/other.pdf"}) {
    CMergeOptions rec = Input(path, "Report");
    // The folders between BaseFolder and the file become nested bookmarks, here 2024 and then Q1.
    // The second input shares 2024, so only Q2 is added below the existing entry.
    rec.BaseFolder = W("in") + u"\\";
    inputs.Add(rec);
  }
  // The folder bookmark created for this input then has no destination, seen below as "2 0 Q2";
  // Q1, left at the default, leads to page 1.
  inputs[1].PointFolderBookmarkToFirstFile = false;
  // A record without an input document adds no page, only a top-level bookmark that leads nowhere.
  CMergeOptions folder;
  folder.BookmarkTitle = u"Appendix";
  inputs.Add(folder);
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  EXPECT_TRUE(doc.MergeDocuments(0, -1, inputs, false, false, 0, false, false));
  const Summary summary = Summarize(Save(doc));
  std::vector<std::string> outline;
  for (const Outline& o : summary.outlines) {
    outline.push_back(std::to_string(o.depth) + " " + std::to_string(o.page) + " " + o.title);
  }
  EXPECT_EQ(outline, (std::vector<std::string>{"1 1 2024", "2 1 Q1", "3 1 Report", "2 0 Q2", "3 2 Report",
                                               "1 0 Appendix"}));
}

TEST_F(MergeDocuments, MergeWithSettingsAppendsRangesOfListedDocuments) {
  Inputs({"rl_outlines_labels.pdf", "rl_invoice.pdf"});
  CMergeSettings settings;
  CMergeDocumentInfo first;
  first.Path = N("rl_outlines_labels.pdf");
  // The arguments are a 0-based start and a count, not a start and an end: (1, 2) gives A1 and A2,
  // and (5, 1) gives A5 alone.
  first.Pages.AddRange(1, 2, 0);
  first.Pages.AddRange(5, 1, 0);
  settings.Documents.Add(first);
  CMergeDocumentInfo missing;
  missing.Path = N("missing.pdf");
  missing.AllPages = true;
  settings.Documents.Add(missing);
  CMergeDocumentInfo second;
  second.Path = N("rl_invoice.pdf");
  second.AllPages = true;
  settings.Documents.Add(second);
  settings.UseDefaultSaveFlags = true;
  CAcrobatDoc doc;
  // Set to 0 so that the value checked afterwards can only come from the call. The document is
  // neither created nor opened here, as MergeWithSettings provides it.
  doc.m_nSaveFlags = 0;
  // Succeeds although the second listed file does not exist; its entry is passed over and the
  // invoice still follows.
  EXPECT_TRUE(doc.MergeWithSettings(settings));
  EXPECT_EQ(doc.m_nSaveFlags, 0x25);
  EXPECT_EQ(Marks(Save(doc)), (std::vector<std::string>{"A1", "A2", "A5", "INV"}));
}

}  // namespace

namespace {

TEST_F(MergeDocuments, CancelEndsTheMergeWithItsMessage) {
  Inputs({"rl_invoice.pdf"});
  CArray<CMergeOptions> inputs;
  inputs.Add(Input("rl_invoice.pdf"));
  inputs.Add(Input("rl_invoice.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  // The cancel request is in place before the merge starts, so it stops before any page is added.
  host::ui::TripCancel();
  EXPECT_FALSE(doc.MergeDocuments(0, -1, inputs, false, false, 0, false, false));
  // The request is kept by the host, outside this document, and would otherwise still stand for
  // later work.
  host::ui::ResetProgress();
  EXPECT_EQ(doc.GetNumPages(), 0);
  EXPECT_TRUE(HasMessage(doc, "Processing canceled by the user"));
  EXPECT_TRUE(HasMessage(doc, "Processing has been canceled by user."));
}

// Many inputs with bookmarks, links to named and explicit destinations and fields: each input's part of
// the output is the input as merged alone, moved to its pages, and the outline's counts stay right
// while it grows item by item.
TEST_F(MergeDocuments, ManyInputsKeepEachInputsBookmarksLinksAndFields) {
  const char* files[] = {"rl_outlines_labels.pdf", "cairo_truetype_links.pdf", "rl_acroform.pdf",
                         "pdftex_hyperref_labels.pdf"};
  Inputs({"rl_outlines_labels.pdf", "cairo_truetype_links.pdf", "rl_acroform.pdf", "pdftex_hyperref_labels.pdf"});
  std::map<std::string, Summary> alone;
  std::map<std::string, int> pages;
  for (const char* file : files) {
    // The unmerged files are read by the same reader as the result, so qpdf's way of showing
    // values and missing pages is the same on both sides.
    alone[file] = Summarize(file);
    pages[file] = static_cast<int>(PageTexts(file).size());
  }
  const int n = 20;
  CArray<CMergeOptions> inputs;
  // Each of the four files is used five times, so equal field and destination names meet again and
  // again.
  for (int i = 0; i < n; ++i) inputs.Add(Input(files[i % 4], ("Input " + std::to_string(i)).c_str()));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  EXPECT_TRUE(doc.MergeDocuments(0, -1, inputs, false, false, 0, false, true));
  const std::string file = Save(doc);
  const Summary merged = Summarize(file);

  Summary expected;
  int offset = 0;
  for (int i = 0; i < n; ++i) {
    const std::string input = files[i % 4];
    const Summary& own = alone[input];
    // Offset is the number of pages before this input. Input 1 follows seven pages, so its
    // bookmark is expected on page 8, and its link from page 1 to 2 becomes 8 to 9.
    expected.outlines.push_back({1, offset + 1, "Input " + std::to_string(i)});
    // One level deeper because of the input's own bookmark. A page of 0 must stay 0 rather than
    // turn into the offset, since it marks an entry to be checked by range below.
    for (const Outline& o : own.outlines) expected.outlines.push_back({o.depth + 1, o.page ? o.page + offset : 0, o.title});
    for (const Link& l : own.links) expected.links.push_back({l.page + offset, l.target + offset, std::string()});
    for (const Field& f : own.fields) expected.fields.push_back({f.page + offset, "doc" + std::to_string(i) + "_" + f.name, f.value});
    offset += pages[input];
  }
  EXPECT_EQ(static_cast<int>(PageTexts(file).size()), offset);
  // Must stop the test on a difference, because the loop below indexes both lists with the same k.
  ASSERT_EQ(merged.outlines.size(), expected.outlines.size());
  std::vector<int> firstPage;  // of each input, 1-based, and one past the last input
  for (const Outline& o : expected.outlines) {
    if (o.depth == 1) firstPage.push_back(o.page);
  }
  // The extra entry gives the last input an upper bound too, as the range check reads
  // firstPage[input + 1].
  firstPage.push_back(offset + 1);
  int input = -1;
  for (size_t k = 0; k < expected.outlines.size(); ++k) {
    const Outline& got = merged.outlines[k];
    EXPECT_EQ(got.depth, expected.outlines[k].depth) << k;
    EXPECT_EQ(got.title, expected.outlines[k].title) << k;
    if (got.depth == 1) ++input;
    if (expected.outlines[k].page != 0) {
      EXPECT_EQ(got.page, expected.outlines[k].page) << got.title;
    } else {
      // Named destinations qpdf does not resolve in the input alone: into the input's own pages.
      EXPECT_GE(got.page, firstPage[input]) << got.title;
      EXPECT_LT(got.page, firstPage[input + 1]) << got.title;
    }
  }
  // Links by page and target; the order of a page's links is not kept.
  std::multiset<std::pair<int, int>> links, expectedLinks;
  for (const Link& l : merged.links) links.emplace(l.page, l.target);
  for (const Link& l : expected.links) expectedLinks.emplace(l.page, l.target);
  EXPECT_EQ(links, expectedLinks);
  std::map<std::string, Field> fields, expectedFields;
  for (const Field& f : merged.fields) fields[f.name] = f;
  for (const Field& f : expected.fields) expectedFields[f.name] = f;
  // Equal sizes rule out additional field names, while the loop below finds missing ones.
  EXPECT_EQ(fields.size(), expectedFields.size());
  for (const Field& f : expected.fields) {
    // Checked before the lookups, because operator[] would add an empty field for an unknown name.
    ASSERT_TRUE(fields.count(f.name)) << f.name;
    EXPECT_EQ(fields[f.name].page, f.page) << f.name;
    EXPECT_EQ(fields[f.name].value, f.value) << f.name;
  }

  const std::string json = qvtest::RunProgram({"qpdf", "--json", L(file)}).output;
  m_tree.Write("counts.json", json);
  const std::string counts =
      qvtest::RunProgram({"sh", "-c", "python3 -c \"$0\" < \"$1\"", kCountScript, L("counts.json")}).output;
  // Every input's bookmark is closed: the root shows one item per input.
  EXPECT_EQ(counts, "R " + std::to_string(n) + " " + std::to_string(n) + "\n");
}

}  // namespace
