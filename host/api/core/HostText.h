// The host's text objects: UTF-16 inside; narrow (script code 0) text is UTF-8.
#pragma once

#include <string>

#include "platform/hostapi/ASTypes.h"

struct _t_ASTextRec {
  std::u16string text;
  // Forms handed out by the getters; they stay valid until the text changes or goes.
  std::string narrow;
};

namespace host {

ASText NewText(const std::u16string& text = std::u16string());
// The text of a host text object; raises for a null one.
const std::u16string& TextValue(ASText text);
void SetTextValue(ASText text, std::u16string value);

}  // namespace host
