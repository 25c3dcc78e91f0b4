/*
 * Reads an XML workflow into a tree of groups, commands and typed items, and turns that tree into
 * nested host cabinets. LoadFromFile takes the file through line-end conversion and parsing, then
 * hands its elements to the ReadSequ functions, which fill the sequence. BuildSequenceCab writes
 * the whole sequence as one cabinet and CreateSequCommand makes a single live command; both
 * convert parameters through ItemsToCab, so a value comes out the same either way. The model owns
 * its children by raw pointer and frees them in the destructors. A load starts by dropping what
 * the sequence held, so pointers into the old groups must not outlive it.
 */
#include "plugin/WorkflowSequence.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "foundation/Base64.h"
#include "foundation/CabinetAccess.h"
#include "foundation/TextEncoding.h"
#include "foundation/XmlParsing.h"
#include "platform/mfc/CFile.h"
#include "plugin/CommandExecution.h"
#include "plugin/ProcessingLog.h"
#include "plugin/SequenceCommands.h"

namespace {

const int kMaxValueBytes = 1000000;
const ASInt32 kWorkflowUIPolicy = kAVCommandUISilent;

struct TypeWord {
  const char* word;
  SequItemType type;
};
const TypeWord kTypeWords[] = {
    {"boolean", kSequItemBoolean}, {"text", kSequItemText}, {"integer", kSequItemInteger},
    {"double", kSequItemDouble},   {"string", kSequItemString}, {"atom", kSequItemAtom},
    {"null", kSequItemNull},       {"binary", kSequItemBinary},
};

// The match is exact, letter case included. A missing or unknown word gives kSequItemNone, for
// which PutValue writes nothing, so the item stays in the model but gets no key in the cabinet.
SequItemType TypeOf(const char* word) {
  if (!word) return kSequItemNone;
  for (const TypeWord& entry : kTypeWords)
    if (std::strcmp(entry.word, word) == 0) return entry.type;
  return kSequItemNone;
}

// A missing attribute and an empty one both come back as an empty string.
CString AttributeOf(const TiXmlElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return CString(value ? value : "");
}

bool Named(const TiXmlElement& element, const char* name) { return std::strcmp(element.Value(), name) == 0; }

// The value attribute as wide text: UTF-8, at most the first million bytes, cut before a character that would
// not fit.
CStringW ValueOf(const TiXmlElement& element) {
  const char* value = element.Attribute("value");
  if (!value) return CStringW();
  // Looking one byte past the limit tells a value of exactly 1000000 bytes, kept whole, from a
  // longer one without scanning all of the longer one.
  int length = static_cast<int>(strnlen(value, kMaxValueBytes + 1));
  if (length > kMaxValueBytes) {
    // value[length] is the first byte left out. While it is a UTF-8 continuation byte, the cut
    // lies inside a character, so it moves back to that character's lead byte, which is left out
    // too. With a three-byte character starting at offset 999999, the length goes from 1000000 to
    // 999999.
    length = kMaxValueBytes;
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) --length;
  }
  CStringW wide;
  Utf8ToWide(value, length, wide);
  return wide;
}

// The C library's decimal reading: blanks, a sign, digits up to another character; 0 without digits. A
// number beyond 32 bits stops at the nearest limit.
ASInt32 IntegerOf(const CString& text) {
  errno = 0;
  // The wider type leaves room to see the overflow: "3000000000" is read whole and then cut to
  // 2147483647, while "12abc" gives 12.
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<ASInt32>(value);
}

// A copy in host memory, which a cabinet takes over.
char* HostCopy(const void* bytes, size_t size, size_t extra) {
  // The extra bytes are zeroed after the data: strings get their terminator this way, and an empty
  // value still gets a real allocation.
  char* copy = static_cast<char*>(ASmalloc(static_cast<ASSize_t>(size + extra)));
  if (!copy) return nullptr;
  if (size) std::memcpy(copy, bytes, size);
  if (extra) std::memset(copy + size, 0, extra);
  return copy;
}

// Text that is not valid Base64 leaves the key out altogether. The blob has one zero byte more
// than the size told to the cabinet.
void PutBinary(ASCab cab, const char* key, const CString& text) {
  CByteArray bytes;
  if (!Base64ToByteArray(text, bytes)) return;
  const int size = static_cast<int>(bytes.GetSize());
  if (char* blob = HostCopy(bytes.GetData(), static_cast<size_t>(size), 1))
    ASCabPutBinary(cab, key, blob, static_cast<ASTArraySize>(size));
}

