// The host's "BatesCmd": prefix, zero-padded number and suffix on each page of a range, in the corner its
// Bates field cabinet is filed under.
#include <string>

#include "host/api/HostImpl.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/api/commands/CommandHandles.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/HostErrors.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/content/NamedEncoding.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/PageStamps.h"

namespace host {
namespace api {
namespace {

std::u16string Text(ASCab cab, const char* key) {
  ASText text = hostimpl::ASCabGetText(cab, key);
  return text ? host::TextValue(text) : std::u16string();
}

// The cabinet at a "/"-separated path below the root; null when a level is missing.
ASCab CabAt(ASCab root, const std::string& path) {
  ASCab cab = root;
  for (size_t start = 0; cab && start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    cab = hostimpl::ASCabGetCab(cab, path.substr(start, end - start).c_str());
    start = end + 1;
  }
  return cab;
}

AVCommandStatus BatesWork(AVCommand cmd) {
  PDDoc doc = cmd->Document();
  ASCab params = cmd->Cab("Params");
  ASCab headFoot = params ? hostimpl::ASCabGetCab(params, "HeadFoot") : nullptr;
  if (!doc || !headFoot) return FailCommand(cmd, 0, "The Bates command has no document or no parameters.");
  static const char* const kCorners[] = {"LEFT", "CENTER", "RIGHT"};
  ASCab field = nullptr;
  pdf::BatesStamp stamp;
  for (int footer = 0; footer < 2 && !field; ++footer) {
    for (int corner = 0; corner < 3 && !field; ++corner) {
      field = CabAt(headFoot, std::string(footer ? "FOOTER/Foot/" : "HEADER/Head/") + kCorners[corner]);
      stamp.alignment = corner;
      stamp.footer = footer != 0;
    }
  }
  if (!field) return FailCommand(cmd, 0, "The Bates command has no Bates field to draw.");
  const ASAtom font = hostimpl::ASCabGetAtom(field, "0FontName", ASAtomNull);
  stamp.fontName = font != ASAtomNull ? AtomText(font) : "Helvetica";
  stamp.size = hostimpl::ASCabGetDouble(field, "0FontSize", 10.0);
  if (!(stamp.size > 0)) stamp.size = 10;
  for (int i = 0; i < 3; ++i) stamp.rgb[i] = hostimpl::ASCabGetDouble(headFoot, ("Color" + std::to_string(i + 1)).c_str(), 0);
  ASCab range = hostimpl::ASCabGetCab(params, "HeadFootCmd");
  if (range) {
    stamp.top = hostimpl::ASCabGetDouble(range, "TopMargin", stamp.top);
    stamp.bottom = hostimpl::ASCabGetDouble(range, "BottomMargin", stamp.bottom);
    stamp.left = hostimpl::ASCabGetDouble(range, "LeftMargin", stamp.left);
    stamp.right = hostimpl::ASCabGetDouble(range, "RightMargin", stamp.right);
  }
  const ASInt32 count = hostimpl::PDDocGetNumPages(doc);
  const ASInt32 start = range ? hostimpl::ASCabGetInt(range, "START", 0) : 0;
  const ASInt32 end = range ? hostimpl::ASCabGetInt(range, "END", -1) : -1;
  const ASInt32 first = start < 0 ? 0 : start, last = end < 0 || end >= count ? count - 1 : end;
  const std::u16string prefix = Text(field, "0BatesPrefix"), suffix = Text(field, "0BatesSuffix");
  const ASInt32 digits = hostimpl::ASCabGetInt(field, "0BatesNumDigits", 6);
  ASInt32 number = hostimpl::ASCabGetInt(field, "0BatesStartNum", 1);
  ForgetParsedPageContents(doc);
  try {
    for (ASInt32 i = first; i <= last; ++i, ++number) {
      std::string n = std::to_string(number);
      if (static_cast<ASInt32>(n.size()) < digits && digits <= 32) n.insert(0, digits - n.size(), '0');
      stamp.text = content::ToWinAnsi(prefix + std::u16string(n.begin(), n.end()) + suffix);
      host::FailAs(pdErrBadFile, [&] { pdf::StampBates(host::CheckDoc(doc)->document, i, stamp); });
    }
  } catch (const host::Error& e) {
    return FailCommand(cmd, e.Code(), "Bates numbers: " + host::ErrorText(e.Code()));
  }
  return kAVCommandDone;
}

}  // namespace

void RegisterBatesCommand() {
  AVCommandHandlerRec record{};
  record.size = sizeof record;
  record.GetProps = [](AVCommand, ASCab props) { PutHostCommandProps(props, "Add Bates Numbering"); };
  record.ShowDialog = [](AVCommand) -> AVCommandStatus { return kAVCommandCancelled; };
  record.Work = &BatesWork;
  RegisterHandlerRecord("BatesCmd", record);
}

}  // namespace api
}  // namespace host
