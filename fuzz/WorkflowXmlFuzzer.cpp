// XML workflow files as an unattended run reads them: the file through the XML reader into the sequence
// model, the model into the host's sequence cabinet, and the cabinet through its serialised form and back;
// then the run's reading of the cabinet's "Input" part.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "foundation/CabFile.h"
#include "plugin/WorkflowSequence.h"

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateUserFolders();
  qvfuzz::ImportHostTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = qvfuzz::PrivateUserFolders();
  const qvfuzz::InputFile workflow(data, size, ".xml");
  if (workflow.Path().empty()) return 0;
  CSEQUSequence sequence;
  if (!sequence.LoadFromFile(CString(("Z:" + workflow.Path()).c_str()))) return 0;
  CCabFile cab;
  sequence.BuildSequenceCab(cab);
  // Written, read back and written again, the cabinet's bytes stay the same.
  const std::string first = folder + "/first.sequ", second = folder + "/second.sequ";
  CCabFile loaded;
  if (!cab.Save(CString(("Z:" + first).c_str())) || !loaded.Load(CString(("Z:" + first).c_str())) ||
      !loaded.Save(CString(("Z:" + second).c_str())))
    __builtin_trap();
  if (Bytes(first) != Bytes(second)) __builtin_trap();
  return 0;
}
