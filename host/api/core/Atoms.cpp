#include "host/api/core/Atoms.h"

#include <deque>
#include <unordered_map>

#include "host/api/HostImpl.h"
#include "host/engine/core/Error.h"

namespace host {
namespace {

struct AtomTable {
  std::deque<std::string> texts;  // stable addresses: ASAtomGetString hands out c_str()
  std::unordered_map<std::string, ASAtom> atoms;
};

AtomTable& Table() {
  static AtomTable table;
  return table;
}

}  // namespace

ASAtom Atom(const std::string& text) {
  AtomTable& table = Table();
  auto it = table.atoms.find(text);
  if (it != table.atoms.end()) return it->second;
  if (table.texts.size() >= ASAtomNull) throw host::Error(genErrNoMemory);  // 0xFFFF is the null atom
  ASAtom atom = static_cast<ASAtom>(table.texts.size());
  table.texts.push_back(text);
  table.atoms.emplace(text, atom);
  return atom;
}

const std::string& AtomText(ASAtom atom) {
  static const std::string empty;
  AtomTable& table = Table();
  return atom < table.texts.size() ? table.texts.at(atom) : empty;
}

}  // namespace host

namespace host {
namespace api {

ASAtom ASAtomFromString(const char* nameStr) {
  if (!nameStr) throw host::Error(genErrBadParm);
  return host::Atom(nameStr);
}

ASBool ASAtomExistsForString(const char* nameStr) { return nameStr && host::Table().atoms.count(nameStr) != 0; }

const char* ASAtomGetString(ASAtom atm) {
  if (atm == ASAtomNull || atm >= host::Table().texts.size()) return nullptr;
  return host::AtomText(atm).c_str();
}

}  // namespace api
}  // namespace host
