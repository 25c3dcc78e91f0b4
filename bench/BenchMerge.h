// The merge road as a user runs it, shared by the bench programs that merge: every input's pages,
// bookmarks and links, fields renamed per input, named destinations carried; saved without
// linearization, as qpdf writes by default.
#pragma once

#include <string>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/MergeSettings.h"
#include "platform/win/PathMap.h"

inline CStringW BenchWindowsPath(const std::string& path) { return CStringW(QvLinuxToWindowsPath(path).c_str()); }

inline bool MergeFiles(const std::vector<std::string>& files, const std::string& output) {
  const ASUns16 plainSave = 0x21;  // a full save without linearization
  CAcrobatDoc target;
  if (!target.CreateNew()) return false;
  target.m_nSaveFlags = plainSave;
  CArray<CMergeOptions> inputs;
  for (const std::string& file : files) {
    CMergeOptions rec;
    rec.InputDocument = BenchWindowsPath(file);
    rec.LastPage = -1;
    rec.NumPagesPerInsert = 1;
    inputs.Add(rec);
  }
  if (!target.MergeDocuments(0, -1, inputs, false, false, 0, false, true)) return false;
  return target.SaveAsW(BenchWindowsPath(output));
}
