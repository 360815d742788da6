// The text effects' messages: every message of the two deliverables goes through ShowMessage,
// which shows it in a modal alert of the platform, except the fatal code 2, which is thrown.
#pragma once

#include <cstdint>

namespace text {

// Where messages are shown; nullptr puts the system's alert back (on non-Windows builds messages
// are dropped). Tests install a recorder. Process-wide within the plug-in's DLL: its platform,
// which the host's calls into it do not carry.
using AlertFn = void (*)(const char* message);
void SetAlert(AlertFn alert);

// Code 2 throws INErr 2 and shows nothing; any other code only labels the message.
void ShowMessage(int32_t code, const char* message);

// The build's own alert.
void SystemAlert(const char* message);

}  // namespace text
