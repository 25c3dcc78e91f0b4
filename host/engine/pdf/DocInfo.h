// Document-level values: the Info dictionary on raw bytes, the XMP packet and single XMP properties,
// the file identifier, the PDF version and the page mode.
#pragma once

#include <string>

#include "host/engine/pdf/Document.h"
#include "platform/hostapi/PDTypes.h"

namespace host {
namespace pdf {

// The Info value's bytes as stored (strings only); false when the key is absent or not a string.
bool GetInfo(Document& doc, const std::string& key, std::string& bytes);
// Stores the bytes as a string under the key, creating the Info dictionary when needed.
void SetInfo(Document& doc, const std::string& key, const std::string& bytes);

// The packet of the catalog's /Metadata stream as UTF-8; false when there is none.
bool GetXmpPacket(Document& doc, std::string& packet);
// Replaces (or creates) the catalog's /Metadata stream, unencoded.
void SetXmpPacket(Document& doc, const std::string& packet);
// The value of a property: `ns` is a prefix ("dc") or a namespace URI; `path` the local name, or
// "prefix:name". Array values (rdf:Alt, Seq, Bag) give their first item. Empty when absent.
std::string GetXmpProperty(Document& doc, const std::string& ns, const std::string& path);
// Sets a simple property in the namespace (URI, prefix), adding namespace and packet as needed.
void SetXmpProperty(Document& doc, const std::string& nsUri, const std::string& prefix, const std::string& path,
                    const std::string& value);

// Element 0 or 1 of the trailer's /ID; false when there is none.
bool GetFileID(Document& doc, int element, std::string& bytes);

void GetVersion(Document& doc, ASInt16& major, ASInt16& minor);
PDPageMode GetPageMode(Document& doc);
void SetPageMode(Document& doc, PDPageMode mode);

}  // namespace pdf
}  // namespace host
