// Settings records read from a cabinet file, as the commands read theirs: the rename settings (the
// ".docren" files and "AutoRenameFiles.cfg") read, written, read and written again give the same file
// twice; every other record reads the file's top cabinet and each cabinet in it.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "document/DestinationViewOptions.h"
#include "document/HtmlStamp.h"
#include "document/LinkAppearance.h"
#include "document/MergeSettings.h"
#include "document/PageSelection.h"
#include "document/SplitSettings.h"
#include "document/TextSearchRule.h"
#include "foundation/CabFile.h"
#include "foundation/SecuritySettings.h"
#include "page/Barcode.h"
#include "page/TextStamp.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostException.h"
#include "search/SearchAndCopyJob.h"
#include "search/SearchSettings.h"
#include "tools/AutoRenameJob.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cabinet as the settings file it would be saved to.
std::string Saved(ASCab cab, const std::string& name) {
  const std::string path = qvfuzz::PrivateUserFolders() + "/" + name;
  Check(SaveCabToFile(CString(("Z:" + path).c_str()), cab));
  return Bytes(path);
}

std::string RenameSettingsWritten(ASCab from, const char* name) {
  CRenameSettings settings;
  settings.Load(from);
  ASCab cab = ASCabNew();
  settings.Save(cab);
  const std::string bytes = Saved(cab, name);
  ASCabDestroy(cab);
  return bytes;
}

std::vector<ASCab> Cabinets(ASCab top) {
  std::vector<ASCab> cabs{top};
  ASCabEnum(
      top,
      [](ASCab cab, const char* key, ASCabValueType type, void* found) -> ASBool {
        if (type == kASValueCabinet) static_cast<std::vector<ASCab>*>(found)->push_back(ASCabGetCab(cab, key));
        return true;
      },
      &cabs);
  return cabs;
}

void ReadEveryRecord(ASCab cab) {
  CHtmlStamp stamp;
  stamp.LoadFromCab(cab);
  CPageSelection pages;
  pages.LoadFromCab(cab);
  CTextStamp text;
  text.LoadFromCab(cab);
  CBarcode barcode;
  barcode.Read("Barcode", cab);
  CSearchSettings search;
  search.LoadFromCab(cab);
  CTextSearchRule rule;
  rule.LoadFromCab(cab);
  CSplitSettings split;
  split.LoadFromCab(cab);
  CSplitJobSettings splitJob;
  splitJob.LoadFromCab(cab);
  CDestinationViewOptions views;
  views.LoadFromCab(cab);
  CMergeFilesSettings merge;
  merge.LoadFromCab(cab);
  CMergeOptions mergeOptions;
  mergeOptions.Read(cab);
  CLinkAppearance links;
  links.LoadFromCab(cab);
  CSearchAndCopyJob job;
  job.LoadSettings(cab);
  CSecuritySettings security;
  security.Load(cab);
  CAutoRenameJob rename;
  rename.LoadSettings(cab);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateUserFolders();
  qvfuzz::ImportHostTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qvfuzz::InputFile input(data, size, ".docren");
  if (input.Path().empty()) return 0;
  ASCab cab = LoadCabFromFile(CString(("Z:" + input.Path()).c_str()));
  if (cab == nullptr) return 0;
  try {
    // Once read, the settings are what they write: a second round gives the same file.
    const std::string first = RenameSettingsWritten(cab, "first.docren");
    ASCab again = LoadCabFromFile(CString(("Z:" + qvfuzz::PrivateUserFolders() + "/first.docren").c_str()));
    Check(again != nullptr);
    Check(RenameSettingsWritten(again, "second.docren") == first);
    ASCabDestroy(again);
    for (ASCab each : Cabinets(cab)) ReadEveryRecord(each);
  } catch (const HostException&) {
    // A host error is how the host refuses a value; the reader's caller handles it in its frame.
  }
  ASCabDestroy(cab);
  return 0;
}
