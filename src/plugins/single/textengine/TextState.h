// What the text dialogs choose, kept in an effect instance's sequence data: a short tagged text
// followed by the raw font file, so that a saved project draws the same text without the font
// installed. Chunks are a four-character tag and its content, back to back; numbers are decimal
// and end with one blank:
//   "vers1 " "text<n> <n bytes>" "fnam<n> <n bytes>" "ftyp<kind> " "font<n> <n bytes>"
// The reader takes them in any order (the last repeat wins) and never reads past the data: a
// negative length, or one running past the end, ends the state there. An empty "font" chunk
// means the state has no font file (it then draws in the system font it names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace text {

constexpr size_t kTextCapacity = 1000;     // 999 characters and the terminator
constexpr size_t kFontNameCapacity = 260;  // 259 characters and the terminator

struct TextState {
  char text[kTextCapacity] = {};
  char fontName[kFontNameCapacity] = {};
  int32_t fontKind = 0;  // 0 TrueType, 1 Type 1; carried, not consulted when drawing
  bool hasFont = false;
  std::vector<uint8_t> font;
};

// How the engine shows a message: code labels it (2 is fatal and is thrown, not shown).
using MessageFn = std::function<void(int32_t code, const char* message)>;

// Reads a stored state; an empty one leaves everything empty. Texts and names longer than their
// capacity are cut to it. Messages: "Unknown data type: %.4s" per four bytes that start no known
// chunk, "Can't reload the font (%s)." when the font bytes cannot be held.
void ReadState(const uint8_t* data, size_t size, TextState& state, const MessageFn& show);

// The five chunks in the order vers, text, fnam, ftyp, font.
std::string WriteState(const TextState& state);

}  // namespace text
