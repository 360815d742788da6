/*
 * Reads the list of artwork and builds classic Mac OS resources from rendered RGBA pixels.
 * ParseArtList checks each line and yields entries, ArtRgbaName names the pixel file of an entry,
 * and ArtResources takes the entry with its pixels. Icons are first reduced to the system palette
 * by Quantize and then packed by Family or ColourIcon; pictures skip that step and keep their full
 * colours. The builders do not check sizes themselves: they rely on the limits set by ParseArtList
 * and on the byte count checked in ArtResources.
 */
#include "tools/rescomp/ArtFile.h"

#include "tools/rescomp/CodePage1252.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace rescomp {

namespace {

using Bytes = std::vector<uint8_t>;

// For errors on a line of the list; ArtResources has no line to name and throws Error itself.
[[noreturn]] void Fail(const std::string& fileName, int line, const std::string& message) {
  throw Error(fileName + ":" + std::to_string(line) + ": " + message);
}

// Resource data has the high byte first: 0x1234 is written as 12 34.
void Put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}

// The 256 colours of the Mac OS system palette, in index order: the 6 x 6 x 6 cube from white
// (red slowest) without its black, ramps of ten levels of red, green, blue and grey, then black.
const std::array<std::array<int, 3>, 256>& SystemPalette() {
  // Built once, on first use. The counts add up to 215 cube colours, 40 ramp colours and one
  // black, 256 in all.
  static const std::array<std::array<int, 3>, 256> palette = [] {
    std::array<std::array<int, 3>, 256> p{};
    const int cube[6] = {255, 204, 153, 102, 51, 0};
    const int ramp[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
    size_t i = 0;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          if (!(r == 5 && g == 5 && b == 5)) p[i++] = {cube[r], cube[g], cube[b]};
    // Channels 0 to 2 fill one primary and channel 3 fills all three. The red ramp therefore
    // starts at index 215, green at 225, blue at 235 and grey at 245.
    for (int channel = 0; channel < 4; ++channel)
      for (int level : ramp)
        p[i++] = {channel == 0 || channel == 3 ? level : 0,
                  channel == 1 || channel == 3 ? level : 0,
                  channel == 2 || channel == 3 ? level : 0};
    // Black was left out of the cube so that it can be the last entry, index 255.
    p[i] = {0, 0, 0};
    return p;
  }();
  return palette;
}

uint8_t NearestIndex(int r, int g, int b) {
  const auto& palette = SystemPalette();
  int best = 0;
  // -1 means that nothing has been compared yet. The largest possible distance is 10 * 255 * 255 =
  // 650250, well within a long.
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = r - palette[size_t(i)][0], dg = g - palette[size_t(i)][1],
               db = b - palette[size_t(i)][2];
    // Weighted as the eye weighs the primaries, so greys stay grey.
    const long distance = 3 * dr * dr + 6 * dg * dg + db * db;
    // The strict comparison keeps the lower index on a tie, so the result does not vary for equal
    // distances.
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return uint8_t(best);
}

// Both vectors have one item per pixel, row by row from the top. Pixels that are not drawn keep
// index 0, which is white.
struct Quantized {
  int width = 0, height = 0;
  std::vector<uint8_t> index;  // system palette index per pixel
  std::vector<bool> drawn;
};

// Needs four bytes per pixel in rgba, which ArtResources has checked.
Quantized Quantize(const ArtEntry& entry, const Bytes& rgba) {
  Quantized q;
  q.width = entry.width;
  q.height = entry.height;
  const size_t count = size_t(entry.width) * size_t(entry.height);
  q.index.assign(count, 0);
  q.drawn.assign(count, false);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &rgba[i * 4];
    // Coverage becomes all or nothing at the half: alpha 127 is left out and 128 is drawn. The
    // colour is used as it stands, not blended with white as in Picture.
    if (p[3] < 128) continue;
    q.drawn[i] = true;
    q.index[i] = NearestIndex(p[0], p[1], p[2]);
  }
  return q;
}

