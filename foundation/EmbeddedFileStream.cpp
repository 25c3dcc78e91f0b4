#include "foundation/EmbeddedFileStream.h"

#include <vector>

#include "platform/hostapi/HostFrame.h"

namespace {

CosObj DateString(CosDoc doc, const CTime& time) {
  CString text;
  text.Format("D:%04d%02d%02d%02d%02d%02d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
              time.GetMinute(), time.GetSecond());
  return CosNewString(doc, false, text.GetString(), text.GetLength());
}

}  // namespace

CosObj CreateEmbeddedFileStreamW(CosDoc doc, const CStringW& path) {
  CFile file;
  if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return CosNewNull();
  std::vector<char> bytes;
  CFileStatus status;
  try {
    file.GetStatus(status);
    bytes.resize(static_cast<size_t>(file.GetLength()));
    // A file that changes size while read is not embedded half.
    if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size()) return CosNewNull();
    file.Close();
  } catch (CException* e) {
    e->Delete();
    return CosNewNull();
  }
  const CosObj dict = CosNewDict(doc, false, 3);
  CosDictPut(dict, ASAtomFromString("Type"), CosNewName(doc, false, ASAtomFromString("EmbeddedFile")));
  CosDictPut(dict, ASAtomFromString("Filter"), CosNewName(doc, false, ASAtomFromString("FlateDecode")));
  const CosObj params = CosNewDict(doc, false, 3);
  CosDictPut(params, ASAtomFromString("Size"), CosNewInteger(doc, false, static_cast<ASInt32>(bytes.size())));
  CosDictPut(params, ASAtomFromString("CreationDate"), DateString(doc, status.m_ctime));
  CosDictPut(params, ASAtomFromString("ModDate"), DateString(doc, status.m_mtime));
  CosDictPut(dict, ASAtomFromString("Params"), params);
  ASStm stm = ASMemStmRdOpen(bytes.data(), static_cast<ASUns32>(bytes.size()));
  CosObj stream = CosNewNull();
  DURING
    stream = CosNewStream(doc, true, stm, 0, true, dict, CosNewNull(), static_cast<CosByteMax>(bytes.size()));
  HANDLER
    ASStmClose(stm);
    RERAISE();
  END_HANDLER
  ASStmClose(stm);
  return stream;
}

CosObj CreateEmbeddedFileStream(CosDoc doc, const CString& path) { return CreateEmbeddedFileStreamW(doc, CStringW(path)); }
