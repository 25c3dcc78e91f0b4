// Annotations of a page: the /Annots array read with care (non-dictionaries are skipped when counting),
// an annotation's subtype, rectangle and flags, adding and removing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageGeometry.h"

namespace host {
namespace pdf {

// The page's annotation dictionaries in order.
std::vector<QPDFObjectHandle> PageAnnots(QPDFObjectHandle page);
// Visits the page's annotation dictionaries in order with their index among them until `visit` answers
// false; nothing is gathered, so that callers that ask for one annotation of a page with thousands do
// not copy them all.
void ForEachPageAnnot(QPDFObjectHandle page, const std::function<bool(int, QPDFObjectHandle)>& visit);
// An annotation is valid when it is a dictionary with a /Subtype name.
bool AnnotValid(QPDFObjectHandle annot);
std::string AnnotSubtype(QPDFObjectHandle annot);  // without the slash; empty when invalid
bool AnnotRect(QPDFObjectHandle annot, Box& rect);
ASUns32 AnnotFlags(QPDFObjectHandle annot);
void SetAnnotFlags(Document& doc, QPDFObjectHandle annot, ASUns32 flags);
// Adds an annotation (made indirect) after `addAfter` (-2 or past the end: at the end; -1: first);
// answers where in /Annots it went.
int AddAnnot(Document& doc, QPDFObjectHandle page, int addAfter, QPDFObjectHandle annot);
// Removes every entry of /Annots that is the annotation.
void RemoveAnnot(Document& doc, QPDFObjectHandle page, QPDFObjectHandle annot);
// The entries of an /Annots listing that are not the annotation, in order.
std::vector<QPDFObjectHandle> AnnotEntriesWithout(const std::vector<QPDFObjectHandle>& entries, QPDFObjectHandle annot);
// Sets the entries of the page's /Annots array, for a caller that keeps its own listing of them.
void SetAnnotEntries(Document& doc, QPDFObjectHandle page, const std::vector<QPDFObjectHandle>& entries);
// A new annotation dictionary of the subtype with the rectangle, made indirect; not yet on a page.
QPDFObjectHandle NewAnnot(Document& doc, const std::string& subtype, const Box& rect);

}  // namespace pdf
}  // namespace host
