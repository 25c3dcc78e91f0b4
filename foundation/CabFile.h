// Cabinets in files and in PDF streams, in the host's own serialised form (one cabinet from the first byte
// to the last), and CCabFile, the owner of one cabinet that loads, saves and reads typed values.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// New cabinets that the caller destroys (ASCabDestroy); null on any failure, without a message.
ASCab LoadCabFromFile(const CString& path);
ASCab LoadCabFromFileW(const CStringW& path);
// The cabinet stays the caller's.
bool SaveCabToFile(const CString& path, ASCab cab);
bool SaveCabToFileW(const CStringW& path, ASCab cab);
// A new cabinet from the decoded data of a PDF stream.
ASCab ReadCabFromCosStream(CosObj stream);
// A new indirect stream of the document holding the serialised cabinet; the null object on failure.
CosObj WriteCabToCosStream(CosDoc doc, ASCab cab);

// Holds one cabinet: an owning object destroys it, a borrowing one (a view into a sub-cabinet of another
// cabinet) never does.
class CCabFile {
 public:
  explicit CCabFile(bool borrowed = false) : m_borrowed(borrowed), m_cab(nullptr) {}
  ~CCabFile() { Clear(); }
  CCabFile(const CCabFile&) = delete;
  CCabFile& operator=(const CCabFile&) = delete;

  void Clear();
  // Holds `cab` from now on (after Clear): an owning object destroys it, a borrowing one only looks at it.
  void Attach(ASCab cab);
  bool IsValid() const { return m_cab != nullptr; }
  bool IsBorrowed() const { return m_borrowed; }
  ASCab GetCab() const { return m_cab; }

  // Shows the host's error after a failed open or a host exception. Owning objects only (a borrowing one
  // answers false).
  bool Load(const CString& path);
  bool Save(const CString& path);

  int GetNumEntries() const;
  bool Known(const char* key) const;
  bool GetBool(const char* key, bool defaultValue) const;
  bool GetInt(const char* key, int& value, int defaultValue) const;
  ASAtom GetAtom(const char* key, const char* defaultText) const;
  // The sub-cabinet under the key, lent to `sub`, which must be a borrowing object (false otherwise, and
  // `sub` is left alone): the sub-cabinet belongs to this object's cabinet.
  bool GetCab(const char* key, CCabFile& sub) const;
  // A plain string or a host text entry; false for other kinds and absent keys.
  bool GetString(const char* key, CString& value) const;

 private:
  bool m_borrowed;
  ASCab m_cab;
};
