/*
 * Converts between code page 1252 bytes and Unicode code points, and encodes and decodes UTF-8 one
 * code point at a time. Both byte mappings share the table for 0x80-0x9F; outside that range byte
 * and code point are the same number. Failures come back as -1, 0 or false.
 */
#include "tools/rescomp/CodePage1252.h"

namespace rescomp {

namespace {

// 0x80-0x9F are where 1252 differs from Latin-1; 0 marks the undefined bytes.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

int CodePointTo1252(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return int(codePoint);
  for (int i = 0; i < 32; ++i) {
    // U+20AC matches entry 0 and gives 0x80. U+0081 matches nothing, because its place in the
    // table holds 0, and gives -1.
    if (kHighControls[i] != 0 && kHighControls[i] == codePoint) return 0x80 + i;
  }
  return -1;
}

uint32_t CodePointOf1252(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

void AppendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += char(codePoint);
  } else if (codePoint < 0x800) {
    out += char(0xC0 | (codePoint >> 6));
    out += char(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    // U+2122 becomes E2 84 A2.
    out += char(0xE0 | (codePoint >> 12));
    out += char(0x80 | ((codePoint >> 6) & 0x3F));
    out += char(0x80 | (codePoint & 0x3F));
  } else {
    out += char(0xF0 | (codePoint >> 18));
    out += char(0x80 | ((codePoint >> 12) & 0x3F));
    out += char(0x80 | ((codePoint >> 6) & 0x3F));
    out += char(0x80 | (codePoint & 0x3F));
  }
}

bool DecodeUtf8(std::string_view text, size_t& pos, uint32_t& codePoint) {
  if (pos >= text.size()) return false;
  const uint8_t lead = uint8_t(text[pos]);
  int extra;
  uint32_t value, minimum;
  if (lead < 0x80) {
    codePoint = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  // The remaining length includes the lead byte, so it must exceed `extra` for text[pos + i] to
  // stay in range below.
  if (text.size() - pos <= size_t(extra)) return false;
  for (int i = 1; i <= extra; ++i) {
    const uint8_t next = uint8_t(text[pos + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = value << 6 | (next & 0x3F);
  }
  // `minimum` catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  codePoint = value;
  pos += extra + 1;
  return true;
}

}  // namespace rescomp