// The weights add up to 10, so the limit is 1280. Grey 119 gives 1190 and is dark, grey 136 gives
// 1360 and is not; full red counts as dark, full green does not.
bool Dark(uint8_t index) {
  const auto& c = SystemPalette()[index];
  return c[0] * 3 + c[1] * 6 + c[2] < 128 * 10;
}

// A one-bit plane of `rows` rows of rowBytes, with the bits `on` gives inside width x height.
template <typename On>
Bytes OneBitPlane(int width, int height, int rowBytes, int rows, On on) {
  // Starts out all zero, so rows below height and bits beyond width stay clear.
  Bytes plane(size_t(rowBytes) * size_t(rows), 0);
  // The leftmost pixel is the highest bit: h = 10 sets 0x80 >> 2 = 0x20 in the second byte of its
  // row.
  for (int v = 0; v < height; ++v)
    for (int h = 0; h < width; ++h)
      if (on(h, v)) plane[size_t(v) * size_t(rowBytes) + size_t(h / 8)] |= uint8_t(0x80 >> (h % 8));
  return plane;
}

// 'ICN#' with 'icl8' (side 32) or 'ics#' with 'ics8' (side 16): the one-bit icon is the face,
// width x height from the top left, so the buttons take their size from it; the mask the drawing.
std::vector<Resource> Family(const ArtEntry& entry, const Quantized& q, int side,
                             const std::string& origin) {
  // Side 32 gives 4 bytes a row and 128 a plane, side 16 gives 2 and 32. Width and height must not
  // exceed the side, which the limits in ParseArtList ensure.
  const int rowBytes = side / 8;
  Bytes oneBit = OneBitPlane(q.width, q.height, rowBytes, side, [](int, int) { return true; });
  const Bytes mask = OneBitPlane(q.width, q.height, rowBytes, side, [&](int h, int v) {
    return q.drawn[size_t(v) * size_t(q.width) + size_t(h)];
  });
  // The format is the icon followed by its mask, so the order of the two planes is fixed.
  oneBit.insert(oneBit.end(), mask.begin(), mask.end());
  // The rows here are side pixels wide, not q.width: with a 20 wide drawing, the pixel at source
  // position 20 goes to position 32 of the result. What lies outside the drawing stays 0, white.
  Bytes colour(size_t(side) * size_t(side), 0);
  for (int v = 0; v < q.height; ++v)
    for (int h = 0; h < q.width; ++h)
      colour[size_t(v) * size_t(side) + size_t(h)] =
          q.index[size_t(v) * size_t(q.width) + size_t(h)];
  const bool large = side == 32;
  Resource bits{large ? FourCC("ICN#") : FourCC("ics#"),
                entry.id,
                true,
                entry.name,
                std::move(oneBit),
                origin};
  // Both resources carry the same id, which is how the system finds the colour version of a
  // one-bit icon.
  Resource eight{large ? FourCC("icl8") : FourCC("ics8"),
                 entry.id,
                 true,
                 entry.name,
                 std::move(colour),
                 origin};
  return {std::move(bits), std::move(eight)};
}

