// The owner of one host text object: created (or duplicated) by the constructor, destroyed by the
// destructor. Not copyable.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CASText {
 public:
  CASText();
  explicit CASText(const CStringW& text);
  // A duplicate of the given text.
  explicit CASText(ASText text);
  // PDF text bytes (PDFDocEncoding, or UTF-16 big endian with mark).
  CASText(const char* pdfText, int length);
  // A string object's bytes as PDF text; any other object gives an empty text.
  explicit CASText(CosObj obj);
  ~CASText();
  CASText(const CASText&) = delete;
  CASText& operator=(const CASText&) = delete;

  ASText Get() const { return m_text; }
  operator ASText() const { return m_text; }

  // The text in the encoding the host finds best; the bytes belong to the text.
  const char* GetEncoded() const;
  // Host-endian UTF-16 owned by the text.
  const WCHAR* GetUnicode() const;
  // A new host buffer (ASfree): FE FF, the UTF-16 big-endian text and two zero bytes.
  char* CopyAsPDFText() const;
  void SetStringW(const CStringW& text);
  void SetPDFText(const char* pdfText, int length);
  bool SetFromCosString(CosObj obj);

 private:
  ASText m_text;
};
