// The compressed RTF body of a message (MS-OXRTFCP): a 16-byte header (COMPSIZE, RAWSIZE, COMPTYPE, CRC,
// each 32-bit little-endian) and the data, compressed ("LZFu") or stored as it is ("MELA").
#pragma once

#include "platform/mfc/Mfc.h"

const DWORD kRtfCompressed = 0x75465A4C;    // "LZFu"
const DWORD kRtfUncompressed = 0x414C454D;  // "MELA"

// The RTF text as bytes; false for short input, a wrong size field, a wrong CRC of compressed data, an
// unknown type or data that run outside the buffer or the input.
bool DecompressRtf(const CByteArray& compressed, CByteArray& rtf);
// CRC-32 of MS-OXRTFCP (reflected 0xEDB88320, initial 0, no final inversion) over bytes start .. start +
// count - 1; a range outside the array raises CInvalidArgException.
DWORD ComputeRtfCrc(const CByteArray& bytes, int start, int count);
// Reading outside the array raises CInvalidArgException.
DWORD ReadLE32(const CByteArray& bytes, int offset);
BYTE ReadByteAt(const CByteArray& bytes, int offset);
// The dictionary the decompression starts from, 207 characters.
const CString& GetRtfPreload();
