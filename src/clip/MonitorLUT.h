// The monitor lookup table: a table the program would put between its frames and the screen, and
// the state behind the Windows menu's "Monitor LUT" items. No table can be loaded yet, so it is
// never available and never on: "Enable LUT" stays greyed without a mark, and "Set LUT..." asks
// for a table and gets none.
#pragma once

#include "platform/toolbox/MacTypes.h"

class MonitorLUT {
 public:
  // A table is there to be switched on.
  bool IsAvailable() const { return mAvailable; }
  // The table is applied to what the screen shows.
  bool IsOn() const { return mOn; }
  // Lets the user choose a table: its index, or -1 when none was chosen (always, while there are
  // no tables to offer).
  SInt32 ChooseLUT() { return -1; }

 private:
  bool mAvailable = false;
  bool mOn = false;
};
