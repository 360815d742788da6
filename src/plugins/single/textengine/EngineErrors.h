// The text engine's failure codes and the texts its messages show. Failures below the command level
// are thrown as INErr and caught by the effect's command handlers, which show them and end the
// render.
#pragma once

#include <cstdint>

namespace text {

enum : int32_t {
  kErrFatal = 2,
  kErrMemory = 3,
  kErrUnimplemented = 7,
  kErrNoFile = 8,
  kErrVersion = 9,
  kErrShortFile = 10,
  kErrBadParam = 11,
  kErrLimit = 12,
  kErrInterrupt = 13,
  kErrInternal = 15,
};

struct INErr {
  int32_t code;
};

// The engine's text of a code; negative codes are the platform's file and memory codes
// (OsErrorText). A code in neither table is printed with "%d" into a buffer of this lookup's own,
// valid until the next call.
const char* ErrorText(int32_t code);
// The platform's code: its text, the number for codes up to 256, and for larger ones (four
// character codes) its four bytes in memory order, least significant first.
const char* OsErrorText(int32_t code);

}  // namespace text
