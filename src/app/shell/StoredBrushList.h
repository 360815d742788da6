#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

// The palette showing the brush list, once it exists: it takes a newly stored list when next used
// and answers the list it shows.
class ShownBrushList {
 public:
  virtual bool IsListFilled() const = 0;
  virtual std::vector<UInt8> WriteShownList() = 0;
  virtual void RefillFromStoredList() = 0;

 protected:
  ~ShownBrushList() = default;
};

// The preferences keep the brush palette's list as brush-list bytes. Those read at start-up wait
// here until the palette first fills its list (a list that cannot be read, holds no brush or was
// never stored gives the built-in brushes); the palette's list, or while there is none these
// bytes, is what the preferences write. `shown` is the palette showing the list, or null.
void SetStoredBrushList(std::vector<UInt8> bytes, ShownBrushList* shown);
std::vector<UInt8> CurrentBrushList(ShownBrushList* shown);
std::vector<UInt8>& StoredBrushList();
