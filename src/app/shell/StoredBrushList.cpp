#include "app/shell/StoredBrushList.h"

#include <utility>

namespace {

ShownBrushList* gShown = nullptr;

}  // namespace

std::vector<UInt8>& StoredBrushList() {
  static std::vector<UInt8> bytes;
  return bytes;
}

void SetShownBrushList(ShownBrushList* shown) { gShown = shown; }

ShownBrushList* GetShownBrushList() { return gShown; }

void SetStoredBrushList(std::vector<UInt8> bytes) {
  StoredBrushList() = std::move(bytes);
  // A palette that has its list already takes the new one when next used.
  if (gShown != nullptr) gShown->RefillFromStoredList();
}

std::vector<UInt8> CurrentBrushList() {
  if (gShown != nullptr && gShown->IsListFilled()) return gShown->WriteShownList();
  return StoredBrushList();
}
