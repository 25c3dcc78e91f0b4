// Tests of the action library: the plug-in's handshake with the host linked into the program, documents
// made by QPDF in a temporary tree, opened through the document wrapper, saved and read back by QPDF.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "PluginSession.h"
#include "ProgramRun.h"
#include "TempTree.h"
#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "platform/hostapi/HostCalls.h"

class ActionHost : public qvtest::PluginSession {
 protected:
  struct PageSpec {
    int rotate = 0;
    std::string label;  // a /P label starting at this page when not empty
  };

  // A PDF of Letter pages (media box 0 0 612 792), with rotations, labels and named destinations
  // ("name" -> [page /Fit]) in the /Names /Dests tree.
  std::string MakePdf(const std::string& name, const std::vector<PageSpec>& pages,
                      const std::vector<std::pair<std::string, int>>& dests = {}) {
    QPDF q;
    q.emptyPDF();
    std::vector<QPDFObjectHandle> made;
    QPDFObjectHandle nums = QPDFObjectHandle::newArray();
    for (size_t i = 0; i < pages.size(); ++i) {
      QPDFObjectHandle page = q.makeIndirectObject(
          QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>"));
      if (pages[i].rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(pages[i].rotate));
      page.replaceKey("/Contents", q.newStream("BT ET"));
      q.addPage(page, false);
      made.push_back(page);
      if (!pages[i].label.empty()) {
        nums.appendItem(QPDFObjectHandle::newInteger(static_cast<long long>(i)));
        QPDFObjectHandle label = QPDFObjectHandle::newDictionary();
        label.replaceKey("/P", QPDFObjectHandle::newUnicodeString(pages[i].label));
        nums.appendItem(label);
      }
    }
    if (nums.getArrayNItems() > 0) {
      QPDFObjectHandle labels = QPDFObjectHandle::newDictionary();
      labels.replaceKey("/Nums", nums);
      q.getRoot().replaceKey("/PageLabels", labels);
    }
    if (!dests.empty()) {
      QPDFObjectHandle names = QPDFObjectHandle::newArray();
      for (const auto& dest : dests) {
        names.appendItem(QPDFObjectHandle::newString(dest.first));
        QPDFObjectHandle array = QPDFObjectHandle::newArray();
        array.appendItem(made.at(static_cast<size_t>(dest.second)));
        array.appendItem(QPDFObjectHandle::newName("/Fit"));
        names.appendItem(array);
      }
      QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
      tree.replaceKey("/Names", names);
      QPDFObjectHandle namesDict = QPDFObjectHandle::newDictionary();
      namesDict.replaceKey("/Dests", q.makeIndirectObject(tree));
      q.getRoot().replaceKey("/Names", namesDict);
    }
    QPDFWriter w(q, m_tree.Linux(name).c_str());
    w.setStaticID(true);
    w.write();
    return name;
  }

  // Opens a file of the tree into `doc`.
  void Open(CAcrobatDoc& doc, const std::string& name) {
    ASSERT_TRUE(doc.OpenW(CStringW(m_tree.WindowsW(name).c_str()))) << name;
  }

  PDDoc NewDoc(CAcrobatDoc& doc, const std::string& name, int pages) {
    MakePdf(name, std::vector<PageSpec>(static_cast<size_t>(pages)));
    Open(doc, name);
    return doc.m_pdDoc;
  }

  // Saves the document as `name` in the tree; QPDF reads the file back (and qpdf --check passes).
  QPDFObjectHandle SaveAndRead(CAcrobatDoc& doc, const std::string& name, QPDF& reader) {
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str()))) << name;
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    reader.processFile(m_tree.Linux(name).c_str());
    return reader.getRoot();
  }

  // The action object of the action dictionary as unparsed PDF text, for comparisons.
  static std::string Unparse(PDAction action) {
    return CosText(PDActionGetCosObj(action));
  }

  // A Cos object's PDF text, as far as these tests need it (no streams).
  static std::string CosText(CosObj obj) {
    switch (CosObjGetType(obj)) {
      case CosInteger: return std::to_string(CosIntegerValue(obj));
      case CosFixed: {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%g", static_cast<double>(ASFixedToFloat(CosFixedValue(obj))));
        return buffer;
      }
      case CosBoolean: return CosBooleanValue(obj) ? "true" : "false";
      case CosName: return std::string("/") + ASAtomGetString(CosNameValue(obj));
      case CosString: {
        ASTArraySize n = 0;
        const char* bytes = CosStringValue(obj, &n);
        return "(" + std::string(bytes, static_cast<size_t>(n)) + ")";
      }
      case CosArray: {
        std::string text = "[";
        for (ASTArraySize i = 0; i < CosArrayLength(obj); ++i) {
          if (i) text += " ";
          const CosObj item = CosArrayGet(obj, i);
          text += CosObjGetType(item) == CosDict && CosObjIsIndirect(item) ? "@" + std::to_string(PDPageNumFromCosObj(item))
                                                                            : CosText(item);
        }
        return text + "]";
      }
      case CosDict: return "<<dict>>";
      default: return "null";
    }
  }

  static std::string Entry(const CAcrobatAction& action, const char* key) {
    const CosObj dict = PDActionGetCosObj(action.m_action);
    if (CosObjGetType(dict) != CosDict) return "none";
    return CosText(CosDictGet(dict, ASAtomFromString(key)));
  }

  qvtest::TempTree m_tree;
};
