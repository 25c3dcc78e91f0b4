// XML workflow files: the portable form of a batch sequence, read into a model and turned into the host's
// sequence cabinet, which the sequence runner reads as it reads a sequence the host saved.
//
//   <Workflow title="..." description="...">
//     <Sources><Folder path="/Z/data/in"/><File path="/Z/data/a.pdf"/></Sources>
//     <Group label="...">
//       <Command name="HandlerName">
//         <Items>
//           <Item name="Key" type="boolean|text|integer|double|string|atom|null|binary" value="..."/>
//           <Items name="SubCabinet"> ...items... </Items>
//         </Items>
//       </Command>
//     </Group>
//   </Workflow>
//
// Element and attribute names are compared with their letter case; other elements are skipped; a source
// of any element name but "Folder" is a file. Paths are device-independent ("/Z/home/ann/in" for the
// Linux folder /home/ann/in) and kept as they stand. Values are UTF-8. There is no writer of this form.
//
// The sequence cabinet: "Commands" with "0", "1", ... over all groups in order, each with "Params" (the
// items), "HandlerName" (atom), "Title" (the handler name) and "Config" ("UIPolicy" 3); "Input" with
// "FileVariation" (2 without sources, else 1 when the first source is a folder, 0 when a file) and
// "PreselectedFilesPaths" ("0", "1", ... each with "FS" atom "DOS", "DIText" text and "DI" string: the path);
// "Output" with "FileVariation" 3.
#pragma once

#include "foundation/CabFile.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class TiXmlElement;

// Item types: the "type" attribute's words, and 5 for a nested "Items".
enum SequItemType {
  kSequItemNone = 0,
  kSequItemBoolean = 1,
  kSequItemText = 2,
  kSequItemInteger = 3,
  kSequItemDouble = 4,
  kSequItemCab = 5,
  kSequItemString = 6,
  kSequItemAtom = 7,
  kSequItemNull = 8,
  kSequItemBinary = 9,
};

struct CSEQUInput {
  CString m_strPath;
  bool m_bIsFolder = false;
};

// One parameter: its name (bytes), value and type, and the items nested under it (owned), keyed by name.
class CSEQUItemW {
 public:
  CSEQUItemW();
  ~CSEQUItemW();
  CSEQUItemW(const CSEQUItemW&) = delete;
  CSEQUItemW& operator=(const CSEQUItemW&) = delete;

  // Takes the child over; one already stored under its name is deleted.
  void AddChild(CSEQUItemW* child);
  bool HasChildren() const { return !m_mapChildren.IsEmpty(); }

  CString m_strName;
  CStringW m_strValue;
  ASInt32 m_nType;
  CMap<CStringW, LPCWSTR, CSEQUItemW*, CSEQUItemW*> m_mapChildren;
};

// The same with an 8-bit value and names.
class CSEQUItem {
 public:
  CSEQUItem();
  ~CSEQUItem();
  CSEQUItem(const CSEQUItem&) = delete;
  CSEQUItem& operator=(const CSEQUItem&) = delete;

  void AddChild(CSEQUItem* child);
  bool HasChildren() const { return !m_mapChildren.IsEmpty(); }

  CString m_strName;
  CString m_strValue;
  ASInt32 m_nType;
  CMap<CString, LPCSTR, CSEQUItem*, CSEQUItem*> m_mapChildren;
};

class CSEQUCommand {
 public:
  CString m_strHandlerName;
  CString m_strGroupLabel;
  CSEQUItemW m_params;
};

class CSEQUGroup {
 public:
  CSEQUGroup();
  ~CSEQUGroup();
  CSEQUGroup(const CSEQUGroup&) = delete;
  CSEQUGroup& operator=(const CSEQUGroup&) = delete;

  CString m_strLabel;
  CArray<CSEQUCommand*, CSEQUCommand*> m_arrCommands;
};

class CSEQUSequence {
 public:
  CSEQUSequence();
  ~CSEQUSequence();
  CSEQUSequence(const CSEQUSequence&) = delete;
  CSEQUSequence& operator=(const CSEQUSequence&) = delete;

  void Reset();
  // True when the file is a workflow with at least one group of commands. A file that cannot be read or
  // parsed, or is refused before parsing (not UTF-8, nested too deep), leaves the reason in m_strParseError.
  bool LoadFromFile(const CString& path);
  // A new sequence cabinet in the owner (what it held before goes); always true.
  bool BuildSequenceCab(CCabFile& owner);

  CString m_strTitle;
  CString m_strDescription;
  CArray<CSEQUInput, const CSEQUInput&> m_arrSources;
  CArray<CSEQUGroup*, CSEQUGroup*> m_arrGroups;
  CString m_strParseError;
};

// The children of the item into the cabinet, sub-cabinets for nested items; always true.
bool ItemsToCab(const CSEQUItemW& item, ASCab cab);
bool ItemsToCab(const CSEQUItem& item, ASCab cab);

// The element readers.
void ReadSequSources(CSEQUSequence& sequence, const TiXmlElement& sources);
void ReadSequGroup(CSEQUSequence& sequence, const TiXmlElement& group);
void ReadSequCommand(CSEQUGroup& group, const TiXmlElement& command);
void ReadSequItems(CSEQUItemW& item, const TiXmlElement& items);
void ReadSequItem(CSEQUItemW& parent, const TiXmlElement& item);

// A host command of the model's handler with its parameters and an empty configuration, preflighted on
// request; null when the host has no such command.
AVCommand CreateSequCommand(const CSEQUCommand& command, bool preflight);
// The runner's rule for which commands get their sequence preflight (see CanExecuteCommand).
bool CanExecuteSequCommand(AVCommand cmd, ASAtom handlerName);
