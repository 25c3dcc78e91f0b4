// The XML form of PDF objects read into a new document (one id map per text), each object written back
// as XML, and that text read again: whatever the input, reading ends, and what the writer gives parses.
#include <tinyxml.h>

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/XmlParsing.h"
#include "page/CosObjectXml.h"
#include "page/CosObjectXmlReader.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateUserFolders();
  qvfuzz::ImportHostTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TiXmlDocument xml;
  CString refused;
  if (!ParseXmlText(("<root>" + qvfuzz::Text(data, size) + "</root>").c_str(), xml, refused) ||
      xml.RootElement() == nullptr)
    return 0;
  PDDoc doc = PDDocCreate();
  CosDoc cos = PDDocGetCosDoc(doc);
  DURING
    CCosXmlIdMap ids;
    CString written;
    for (const TiXmlElement* e = xml.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const CosObj obj = ReadCosObjectFromXml(cos, e, &ids);
      CString element;
      WriteCosObjectAsXml(&obj, element, true, nullptr);
      written += element;
    }
    TiXmlDocument again;
    again.Parse(("<root>" + std::string(written.GetString()) + "</root>").c_str());
    if (again.Error()) __builtin_trap();
    CCosXmlIdMap moreIds;
    for (const TiXmlElement* e = again.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
      ReadCosObjectFromXml(cos, e, &moreIds);
  HANDLER
  END_HANDLER
  PDDocClose(doc);
  return 0;
}
