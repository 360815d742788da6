// Windows icon files from a readable text description, so icons live in the repository as text.
//
//   # a comment line
//   colour .  transparent       one character (not '#' or a blank), then RRGGBB, RRGGBBAA or
//   colour k  202428            "transparent"
//   image 32                    a square image of 1 to 256 pixels a side, then that many rows of
//   ....kkkk....                that many colour characters, top row first
//
// Each image is stored as a 32-bit BGRA DIB and its AND mask (set where alpha is 0), largest first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rescomp {

struct IconImage {
  int size = 0;                  // pixels a side
  std::vector<uint32_t> pixels;  // 0xRRGGBBAA, rows from the top
};

// Throws Error "file:line: message".
std::vector<IconImage> ParseIconText(std::string_view text, const std::string& fileName);

std::vector<uint8_t> WriteIconFile(std::vector<IconImage> images);

}  // namespace rescomp
