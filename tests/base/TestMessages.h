// The message lists 128 to 132 at their delivered sizes, for tests. Message n reads "msg n" unless
// an override gives it another text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/base/ResourceForkBuilder.h"

constexpr int kDeliveredListSizes[5] = {181, 182, 183, 186, 369};

inline void AddMessageLists(ResourceForkBuilder& fork,
                            const std::map<int, std::string>& overrides = {}) {
  int number = 0;
  for (int list = 0; list < 5; ++list) {
    std::vector<std::string> items;
    for (int i = 0; i < kDeliveredListSizes[list]; ++i, ++number) {
      auto found = overrides.find(number);
      items.push_back(found != overrides.end() ? found->second : "msg " + std::to_string(number));
    }
    fork.Add('STR#', ResID(128 + list), StringListBytes(items));
  }
}

inline std::string PStr(ConstStr255Param s) {
  return std::string(reinterpret_cast<const char*>(s) + 1, s[0]);
}
