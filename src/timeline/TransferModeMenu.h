// The items of the layer row's transfer mode popup, in menu order. An item's 1-based position is
// the transfer mode's operation code, so the separators between the groups take positions too.
#pragma once

#include <string>

#include "pixel/xfer/TransferModeComposite.h"

enum : SInt32 { kTransferModeMenuItems = 31 };

// The item's text; null for a separator or a position outside 1 to kTransferModeMenuItems.
const char* TransferModeItemName(SInt32 position);
// What the popup shows for a layer's mode: its item's text, else the code as a number (a mode
// from 32 to 224 that no item stands for).
std::string TransferModeLabel(CompositeOp mode);
// A value the popup handed back, as the mode a layer takes: anything outside 1 to 224 is Normal.
CompositeOp TransferModeFromPopup(SInt32 value);
