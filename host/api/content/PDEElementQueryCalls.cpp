// The content reading table's element queries: an image's sample data length and the elements of a
// clip.
#include "host/api/HostImpl.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/api/content/PDEHandles.h"
#include "host/engine/core/Error.h"

using namespace host::content;

namespace {

// A number of an image dictionary under its full or its inline name.
long long ImageNumber(QPDFObjectHandle dict, const char* key, const char* inlineKey) {
  QPDFObjectHandle v = dict.getKey(key);
  if (!v.isNumber() && inlineKey) v = dict.getKey(inlineKey);
  return v.isNumber() ? static_cast<long long>(v.getNumericValue()) : 0;
}

// Rows times bytes per row of the decoded samples.
long long SampleBytes(QPDFObjectHandle dict) {
  const long long width = ImageNumber(dict, "/Width", "/W");
  const long long height = ImageNumber(dict, "/Height", "/H");
  QPDFObjectHandle mask = dict.getKey("/ImageMask");
  if (!mask.isBool()) mask = dict.getKey("/IM");
  const bool imageMask = mask.isBool() && mask.getBoolValue();
  long long bits = imageMask ? 1 : ImageNumber(dict, "/BitsPerComponent", "/BPC");
  QPDFObjectHandle space = dict.getKey("/ColorSpace");
  if (space.isNull()) space = dict.getKey("/CS");
  // JPEG 2000 images may leave both out: eight bits of the space their data names, taken as RGB.
  const long long comps = imageMask ? 1 : space.isNull() ? 3 : ColorSpec::NumCompsOf(space);
  if (bits <= 0) bits = 8;
  if (width <= 0 || height <= 0 || comps <= 0) return 0;
  return height * ((width * comps * bits + 7) / 8);
}

// Visits the clip's items, containers and groups opened; false when the callback stopped.
bool EnumItems(PDEObject owner, const std::vector<std::shared_ptr<Element>>& items, PDEClipEnumProc proc,
               void* clientData) {
  for (const auto& item : items) {
    if (item->Kind() == kKindContainer || item->Kind() == kKindGroup) {
      std::shared_ptr<Content> inner = item->Kind() == kKindContainer
                                           ? static_cast<ContainerElement&>(*item).content
                                           : static_cast<GroupElement&>(*item).content;
      if (inner && !EnumItems(owner, inner->elements, proc, clientData)) return false;
      continue;
    }
    if (!proc(LendElement(owner, item), clientData)) return false;
  }
  return true;
}

}  // namespace

namespace host {
namespace api {

ASInt32 PDEImageGetDataLen(PDEImage image) {
  auto& img = ElementOf<ImageElement>(image, kPDEImage);
  long long bytes = 0;
  if (img.IsInline()) {
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    for (const auto& entry : img.inlineDict) {
      try {
        dict.replaceKey("/" + entry.first, QPDFObjectHandle::parse(entry.second));
      } catch (const std::exception&) {
        // an entry that does not read as PDF is not needed to count samples
      }
    }
    bytes = SampleBytes(dict);
    if (bytes == 0) bytes = static_cast<long long>(img.inlineData.size());
  } else {
    bytes = host::FailAs(peErrBadContent, [&] { return SampleBytes(img.xobject.object.getDict()); });
  }
  return static_cast<ASInt32>(std::min<long long>(bytes, 0x7FFFFFFF));
}

ASBool PDEClipFlattenedEnumElems(PDEClip clip, PDEClipEnumProc proc, void* clientData) {
  if (!proc) throw host::Error(genErrBadParm);
  return EnumItems(clip, CheckKind(clip, kPDEClip)->clip->items, proc, clientData) ? 1 : 0;
}

}  // namespace api
}  // namespace host
