// The numbers typed into the dialogs' fields.
#pragma once

#include "platform/toolbox/MacTypes.h"

// The leading decimal digits of a text (an optional sign first) as a number, held to the 32-bit
// range however many digits there are; 0 without digits.
SInt32 ParseFieldInteger(ConstStr255Param text);
// The leading decimal number of a text, as the C library reads one in the "C" locale but rounded
// the same on every build; 0 without one.
double ParseFieldDecimal(ConstStr255Param text);
