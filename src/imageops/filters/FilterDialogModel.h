// The filter radius dialog's logic without its window: the record it edits, the channel popup's
// items, reading the fields into the record (what changed decides whether the preview is
// recomputed) and the preview the record asks for.
#pragma once

#include <string>

#include "graphics/GraphicPort.h"

namespace imageops {

struct FilterDialogRecord {
  std::string title;
  bool constrain = true;
  SInt32 horizontal = 1, vertical = 1;
  SInt32 minimumRadius = 0, maximumRadius = 50;
  SInt32 strength = 5;  // 1..10
  SInt32 channel = 0;   // ChannelSelector
  bool showStrength = false;
  SInt32 kind = 4;      // 0, 1, 2 a rank filter of that mode; 4 a convolution
  SInt32 blurType = 2;  // kind 4: 1 Blur, 2 Gaussian, 3 Sharpen
};

// "RGB", "Red", "Green", "Blue", "Alpha", "RGB + Alpha" (items 1..6) for 0, 2, 3, 4, 1, 5.
SInt32 ChannelFromPopupItem(SInt32 item);
SInt32 PopupItemFromChannel(SInt32 channel);

// The fields as typed: v follows h while constrained; a negative radius leaves the record's, a
// larger one than 100 is stored as 100; the strength is kept to 1..10. True when anything stored.
bool ReadFilterRadiusFields(FilterDialogRecord& record, SInt32 popupItem, SInt32 horizontal,
                            SInt32 vertical, SInt32 strength);

// The record's filter on the work port (a copy of the frame the caller made), within the area
// (the whole port when null); a convolution kernel larger than the area runs on the whole port.
void ComputeFilterPreview(const FilterDialogRecord& record, const GrPortPtr& work,
                          const Rect* area = nullptr);

}  // namespace imageops
