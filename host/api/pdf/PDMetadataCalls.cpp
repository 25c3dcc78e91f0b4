// The PDMetadata table: the XMP packet and single properties, as host texts.
#include "host/api/HostImpl.h"

#include "host/api/core/HostText.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/pdf/DocInfo.h"
#include "platform/win/Utf.h"

namespace {

std::string Narrow(ASText text) { return text ? QvUtf16ToUtf8(host::TextValue(text)) : std::string(); }

}  // namespace

namespace host {
namespace api {

ASText PDDocGetXAPMetadata(PDDoc doc) {
  std::string packet;
  if (!pdf::GetXmpPacket(doc->document, packet)) return nullptr;
  return host::NewText(QvUtf8ToUtf16(packet));
}

void PDDocSetXAPMetadata(PDDoc doc, ASText metadata) { pdf::SetXmpPacket(doc->document, Narrow(metadata)); }

ASText PDDocGetXAPMetadataProperty(PDDoc doc, ASText namespaceName, ASText path) {
  // Always a text (empty when the property is absent); the caller destroys it.
  std::string value = pdf::GetXmpProperty(doc->document, Narrow(namespaceName), Narrow(path));
  return host::NewText(QvUtf8ToUtf16(value));
}

void PDDocSetXAPMetadataProperty(PDDoc doc, ASText namespaceName, ASText namespacePrefix, ASText path,
                                 ASText newValue) {
  pdf::SetXmpProperty(doc->document, Narrow(namespaceName), Narrow(namespacePrefix), Narrow(path),
                       Narrow(newValue));
}

}  // namespace api
}  // namespace host