// An 8-bit 'cicn': pixel map, mask and one-bit bitmap records, the mask, the one-bit icon (the
// dark drawn pixels), a colour table of the colours used, the pixels.
Resource ColourIcon(const ArtEntry& entry, const Quantized& q, const std::string& origin) {
  std::vector<uint8_t> used;  // table entry -> system palette index
  // The inverse of used: slot[used[k]] is k, and -1 marks a colour not met so far.
  std::array<int, 256> slot;
  slot.fill(-1);
  for (size_t i = 0; i < q.index.size(); ++i) {
    // Pixels outside the drawing count as white, so white gets a table entry even if no drawn
    // pixel has it, and a drawn white pixel shares that entry.
    const uint8_t c = q.drawn[i] ? q.index[i] : 0;
    if (slot[c] < 0) {
      slot[c] = int(used.size());
      used.push_back(c);
    }
  }
  const int w = q.width, h = q.height;
  // QuickDraw rows have even lengths: a width of 5 gives 6 bytes of pixels. In the one-bit planes
  // a width of 16 gives 2 bytes and 17 gives 4.
  const int pixelRowBytes = (w + 1) & ~1;
  const int bitRowBytes = ((w + 15) / 16) * 2;
  Bytes out;
  auto bounds = [&]() {
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(h));
    Put16(out, uint32_t(w));
  };
  Put32(out, 0);  // base address
  // The high bit marks the record as a pixel map rather than a one-bit bitmap.
  Put16(out, 0x8000u | uint32_t(pixelRowBytes));
  bounds();
  Put16(out, 0);            // version
  Put16(out, 0);            // pack type
  Put32(out, 0);            // pack size
  Put32(out, 0x00480000u);  // 72 dpi
  Put32(out, 0x00480000u);
  Put16(out, 0);                                // chunky
  Put16(out, 8);                                // bits per pixel
  Put16(out, 1);                                // components
  Put16(out, 8);                                // bits per component
  Put32(out, 0);                                // plane bytes
  Put32(out, 0);                                // table
  Put32(out, 0);                                // reserved
  for (int record = 0; record < 2; ++record) {  // the mask, then the one-bit icon
    Put32(out, 0);
    Put16(out, uint32_t(bitRowBytes));
    bounds();
  }
  Put32(out, 0);  // icon data handle
  const Bytes mask = OneBitPlane(w, h, bitRowBytes, h, [&](int x, int y) {
    return q.drawn[size_t(y) * size_t(w) + size_t(x)];
  });
  const Bytes bits = OneBitPlane(w, h, bitRowBytes, h, [&](int x, int y) {
    const size_t i = size_t(y) * size_t(w) + size_t(x);
    return q.drawn[i] && Dark(q.index[i]);
  });
  // The planes follow in the order of their records above, the mask before the icon.
  out.insert(out.end(), mask.begin(), mask.end());
  out.insert(out.end(), bits.begin(), bits.end());
  Put32(out, 0);  // seed
  Put16(out, 0);  // flags
  // A colour table stores its count less one. The list allows no empty picture, so used has at
  // least one entry here.
  Put16(out, uint32_t(used.size() - 1));
  const auto& palette = SystemPalette();
  for (size_t i = 0; i < used.size(); ++i) {
    Put16(out, uint32_t(i));
    // Table colours are 16 bits a channel: 204 * 257 = 52428, or 0xCCCC.
    for (int c = 0; c < 3; ++c) Put16(out, uint32_t(palette[used[i]][size_t(c)]) * 257u);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      // The pixel is the number of its table entry, not its system palette index.
      out.push_back(uint8_t(slot[q.drawn[i] ? q.index[i] : 0]));
    }
    // An odd width needs one byte more per row to match the row length declared in the pixel map.
    if (pixelRowBytes > w) out.push_back(0);
  }
  return Resource{FourCC("cicn"), entry.id, true, entry.name, std::move(out), origin};
}

