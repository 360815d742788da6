// The text effects' messages: every message of the two deliverables goes through ShowMessage,
// which shows it through the alert it is handed (the platform's modal alert in the product),
// except the fatal code 2, which is thrown.
#pragma once

#include <cstdint>

namespace text {

// Where messages are shown: the effect's entry hands the engine the build's own alert, a test a
// recorder of its own.
using AlertFn = void (*)(const char* message);

// Code 2 throws INErr 2 and shows nothing; any other code only labels the message, shown through
// alert (none: dropped).
void ShowMessage(AlertFn alert, int32_t code, const char* message);

// The build's own alert (on non-Windows builds messages are dropped).
void SystemAlert(const char* message);

}  // namespace text