// The two overloads let PutValue serve both item classes: wide values are narrowed, 8-bit values
// pass through.
CString Narrow(const CStringW& value) { return CString(value); }
const CString& Narrow(const CString& value) { return value; }

// Writes one leaf value under the item's name. An empty integer or double leaves the key out
// instead of storing 0, whereas an empty string or text is still stored. For a boolean, "true" in
// any letter case is true and all other text, such as "1" or "yes", is false.
template <class Item>
void PutValue(const Item& child, ASCab cab) {
  const char* key = child.m_strName;
  const CString narrow = Narrow(child.m_strValue);
  switch (child.m_nType) {
    case kSequItemBoolean:
      ASCabPutBool(cab, key, narrow.CompareNoCase("true") == 0);
      break;
    case kSequItemText:
      // Built from the original value and not from the narrowed copy, so wide characters do not
      // pass through the 8-bit form.
      ASCabPutText(cab, key, StringToASTextW(CStringW(child.m_strValue)));
      break;
    case kSequItemInteger:
      if (!narrow.IsEmpty()) ASCabPutInt(cab, key, IntegerOf(narrow));
      break;
    case kSequItemDouble:
      if (!narrow.IsEmpty()) ASCabPutDouble(cab, key, std::strtod(narrow, nullptr));
      break;
    case kSequItemString:
      if (char* copy = HostCopy(narrow.GetString(), static_cast<size_t>(narrow.GetLength()), 1))
        ASCabPutString(cab, key, copy);
      break;
    case kSequItemAtom:
      ASCabPutAtom(cab, key, ASAtomFromString(narrow));
      break;
    case kSequItemNull:
      ASCabPutNull(cab, key);
      break;
    case kSequItemBinary:
      PutBinary(cab, key, narrow);
      break;
    default:
      break;
  }
}

// Calls `visit` with every child of a map (in the map's order).
template <class Key, class ArgKey, class Item, class Visit>
void ForEachChild(const CMap<Key, ArgKey, Item*, Item*>& children, Visit visit) {
  POSITION position = children.GetStartPosition();
  while (position) {
    Key key;
    Item* child = nullptr;
    // This moves the position on before the visit, so a visitor may delete the child it is given;
    // it must not change the map itself.
    children.GetNextAssoc(position, key, child);
    visit(child);
  }
}

template <class Key, class ArgKey, class Item>
void StoreChild(CMap<Key, ArgKey, Item*, Item*>& children, ArgKey key, Item* child) {
  Item* previous = nullptr;
  // Of two children with the same name the later one wins. The earlier one is deleted here because
  // its map slot, the only owning pointer to it, is about to be overwritten.
  if (children.Lookup(key, previous)) delete previous;
  children.SetAt(key, child);
}

template <class Item>
void DeleteChildren(Item& item) {
  // Each child's destructor comes back here for its own children, so the whole subtree goes. The
  // map holds dead pointers until RemoveAll.
  ForEachChild(item.m_mapChildren, [](Item* child) { delete child; });
  item.m_mapChildren.RemoveAll();
}

template <class Item>
bool ChildrenToCab(const Item& item, ASCab cab) {
  ForEachChild(item.m_mapChildren, [cab](const Item* child) {
    // The type is tested as well as the children so that an empty nested "Items" still becomes an
    // empty sub-cabinet. An item with children becomes a sub-cabinet whatever its type, and its
    // own value is not written.
    if (child->HasChildren() || child->m_nType == kSequItemCab) {
      ASCab sub = ASCabNew();
      ChildrenToCab(*child, sub);
      ASCabPutCab(cab, child->m_strName, sub);
    } else {
      PutValue(*child, cab);
    }
  });
  return true;
}

bool ReadFileBytes(const CString& path, std::string& bytes) {
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) return false;
  try {
    bytes.resize(static_cast<size_t>(file.GetLength()));
    // Read may return fewer bytes than asked for; the outer resize cuts the buffer to what really
    // arrived.
    if (!bytes.empty()) bytes.resize(file.Read(&bytes[0], static_cast<UINT>(bytes.size())));
  } catch (CException* e) {
    // MFC throws exceptions by pointer, and the catcher has to release them with Delete.
    e->Delete();
    return false;
  }
  return true;
}

// Line ends as the XML reader's own file loading leaves them: CR LF and a lone CR become LF.
std::string WithUnixLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      // The LF of a CR LF pair is skipped because the CR already wrote one: "a\r\nb\rc" becomes
      // "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

}  // namespace

