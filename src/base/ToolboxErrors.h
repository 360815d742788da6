// Texts for Toolbox error numbers: a table of codes parallel to the resource file's string
// list 140, with an "Unknown error (n), error msg Not Found" form for codes it does not hold.
#pragma once

#include "platform/toolbox/MacTypes.h"

constexpr int kToolboxErrorCount = 439;
constexpr ResID kToolboxErrorStringList = 140;

extern const SInt16 kToolboxErrorCodes[kToolboxErrorCount];

// Position of code in the table, counted from 1 (the item of list 140); 0 when it is not there.
int FindToolboxError(SInt16 code);

// The text shown for code: its list-140 item, else messages 615 and 616 around the number.
void GetToolboxErrorText(SInt16 code, Str255 text);
