#include "app/shell/StoredBrushList.h"

#include <utility>

std::vector<UInt8>& StoredBrushList() {
  static std::vector<UInt8> bytes;
  return bytes;
}

void SetStoredBrushList(std::vector<UInt8> bytes, ShownBrushList* shown) {
  StoredBrushList() = std::move(bytes);
  // A palette that has its list already takes the new one when next used.
  if (shown != nullptr) shown->RefillFromStoredList();
}

std::vector<UInt8> CurrentBrushList(ShownBrushList* shown) {
  if (shown != nullptr && shown->IsListFilled()) return shown->WriteShownList();
  return StoredBrushList();
}
