// Objects of a document as such: copies within one document and into another, new streams, objects
// by number, and the guard against direct containers that hold themselves.
#pragma once

#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace host {
namespace pdf {

// A direct container must not end up inside itself: QPDF would recurse without end when writing it.
// Throws cosErrBadArgument for such a value; cycles through indirect objects are legal.
void RefuseDirectCycle(QPDFObjectHandle container, QPDFObjectHandle value);

// A copy within the object's own document. The direct structure is always copied; indirect parts are
// copied too when `deep` (pages and page-tree nodes stay shared), else shared.
QPDFObjectHandle CopyWithin(QPDF& q, QPDFObjectHandle object, bool deep);
// A copy in another document, with everything it refers to (references to pages become null).
QPDFObjectHandle CopyInto(QPDF& dest, QPDFObjectHandle object);
// QPDF's copy of an indirect object of another document, and the only way to make one: QPDF 11.3 copies
// no page-tree node, and asked for one it hands back an empty handle and keeps it for every later copy
// that refers to the node. Containers that hold such a handle crash QPDF when their document closes.
// A node asked for is copied as null, as QPDF copies references to one; so is anything else QPDF leaves
// empty.
QPDFObjectHandle CopyForeignObject(QPDF& dest, QPDFObjectHandle foreign);

// A new stream of the document with `data`. `encode`: the data is plain, or image data with only its image
// filters applied; the general filters the attributes name are applied to it, and without a /Filter it is
// stored unfiltered (the writer compresses it); otherwise it is already encoded with the attributes' /Filter and
// /DecodeParms, or `decodeParms` when that is not null. Other attributes go into the stream's dictionary.
QPDFObjectHandle NewStream(QPDF& q, const std::string& data, QPDFObjectHandle attributes, QPDFObjectHandle decodeParms,
                           bool encode);

// The object with the number, of generation 0 or else of any generation in the cross-reference
// table; a null object when there is none.
QPDFObjectHandle ObjectByNumber(QPDF& q, int number);

}  // namespace pdf
}  // namespace host