// The 10 is the map's allocation block size, not a limit on the number of children.
CSEQUItemW::CSEQUItemW() : m_nType(kSequItemNone), m_mapChildren(10) {}
CSEQUItemW::~CSEQUItemW() { DeleteChildren(*this); }
void CSEQUItemW::AddChild(CSEQUItemW* child) {
  // The wide name lives only for this call. That is enough, as the map's key type is CStringW and
  // keeps its own text.
  const CStringW key(child->m_strName);
  StoreChild(m_mapChildren, key.GetString(), child);
}

CSEQUItem::CSEQUItem() : m_nType(kSequItemNone), m_mapChildren(10) {}
CSEQUItem::~CSEQUItem() { DeleteChildren(*this); }
void CSEQUItem::AddChild(CSEQUItem* child) { StoreChild(m_mapChildren, child->m_strName.GetString(), child); }

CSEQUGroup::CSEQUGroup() : m_strLabel("Untitled") {}
CSEQUGroup::~CSEQUGroup() {
  for (INT_PTR i = 0; i < m_arrCommands.GetSize(); ++i) delete m_arrCommands[i];
}

CSEQUSequence::CSEQUSequence() = default;
CSEQUSequence::~CSEQUSequence() { Reset(); }

void CSEQUSequence::Reset() {
  for (INT_PTR i = 0; i < m_arrGroups.GetSize(); ++i) delete m_arrGroups[i];
  m_arrGroups.RemoveAll();
  m_arrSources.RemoveAll();
}

// A false result with an empty m_strParseError means the file was parsed but held no usable group,
// for example because its root is not "Workflow".
bool CSEQUSequence::LoadFromFile(const CString& path) {
  Reset();
  m_strParseError.Empty();
  std::string text;
  if (!ReadFileBytes(path, text)) {
    m_strParseError = "Failed to open file";
    return false;
  }
  TiXmlDocument document;
  if (!ParseXmlText(WithUnixLineEnds(text).c_str(), document, m_strParseError)) return false;
  const TiXmlElement* workflow = document.FirstChildElement();
  if (workflow && Named(*workflow, "Workflow")) {
    m_strTitle = AttributeOf(*workflow, "title");
    m_strDescription = AttributeOf(*workflow, "description");
    for (const TiXmlElement* child = workflow->FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (Named(*child, "Sources")) {
        ReadSequSources(*this, *child);
      } else if (Named(*child, "Group")) {
        ReadSequGroup(*this, *child);
      }
    }
  }
  // ReadSequGroup drops groups without commands, so one group here guarantees at least one command
  // to run.
  return m_arrGroups.GetSize() > 0;
}

// Sources without a path are skipped. The order of the rest matters, since BuildSequenceCab takes
// the kind of input from the first one.
void ReadSequSources(CSEQUSequence& sequence, const TiXmlElement& sources) {
  for (const TiXmlElement* source = sources.FirstChildElement(); source; source = source->NextSiblingElement()) {
    CSEQUInput input;
    input.m_strPath = AttributeOf(*source, "path");
    input.m_bIsFolder = Named(*source, "Folder");
    if (!input.m_strPath.IsEmpty()) sequence.m_arrSources.Add(input);
  }
}

void ReadSequGroup(CSEQUSequence& sequence, const TiXmlElement& element) {
  CSEQUGroup* group = new CSEQUGroup;
  // Set before the commands are read, because ReadSequCommand copies the label into each of them.
  group->m_strLabel = AttributeOf(element, "label");
  for (const TiXmlElement* command = element.FirstChildElement("Command"); command;
       command = command->NextSiblingElement("Command"))
    ReadSequCommand(*group, *command);
  if (group->m_arrCommands.GetSize() == 0) {
    delete group;
    return;
  }
  sequence.m_arrGroups.Add(group);
}

void ReadSequCommand(CSEQUGroup& group, const TiXmlElement& element) {
  CSEQUCommand* command = new CSEQUCommand;
  command->m_strGroupLabel = group.m_strLabel;
  command->m_strHandlerName = AttributeOf(element, "name");
  command->m_strHandlerName.Trim();
  // Several "Items" elements of one command are merged into the same parameters; where names
  // repeat, the last one stands.
  for (const TiXmlElement* items = element.FirstChildElement("Items"); items; items = items->NextSiblingElement("Items"))
    ReadSequItems(command->m_params, *items);
  group.m_arrCommands.Add(command);
}

void ReadSequItems(CSEQUItemW& item, const TiXmlElement& items) {
  item.m_strName = AttributeOf(items, "name");
  item.m_nType = kSequItemCab;
  for (const TiXmlElement* child = items.FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (Named(*child, "Items")) {
      CSEQUItemW* nested = new CSEQUItemW;
      // The nested item must be filled before it is added, since AddChild files it under the name
      // that this call sets.
      ReadSequItems(*nested, *child);
      item.AddChild(nested);
    } else if (Named(*child, "Item")) {
      ReadSequItem(item, *child);
    }
  }
}

