#include "host/api/core/TableRegistry.h"

#include <algorithm>

namespace host {

namespace {

// This host has no full-text index: its "Catalog" table is offered only when configured (by tests).
TableOffer DefaultOffer(const std::string& name) {
  TableOffer offer;
  offer.present = name != "Catalog";
  return offer;
}

}  // namespace

// Lives to the end of the process: plug-in objects destroyed at exit still call through the tables.
TableRegistry& TableRegistry::Instance() {
  static TableRegistry* registry = new TableRegistry;
  return *registry;
}

TableRegistry::TableRegistry() {
  for (BuiltInTable& table : BuiltInTables()) {
    if (table.slots.empty()) table.slots.push_back(nullptr);  // an empty table is still a table
    m_byName[table.name] = m_tables.size();
    m_tables.push_back(Entry{std::move(table.slots), DefaultOffer(table.name)});
  }
}

void TableRegistry::ResetConfiguration() {
  for (const auto& [name, index] : m_byName) m_tables.at(index).offer = DefaultOffer(name);
  m_requests.clear();
}

void TableRegistry::Configure(const std::string& name, const TableOffer& offer) {
  auto it = m_byName.find(name);
  if (it != m_byName.end()) m_tables.at(it->second).offer = offer;
}

void TableRegistry::SetMissing(const std::string& name) {
  auto it = m_byName.find(name);
  if (it != m_byName.end()) m_tables.at(it->second).offer.present = false;
}

bool TableRegistry::IsKnownTable(const std::string& name) const { return m_byName.count(name) != 0; }

std::vector<std::string> TableRegistry::TableNames() const {
  std::vector<std::string> names(m_tables.size());
  for (const auto& [name, index] : m_byName) names.at(index) = name;
  return names;
}

HFT TableRegistry::Table(const std::string& name) {
  auto it = m_byName.find(name);
  return it == m_byName.end() ? nullptr : m_tables.at(it->second).slots.data();
}

HFT TableRegistry::Request(const std::string& name, ASUns32 version) {
  HFT answer = nullptr;
  auto it = m_byName.find(name);
  if (it != m_byName.end()) {
    Entry& entry = m_tables.at(it->second);
    const TableOffer& offer = entry.offer;
    bool offered = offer.onlyAtVersions.empty() ? version <= offer.version
                                                : std::find(offer.onlyAtVersions.begin(), offer.onlyAtVersions.end(),
                                                            version) != offer.onlyAtVersions.end();
    if (offer.present && offered) answer = entry.slots.data();
  }
  m_requests.push_back(RequestRecord{name, version, answer != nullptr});
  return answer;
}

ASUns32 TableRegistry::VersionOf(HFT table) const {
  for (const Entry& entry : m_tables)
    if (table && entry.slots.data() == table)
      return entry.offer.reportsOtherVersion ? entry.offer.reportedVersion : entry.offer.version;
  return 0;
}

}  // namespace host
