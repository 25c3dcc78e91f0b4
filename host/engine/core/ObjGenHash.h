// A hash of object numbers, for lookups by object that a sorted map makes a chain of compares.
#pragma once

#include <cstddef>
#include <functional>

#include <qpdf/QPDFObjGen.hh>

namespace host {

struct ObjGenHash {
  size_t operator()(const QPDFObjGen& og) const {
    return std::hash<unsigned long long>()((static_cast<unsigned long long>(static_cast<unsigned>(og.getObj())) << 32) |
                                           static_cast<unsigned>(og.getGen()));
  }
};

}  // namespace host