void ReadSequItem(CSEQUItemW& parent, const TiXmlElement& element) {
  CSEQUItemW* item = new CSEQUItemW;
  item->m_strName = AttributeOf(element, "name");
  item->m_strValue = ValueOf(element);
  item->m_nType = TypeOf(element.Attribute("type"));
  parent.AddChild(item);
}

bool ItemsToCab(const CSEQUItemW& item, ASCab cab) { return ChildrenToCab(item, cab); }
bool ItemsToCab(const CSEQUItem& item, ASCab cab) { return ChildrenToCab(item, cab); }

// Cabinets are built from the inside out: each is filled, then handed to its parent by
// ASCabPutCab. Only the outermost is attached to the owner, which thereby holds the whole tree.
bool CSEQUSequence::BuildSequenceCab(CCabFile& owner) {
  ASCab sequence = ASCabNew();
  owner.Attach(sequence);
  ASCab commands = ASCabNew();
  // Runs on across groups, so groups of two and one commands give the keys "0", "1" and "2". The
  // group labels do not reach the cabinet.
  int index = 0;
  for (INT_PTR g = 0; g < m_arrGroups.GetSize(); ++g) {
    const CSEQUGroup& group = *m_arrGroups[g];
    for (INT_PTR c = 0; c < group.m_arrCommands.GetSize(); ++c) {
      const CSEQUCommand& command = *group.m_arrCommands[c];
      ASCab step = ASCabNew();
      ASCab params = ASCabNew();
      ItemsToCab(command.m_params, params);
      ASCabPutCab(step, "Params", params);
      ASCabPutAtom(step, "HandlerName", ASAtomFromString(command.m_strHandlerName));
      PutCabString("Title", step, command.m_strHandlerName);
      ASCab config = ASCabNew();
      ASCabPutInt(config, "UIPolicy", kWorkflowUIPolicy);
      ASCabPutCab(step, "Config", config);
      ASCabPutCab(commands, CabItemKey(index++), step);
    }
  }
  ASCabPutCab(sequence, "Commands", commands);

  ASCab input = ASCabNew();
  const int variation = m_arrSources.GetSize() == 0 ? 2 : m_arrSources[0].m_bIsFolder ? 1 : 0;
  ASCabPutInt(input, "FileVariation", variation);
  ASCab paths = ASCabNew();
  for (INT_PTR i = 0; i < m_arrSources.GetSize(); ++i) {
    const CString& path = m_arrSources[i].m_strPath;
    ASCab entry = ASCabNew();
    ASCabPutAtom(entry, "FS", ASAtomFromString("DOS"));
    PutCabString("DIText", entry, path);
    PutCabPlainString(entry, "DI", path);
    ASCabPutCab(paths, CabItemKey(i), entry);
  }
  ASCabPutCab(input, "PreselectedFilesPaths", paths);
  ASCabPutCab(sequence, "Input", input);

  ASCab output = ASCabNew();
  ASCabPutInt(output, "FileVariation", 3);
  ASCabPutCab(sequence, "Output", output);
  return true;
}

// Parameters or a configuration the host does not accept are only logged, and the command is still
// returned; null means just that the host could not create it. The returned command is the
// caller's to dispose of.
AVCommand CreateSequCommand(const CSEQUCommand& command, bool preflight) {
  const ASAtom name = ASAtomFromString(command.m_strHandlerName);
  AVCommand cmd = AVCommandNew(name);
  if (!cmd) {
    LogWriteNameValue("\tError creating a batch command", command.m_strHandlerName, 0);
    return nullptr;
  }
  ASCab params = ASCabNew();
  ItemsToCab(command.m_params, params);
  if (AVCommandSetParams(cmd, params) != kAVCommandReady) LogWriteNameNumber("ERROR: Setting parameters failed", 652, 1);
  // A cabinet given to AVCommandSetParams remains this function's to destroy, unlike one given to
  // ASCabPutCab.
  ASCabDestroy(params);
  ASCab config = ASCabNew();
  if (AVCommandSetConfig(cmd, config) != kAVCommandReady)
    LogWriteNameNumber("ERROR: Setting command configuration failed", 659, 1);
  ASCabDestroy(config);
  // Preflight comes last so that it sees the command with its parameters and configuration set.
  if (preflight) PreflightSequenceCommand(cmd, name);
  return cmd;
}

bool CanExecuteSequCommand(AVCommand cmd, ASAtom handlerName) { return CanExecuteCommand(cmd, handlerName); }
