// View destinations: the explicit destination array [page /Fit numbers...] and the ways a document
// names one (the catalog's /Dests dictionary keyed by names, the /Names /Dests tree keyed by strings,
// values that are the array or a << /D [...] >> dictionary around it).
#pragma once

#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/pdf/Document.h"
#include "platform/hostapi/ASTypes.h"

namespace host {
namespace pdf {

// A number that the destination does not give.
constexpr ASFixed kFixedUndefined = static_cast<ASFixed>(0x80000000u);

struct ViewDest {
  ASInt32 page = -1;  // index of a page of the document, the number a remote destination stores, or -1
  std::string fit;    // fit type without the slash; empty when the array names none
  ASFixedRect rect{kFixedUndefined, kFixedUndefined, kFixedUndefined, kFixedUndefined};
  ASFixed zoom = kFixedUndefined;
};

// The fit types: "XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV".
bool IsFitType(const std::string& fit);

// The value inside a << /D ... >> dictionary; anything else as it is.
QPDFObjectHandle UnwrapDestination(QPDFObjectHandle value);
// The value stored under a destination name: a name is looked up in the catalog's /Dests dictionary
// and then in the /Dests tree by its characters, a string in the tree by its bytes and then in the
// dictionary. A null object when neither holds it.
QPDFObjectHandle NamedDestinationValue(Document& doc, QPDFObjectHandle name);
// The explicit destination array a destination leads to: an array as it is; a name or string through
// the document's named destinations; each unwrapped once. A null object when it leads to no array.
QPDFObjectHandle ResolveDestination(Document& doc, QPDFObjectHandle dest);

// A destination that InsertPages copied out of `source` into `owner`, as it reads in the source: a new
// array to the source page it named (also one that was not copied) with the copy's other items; a name
// through the source's named destinations. A null object when the destination did not come from there.
QPDFObjectHandle ResolveInSource(Document& owner, Document& source, QPDFObjectHandle dest);

// The numbers of an explicit destination; false for anything but an array.
bool ReadViewDest(Document& doc, QPDFObjectHandle array, ViewDest& view);
// A page of the document (or, for remote destinations, a page number) and a known fit type.
bool IsValidViewDest(Document& doc, QPDFObjectHandle dest);
// A new (direct) destination array to a page of the document with the numbers its fit type takes;
// undefined numbers are written as null. Throws pdErrBadPageIndex or pdErrBadArgument.
QPDFObjectHandle NewViewDest(Document& doc, ASInt32 page, const std::string& fit, const ASFixedRect& rect,
                             ASFixed zoom);

}  // namespace pdf
}  // namespace host
