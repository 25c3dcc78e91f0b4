// Objects read one at a time out of their object stream. QPDF reads every object of an object stream the
// first time one of them is asked for and keeps them all until the document closes, so a walk that touches
// one object in each of many streams (the fields of a large form, scattered through the file) parses and
// later frees nearly the whole file. A view is a direct copy of one such object, parsed from its stream
// alone, for reading only: it is what QPDF gives for the object as long as QPDF's objects are still those
// of the file. Views are given only while the document is as it was read: no change or edit of it, nothing
// QPDF does that changes objects of its own (its page list, its writer) and no warning since views were
// first given; after that, never again for the document. Anything odd about the object or its stream (a
// header that does not parse, an object QPDF would warn about or make null) gives the object itself, read
// the plain way.
#pragma once

#include <memory>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {

class ObjectViews;

// Views are given for the document from now on (a walk of scattered objects begins).
void UseObjectViews(Document& doc);
// Views are given no more for the document.
void EndObjectViews(const Document& doc);
// What to read `object` through: its view when views are in use and it is an indirect object still in an
// object stream of the file, else the object itself. A view's direct arrays and dictionaries are copies:
// hand out the object's own (read through the object) where a caller may change them.
QPDFObjectHandle ReadView(Document& doc, QPDFObjectHandle object);
// The same with no document (nothing is viewed).
inline QPDFObjectHandle ReadView(Document* doc, QPDFObjectHandle object) {
  return doc != nullptr ? ReadView(*doc, object) : object;
}
// Whether `value`, read through a view, is a copy that a caller could change: a direct array or dictionary.
bool IsViewCopy(QPDFObjectHandle value);

}  // namespace pdf
}  // namespace host