// A version 2 'PICT' of one unpacked 32-bit direct-colour pixel map, opaque: the picture's colours
// laid over white, so that a partly covered pixel shows as it does on a white page.
Resource Picture(const ArtEntry& entry, const Bytes& rgba, const std::string& origin) {
  const int w = entry.width, h = entry.height;
  Bytes out;
  auto rect = [&]() {
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(h));
    Put16(out, uint32_t(w));
  };
  Put16(out, 0);  // the size, set below when it fits in 16 bits
  rect();
  Put16(out, 0x0011);  // version 2
  Put16(out, 0x02FF);
  Put16(out, 0x0C00);  // the extended header: native resolution, 72 dpi
  Put16(out, 0xFFFE);
  Put16(out, 0);
  Put32(out, 0x00480000u);
  Put32(out, 0x00480000u);
  rect();
  Put32(out, 0);
  Put16(out, 0x009A);       // DirectBitsRect
  Put32(out, 0x000000FFu);  // the base address of a direct pixel map
  // The widest picture allowed, 1024 pixels, has rows of 4096 bytes, so the length does not run
  // into the flag bit.
  Put16(out, 0x8000u | uint32_t(w * 4));
  rect();
  Put16(out, 0);            // version
  Put16(out, 1);            // pack type: unpacked
  Put32(out, 0);            // pack size
  Put32(out, 0x00480000u);  // 72 dpi
  Put32(out, 0x00480000u);
  Put16(out, 16);  // RGB direct
  Put16(out, 32);  // bits per pixel
  Put16(out, 4);   // components: opaque alpha, red, green, blue
  Put16(out, 8);   // bits per component
  Put32(out, 0);   // plane bytes
  Put32(out, 0);   // table
  Put32(out, 0);   // reserved
  rect();          // source
  rect();          // destination
  Put16(out, 0);   // srcCopy
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    // The sum for each channel is divided by 255, with 127 added to round. Black at alpha 128
    // gives (0 + 255 * 127 + 127) / 255 = 127, and alpha 0 gives 255 whatever the colour.
    const uint8_t* p = &rgba[i * 4];
    out.push_back(0xFF);
    for (int c = 0; c < 3; ++c)
      out.push_back(uint8_t((unsigned(p[c]) * p[3] + 255u * (255u - p[3]) + 127u) / 255u));
  }
  Put16(out, 0x00FF);  // end
  // The leading field is 16 bits. A picture of 128 x 128 already has 65536 bytes of pixels, so its
  // field stays 0.
  if (out.size() <= 0xFFFF) {
    out[0] = uint8_t(out.size() >> 8);
    out[1] = uint8_t(out.size());
  }
  return Resource{FourCC("PICT"), entry.id, true, entry.name, std::move(out), origin};
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A carriage return is removed at the end, so lists with Windows line ends read the same.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Takes the word off the front of rest, and returns an empty one when nothing is left. The word is
// a view into the list's text, so it lives as long as that text does.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

bool ParseNumber(std::string_view word, long low, long high, long& value) {
  // Seven characters give at most 9999999, so the sum below cannot overflow a 32-bit long. A plus
  // sign is refused as a non-digit.
  if (word.empty() || word.size() > 7) return false;
  bool negative = word.front() == '-';
  if (negative) word.remove_prefix(1);
  if (word.empty()) return false;
  long v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // The value is written before the range test, so callers may use it only when the result is
  // true.
  value = negative ? -v : v;
  return value >= low && value <= high;
}

// These words are the ones the list uses, and they also begin the file names of ArtRgbaName.
const char* KindName(ArtKind kind) {
  switch (kind) {
    case ArtKind::Icon:
      return "icon";
    case ArtKind::Small:
      return "small";
    case ArtKind::ColorIcon:
      return "cicn";
    case ArtKind::Picture:
      return "pict";
  }
  return "icon";
}

}  // namespace

