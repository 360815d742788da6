#include "plugins/single/textengine/TextState.h"

#include "plugins/single/textengine/EngineErrors.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace text {

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : mData(data), mEnd(size) {}

  bool AtEnd() const { return mPos >= mEnd; }
  size_t Remaining() const { return mEnd - mPos; }
  const uint8_t* Here() const { return mData + mPos; }
  void Skip(size_t n) { mPos = n > Remaining() ? mEnd : mPos + n; }

  // An optional sign and digits after leading white space, as atol reads them (saturated at the
  // 32-bit limits); then the position moves past the first blank at or after the number's start.
  // False when no blank follows before the end: the state ends there.
  bool Number(int64_t* value) {
    const size_t start = mPos;
    size_t p = mPos;
    while (p < mEnd && (mData[p] == ' ' || (mData[p] >= '\t' && mData[p] <= '\r'))) ++p;
    bool negative = false;
    if (p < mEnd && (mData[p] == '+' || mData[p] == '-')) negative = mData[p++] == '-';
    int64_t v = 0;
    while (p < mEnd && mData[p] >= '0' && mData[p] <= '9') {
      if (v < (int64_t(1) << 32)) v = v * 10 + (mData[p] - '0');
      ++p;
    }
    *value = negative ? -v : v;
    for (size_t b = start; b < mEnd; ++b) {
      if (mData[b] == ' ') {
        mPos = b + 1;
        return true;
      }
    }
    mPos = mEnd;
    return false;
  }

  // A counted string into dest (capacity bytes with the terminator), cut to fit. False for a
  // negative count or one running past the end.
  bool String(char* dest, size_t capacity) {
    int64_t n;
    if (!Number(&n) || n < 0 || uint64_t(n) > Remaining()) return false;
    const size_t keep = size_t(n) < capacity - 1 ? size_t(n) : capacity - 1;
    std::memcpy(dest, Here(), keep);
    dest[keep] = 0;
    Skip(size_t(n));
    return true;
  }

 private:
  const uint8_t* mData;
  size_t mEnd;
  size_t mPos = 0;
};

void Show(const MessageFn& show, int32_t code, const char* message) {
  if (show) show(code, message);
}

}  // namespace

void ReadState(const uint8_t* data, size_t size, TextState& state, const MessageFn& show) {
  if (!data) return;
  Reader r(data, size);
  while (r.Remaining() >= 4) {
    char tag[4];
    std::memcpy(tag, r.Here(), 4);
    r.Skip(4);
    int64_t n;
    if (std::memcmp(tag, "text", 4) == 0) {
      if (!r.String(state.text, kTextCapacity)) return;
    } else if (std::memcmp(tag, "fnam", 4) == 0) {
      if (!r.String(state.fontName, kFontNameCapacity)) return;
    } else if (std::memcmp(tag, "ftyp", 4) == 0) {
      if (!r.Number(&n)) return;
      state.fontKind = int32_t(n);
    } else if (std::memcmp(tag, "vers", 4) == 0) {
      if (!r.Number(&n)) return;
    } else if (std::memcmp(tag, "font", 4) == 0) {
      if (!r.Number(&n) || n < 0 || uint64_t(n) > r.Remaining()) return;
      try {
        // An empty chunk (what a state without a font file writes) carries no font.
        state.font.assign(r.Here(), r.Here() + size_t(n));
        state.hasFont = n > 0;
      } catch (const std::bad_alloc&) {
        state.font.clear();
        state.font.shrink_to_fit();
        state.hasFont = false;
        char message[256];
        std::snprintf(message, sizeof message, "Can't reload the font (%s).",
                      ErrorText(kErrMemory));
        Show(show, 0, message);
      }
      r.Skip(size_t(n));
    } else {
      // The tag's characters as they stand in the data; the next four bytes are tried as a tag.
      char message[64];
      std::snprintf(message, sizeof message, "Unknown data type: %.4s", tag);
      Show(show, kErrInternal, message);
    }
  }
}

std::string WriteState(const TextState& state) {
  const size_t textLength = strnlen(state.text, kTextCapacity - 1);
  const size_t nameLength = strnlen(state.fontName, kFontNameCapacity - 1);
  const size_t fontSize = state.hasFont ? state.font.size() : 0;
  std::string out = "vers1 ";
  out += "text" + std::to_string(textLength) + " ";
  out.append(state.text, textLength);
  out += "fnam" + std::to_string(nameLength) + " ";
  out.append(state.fontName, nameLength);
  out += "ftyp" + std::to_string(state.fontKind < 0 ? 0 : state.fontKind) + " ";
  out += "font" + std::to_string(fontSize) + " ";
  if (fontSize) out.append(reinterpret_cast<const char*>(state.font.data()), fontSize);
  return out;
}

}  // namespace text
