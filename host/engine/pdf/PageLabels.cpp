#include "host/engine/pdf/PageLabels.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNumberTreeObjectHelper.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageTree.h"

namespace host {
namespace pdf {
namespace {

std::string Roman(long long n) {
  static const struct {
    int value;
    const char* text;
  } digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  if (n <= 0 || n > 100000) return std::to_string(n);  // no roman form: the number itself
  for (auto& d : digits) {
    while (n >= d.value) {
      out += d.text;
      n -= d.value;
    }
  }
  return out;
}

std::string Letters(long long n) {
  // 1..26 = a..z, 27..52 = aa..zz, and so on.
  if (n <= 0 || n > 26 * 1000) return std::to_string(n);
  long long repeat = (n - 1) / 26 + 1;
  return std::string(static_cast<size_t>(repeat), static_cast<char>('a' + (n - 1) % 26));
}

QPDFObjectHandle LabelsRoot(Document& doc, bool create) {
  QPDF& q = doc.Qpdf();
  QPDFObjectHandle root = q.getRoot();
  QPDFObjectHandle labels = root.getKey("/PageLabels");
  if (labels.isDictionary() || !create) return labels;
  labels = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Nums [] >>"));
  root.replaceKey("/PageLabels", labels);
  return labels;
}

}  // namespace

std::string FormatLabelNumber(const std::string& style, long long number) {
  if (style == "D") return std::to_string(number);
  if (style == "r") return Roman(number);
  if (style == "a") return Letters(number);
  std::string text = style == "R" ? Roman(number) : style == "A" ? Letters(number) : std::string();
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

QPDFObjectHandle PageLabelRange(Document& doc, ASInt32 index, ASInt32& first, ASInt32& last) {
  first = last = -1;
  auto n = static_cast<ASInt32>(Pages(doc).size());
  if (index < 0 || index >= n) throw Error(pdErrBadPageIndex);
  QPDFObjectHandle labels = LabelsRoot(doc, false);
  if (!labels.isDictionary()) return QPDFObjectHandle::newNull();
  return FailAs(pdErrBadPageLabel, [&] {
    QPDFNumberTreeObjectHelper tree(labels, doc.Qpdf());
    QPDFObjectHandle label;
    QPDFNumberTreeObjectHelper::numtree_number offset = 0;
    if (!tree.findObjectAtOrBelow(index, label, offset) || !label.isDictionary()) return QPDFObjectHandle::newNull();
    first = static_cast<ASInt32>(index - offset);
    last = n - 1;
    auto next = tree.find(index, true);
    if (next != tree.end()) {
      ++next;
      if (next != tree.end() && next->first > index && next->first <= n) last = static_cast<ASInt32>(next->first - 1);
    }
    return label;
  });
}

bool PageLabelText(Document& doc, ASInt32 index, std::string& utf8) {
  utf8.clear();
  ASInt32 first = -1, last = -1;
  QPDFObjectHandle label = PageLabelRange(doc, index, first, last);
  if (!label.isDictionary()) return false;
  QPDFObjectHandle prefix = label.getKey("/P");
  if (prefix.isString()) utf8 = prefix.getUTF8Value();
  QPDFObjectHandle style = label.getKey("/S");
  if (style.isName()) {
    QPDFObjectHandle st = label.getKey("/St");
    long long start = st.isInteger() ? st.getIntValue() : 1;
    utf8 += FormatLabelNumber(style.getName().substr(1), start + (index - first));
  }
  return true;
}

QPDFObjectHandle NewPageLabel(const std::string& style, const std::string& prefixBytes, ASInt32 start) {
  QPDFObjectHandle label = QPDFObjectHandle::newDictionary();
  if (style == "D" || style == "R" || style == "r" || style == "A" || style == "a") {
    label.replaceKey("/S", QPDFObjectHandle::newName("/" + style));
  } else if (!style.empty() && style != "None") {
    throw Error(pdErrBadPageLabel);
  }
  if (!prefixBytes.empty()) label.replaceKey("/P", QPDFObjectHandle::newString(prefixBytes));
  if (start < 1) throw Error(pdErrBadPageLabel);
  if (start != 1) label.replaceKey("/St", QPDFObjectHandle::newInteger(start));
  return label;
}

void SetPageLabel(Document& doc, ASInt32 index, QPDFObjectHandle label) {
  if (!label.isDictionary()) throw Error(pdErrBadPageLabel);
  auto n = static_cast<ASInt32>(Pages(doc).size());
  if (index < 0 || index >= n) throw Error(pdErrBadPageIndex);
  QPDFObjectHandle labels = LabelsRoot(doc, true);
  FailAs(pdErrBadPageLabel, [&] {
    QPDFNumberTreeObjectHelper tree(labels, doc.Qpdf());
    // Pages before the first range would lose their numbers: give them a plain range first.
    if (index > 0 && (tree.begin() == tree.end() || tree.getMin() > 0)) {
      tree.insert(0, QPDFObjectHandle::parse("<< /S /D >>"));
    }
    tree.insert(index, label);
  });
  MarkChanged(doc);
}

void RemovePageLabel(Document& doc, ASInt32 index) {
  QPDFObjectHandle labels = LabelsRoot(doc, false);
  if (!labels.isDictionary()) return;
  bool removed = FailAs(pdErrBadPageLabel, [&] {
    QPDFNumberTreeObjectHelper tree(labels, doc.Qpdf());
    return tree.remove(index);
  });
  if (removed) MarkChanged(doc);
}

ASInt32 FindPageForLabel(Document& doc, const std::string& utf8) {
  auto n = static_cast<ASInt32>(Pages(doc).size());
  std::string text;
  for (ASInt32 i = 0; i < n; ++i) {
    if (PageLabelText(doc, i, text) && text == utf8) return i;
  }
  return -1;
}

}  // namespace pdf
}  // namespace host
