// The message table: every user text the program shows, numbered from 0 across the resource
// file's string lists 128 to 132 in order (list 128 item 1 is number 0). The numbers follow from
// the lists' order and counts; nothing stores them.
#pragma once

#include "platform/toolbox/MacTypes.h"

// Builds the table from the current resource chain unless it exists. Throws LException: 'nilP'
// for a missing list or a failed allocation, -1 when a list's bytes do not add up to its count.
// On failure no table is left behind.
void LoadAppStrings();
// Read-only string `number`, building the table first if needed; a number out of range yields
// the text "bad string id".
ConstStringPtr GetAppString(SInt32 number);
void GetAppStringCopy(SInt32 number, Str255 buffer);
void FreeAppStrings();
// The number of strings in the table (0 while it is not built).
SInt32 GetAppStringCount();
