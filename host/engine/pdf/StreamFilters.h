// The filters of a stream split into the general ones (Flate, LZW, ASCII85, ASCIIHex, RunLength), which the
// host undoes and applies, and the image ones (DCT, JPX, JBIG2, CCITT and anything unknown), whose data is
// passed on as it is stored: an image read and written back stays the same image.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace host {
namespace pdf {

// The stream's data with its leading general filters undone; the filters from the first image filter on
// stay applied. Throws QPDF's exceptions for damaged data.
std::string DecodedStreamData(QPDFObjectHandle stream);

// Encodes `data` with the leading general filters of `filter` (a name or an array of names, with their
// `parms`); the image filters that follow are taken as already applied. The filters and parameters that
// fit the result are given back in `filter` and `parms` (LZW, which has no encoder here, is dropped).
std::string EncodeStreamData(const std::string& data, QPDFObjectHandle& filter, QPDFObjectHandle& parms);

}  // namespace pdf
}  // namespace host