std::vector<ArtEntry> ParseArtList(std::string_view text, const std::string& fileName) {
  std::vector<ArtEntry> entries;
  // Ids must be unique within a kind: icon 128 and cicn 128 may stand together, two icons 128 may
  // not.
  std::set<std::pair<int, int>> seen;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const size_t end = text.find('\n');
    std::string_view rest = Trim(text.substr(0, end));
    // The last line may lack its newline; the whole remainder is then taken off, which ends the
    // loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A '#' starts a comment only at the front of a line, so it may appear in a source name or a
    // quoted name.
    if (rest.empty() || rest.front() == '#') continue;
    ArtEntry entry;
    entry.line = line;
    const std::string_view kind = NextWord(rest);
    // The limit for icon and small is the side that ArtResources later hands to Family, so the two
    // must change together.
    long maxSide = 0;
    if (kind == "icon") {
      entry.kind = ArtKind::Icon;
      maxSide = 32;
    } else if (kind == "small") {
      entry.kind = ArtKind::Small;
      maxSide = 16;
    } else if (kind == "cicn") {
      entry.kind = ArtKind::ColorIcon;
      maxSide = 64;
    } else if (kind == "pict") {
      entry.kind = ArtKind::Picture;
      maxSide = 1024;
    } else {
      Fail(fileName, line,
           "art list: kind '" + std::string(kind) + "', icon, small, cicn or pict allowed");
    }
    long id = 0, width = 0, height = 0;
    const std::string_view idWord = NextWord(rest);
    if (!ParseNumber(idWord, -32768, 32767, id))
      Fail(fileName, line, "art list: id '" + std::string(idWord) + "', -32768 to 32767 allowed");
    const std::string_view widthWord = NextWord(rest), heightWord = NextWord(rest);
    if (!ParseNumber(widthWord, 1, maxSide, width) || !ParseNumber(heightWord, 1, maxSide, height))
      Fail(fileName, line,
           "art list: size '" + std::string(widthWord) + " " + std::string(heightWord) +
               "', 1 to " + std::to_string(maxSide) + " a side allowed for " + std::string(kind));
    const std::string_view source = NextWord(rest);
    if (source.empty()) Fail(fileName, line, "art list: no source file");
    // Two dots are refused wherever they occur, so a name such as "a..b" is turned down as well.
    if (source.find("..") != std::string_view::npos || source.front() == '/')
      Fail(fileName, line,
           "art list: source '" + std::string(source) + "' outside the list's folder");
    rest = Trim(rest);
    // The length test is needed because a lone quote would be both the first and the last
    // character.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
      Fail(fileName, line, "art list: the name is not in double quotes");
    const std::string_view name = rest.substr(1, rest.size() - 2);
    // DecodeUtf8 moves pos on, which is why the loop header has no step. An empty name passes
    // without entering the loop.
    for (size_t pos = 0; pos < name.size();) {
      uint32_t codePoint = 0;
      if (!DecodeUtf8(name, pos, codePoint))
        Fail(fileName, line, "art list: the name is not UTF-8");
      const int byte = CodePointTo1252(codePoint);
      // The length is tested before the character is added: the 255th fits and the next one is
      // refused.
      if (byte < 0x20 || codePoint == '"' || entry.name.size() >= 255)
        Fail(fileName, line,
             "art list: name character " + std::to_string(codePoint) +
                 " not allowed (printing code page 1252, 255 at most)");
      entry.name.push_back(char(byte));
    }
    // The conversions lose nothing, because ParseNumber has already kept each value within its
    // range.
    entry.id = int16_t(id);
    entry.width = int(width);
    entry.height = int(height);
    entry.source = std::string(source);
    if (!seen.insert({int(entry.kind), int(id)}).second)
      Fail(fileName, line,
           std::string("art list: ") + KindName(entry.kind) + " " + std::to_string(id) +
               " listed twice");
    entries.push_back(std::move(entry));
  }
  return entries;
}

// A kind and id occur once in a list, so no two of its entries share a file name; a cicn with id
// 128 gives "cicn-128.rgba".
std::string ArtRgbaName(const ArtEntry& entry) {
  return std::string(KindName(entry.kind)) + "-" + std::to_string(entry.id) + ".rgba";
}

std::vector<Resource> ArtResources(const ArtEntry& entry, const std::vector<uint8_t>& rgba,
                                   const std::string& origin) {
  // A 32 x 32 icon needs 4096 bytes. Both a short and a long buffer are refused, as the builders
  // index by width and height alone.
  const size_t need = size_t(entry.width) * size_t(entry.height) * 4;
  if (rgba.size() != need)
    throw Error(origin + ": rendered picture: " + std::to_string(rgba.size()) + " bytes, " +
                std::to_string(need) + " for " + std::to_string(entry.width) + " x " +
                std::to_string(entry.height) + " RGBA");
  // Handled before Quantize, which would cut the picture down to palette colours.
  if (entry.kind == ArtKind::Picture) {
    std::vector<Resource> one;
    one.push_back(Picture(entry, rgba, origin));
    return one;
  }
  const Quantized q = Quantize(entry, rgba);
  // Icon and small return two resources each. A cicn leaves the switch and is built below; Picture
  // is listed to cover the enum, having returned above.
  switch (entry.kind) {
    case ArtKind::Icon:
      return Family(entry, q, 32, origin);
    case ArtKind::Small:
      return Family(entry, q, 16, origin);
    case ArtKind::ColorIcon:
    case ArtKind::Picture:
      break;
  }
  std::vector<Resource> one;
  one.push_back(ColourIcon(entry, q, origin));
  return one;
}

}  // namespace rescomp
