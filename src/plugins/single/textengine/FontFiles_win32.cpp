#include "plugins/single/textengine/FontFiles.h"

#include <windows.h>

namespace text {

void WideToAnsi(const uint16_t* chars, size_t count, char* buffer, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  while (n < count && chars[n] != 0) ++n;
  const int written = n ? WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(chars),
                                              int(n), buffer, int(capacity - 1), nullptr, nullptr)
                        : 0;
  buffer[written > 0 ? written : 0] = 0;
}

}  // namespace text
