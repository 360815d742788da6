/*
 * Maps menu positions to item texts through one fixed table, whose order is the mapping, so an
 * entry inserted in the middle would rename each mode after it.
 */
#include "timeline/TransferModeMenu.h"

namespace {

// Null marks a separator; one line per group.
// clang-format off
const char* const kItems[kTransferModeMenuItems] = {
    "Normal", "Dissolve", "Behind", nullptr,
    "Add", "Multiply", "Screen", "Overlay", "Soft Light", "Hard Light", nullptr,
    "Color Dodge", "Color Burn", nullptr,
    "Darken", "Lighten", "Difference", "Exclusion", nullptr,
    "Hue", "Saturation", "Color", "Luminance", nullptr,
    "Stencil Alpha", "Stencil Luma", "Silhouette Alpha", "Silhouette Luma", nullptr,
    "Alpha Add", "Luminescent Premult"};
// clang-format on

}  // namespace

const char* TransferModeItemName(SInt32 position) {
  if (position < 1 || position > kTransferModeMenuItems) return nullptr;
  return kItems[position - 1];
}

// Codes on a separator get the number too: 5 gives "Add", 4 gives "4".
std::string TransferModeLabel(CompositeOp mode) {
  const char* name = TransferModeItemName(mode);
  return name ? std::string(name) : std::to_string(mode);
}

// Codes without an item pass through: 40 stays 40, while 0 and 225 become Normal.
CompositeOp TransferModeFromPopup(SInt32 value) {
  return value < 1 || value > 224 ? kCompositeOpNormal : value;
}
