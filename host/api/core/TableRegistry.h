// The host's named function tables and the versions it offers them at. Which tables exist and at which
// versions is configurable, so that a plug-in's handshake can meet missing tables and older hosts.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/hostapi/ASTypes.h"

namespace host {

// One table as built from its declaration lists (host/api/HostTables.cpp).
struct BuiltInTable {
  std::string name;
  std::vector<void*> slots;
};
std::vector<BuiltInTable> BuiltInTables();

constexpr ASUns32 kDefaultTableVersion = 0x000B0000;  // every table of an 11.0 host
constexpr ASUns32 kUnknownTableVersion = 0xFFFFFFFF;

// How the host offers one table.
struct TableOffer {
  bool present = true;
  // The table's own version: a request at this version or below is answered.
  ASUns32 version = kDefaultTableVersion;
  // When not empty: only requests at exactly these versions are answered.
  std::vector<ASUns32> onlyAtVersions;
  // What HFTGetVersion answers for the table; `version` unless set.
  bool reportsOtherVersion = false;
  ASUns32 reportedVersion = 0;
};

class TableRegistry {
 public:
  static TableRegistry& Instance();

  // Every table present at the default version (but "Catalog", which is absent), and the request log
  // cleared.
  void ResetConfiguration();
  void Configure(const std::string& name, const TableOffer& offer);
  void SetMissing(const std::string& name);
  bool IsKnownTable(const std::string& name) const;
  std::vector<std::string> TableNames() const;

  // The table itself, whatever the offer (the host hands Core over at setup); null for no such table.
  HFT Table(const std::string& name);
  // The table when it is offered at `version`, else null. Every request is logged.
  HFT Request(const std::string& name, ASUns32 version);
  // The version a handed-out table reports; 0 for a pointer that is no table of this host.
  ASUns32 VersionOf(HFT table) const;

  struct RequestRecord {
    std::string name;
    ASUns32 version;
    bool answered;
  };
  const std::vector<RequestRecord>& Requests() const { return m_requests; }

 private:
  TableRegistry();
  struct Entry {
    std::vector<void*> slots;
    TableOffer offer;
  };
  std::deque<Entry> m_tables;  // stable addresses: the slot arrays are handed out
  std::map<std::string, size_t> m_byName;
  std::vector<RequestRecord> m_requests;
};

}  // namespace host
