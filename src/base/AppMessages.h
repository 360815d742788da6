// Numbers of the message strings that the code of this folder shows (see AppStrings.h).
#pragma once

#include "platform/toolbox/MacTypes.h"

enum : SInt32 {
  kMsgErrorDetected = 165,       // "Warning: error detected." ... "relaunch Vistrel."
  kMsgFieldsNeedMillions = 344,  // "Fields don't work on an image that isn't millions of colors."
  kMsgNeedsDeepImage = 611,      // "... an image that isn't millions of colors or 256 grays"
  kMsgNeedsMillionsImage = 612,  // "... an image that isn't millions of colors."
  kMsgUnknownErrorPrefix = 615,  // "Unknown error ("
  kMsgUnknownErrorSuffix = 616,  // "), error msg Not Found"
};
