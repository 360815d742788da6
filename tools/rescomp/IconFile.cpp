/*
 * Turns the text description of an icon into images and writes images as a Windows icon file.
 * ParseIconText works line by line, keeping a palette that pixel rows look up at once and filling
 * the last image in the list until the next image line or the end closes it. WriteIconFile takes
 * such complete images, builds each bitmap body apart while writing the directory, then puts the
 * bodies after it in the same order.
 */
#include "tools/rescomp/IconFile.h"

#include "tools/rescomp/Resource.h"

#include <algorithm>
#include <map>

namespace rescomp {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kDirectorySize = 6;
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER

// Least significant byte first: the value 40 in 4 bytes is 28 00 00 00.
void PutLittle(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The caller splits only at '\n', so dropping '\r' here lets files with CRLF line ends parse.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Splits a directive line into words, dropping a trailing comment.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    // A '#' opens a comment only where a word would start; inside a word it is an ordinary
    // character.
    if (pos >= line.size() || line[pos] == '#') break;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    words.emplace_back(line.substr(start, pos - start));
  }
  return words;
}

// Gives 0xRRGGBBAA. Six digits get full alpha, so 202428 becomes 0x202428FF; eight digits are
// taken as they stand. On false, `rgba` is left alone.
bool ParseColour(const std::string& text, uint32_t& rgba) {
  if (text == "transparent") {
    rgba = 0;
    return true;
  }
  if (text.size() != 6 && text.size() != 8) return false;
  uint32_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    value = value << 4 | uint32_t(digit);
  }
  rgba = text.size() == 6 ? value << 8 | 0xFF : value;
  return true;
}

}  // namespace

std::vector<IconImage> ParseIconText(std::string_view text, const std::string& fileName) {
  // Always throws, so code after a check may rely on what was checked.
  const auto fail = [&](int line, const std::string& message) {
    throw Error(fileName + ":" + std::to_string(line) + ": " + message);
  };
  std::map<char, uint32_t> palette;
  std::vector<IconImage> images;
  int lineNumber = 0;
  // Catches an image with too few rows; surplus rows are refused as they arrive. Rows are added at
  // full width, so the division in the message gives a whole row count.
  const auto finishImage = [&](int line) {
    if (images.empty()) return;
    const IconImage& image = images.back();
    if (image.pixels.size() != size_t(image.size) * image.size)
      fail(line, "image " + std::to_string(image.size) + " has " +
                     std::to_string(image.pixels.size() / image.size) + " rows, " +
                     std::to_string(image.size) + " expected");
  };

  size_t pos = 0;
  while (pos < text.size()) {
    // A last line without '\n' makes find return npos, which min turns into the text's end; `pos`
    // then passes the end and the loop stops.
    const size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    // The line is not blank and does not start with '#', so there is at least one word and
    // words[0] exists.
    const std::vector<std::string> words = Words(line);
    if (words[0] == "colour") {
      // A '#' at the start of a row would make the row a comment, and a blank at either end would
      // be trimmed away, so neither can stand for a colour. The uint8_t casts keep bytes from 0x80
      // up from comparing as negative.
      if (words.size() != 3 || words[1].size() != 1 || words[1][0] == '#' ||
          uint8_t(words[1][0]) <= 0x20 || uint8_t(words[1][0]) >= 0x7F)
        fail(lineNumber, "expected colour, one character other than '#', and its value");
      uint32_t rgba;
      if (!ParseColour(words[2], rgba))
        fail(lineNumber, "bad colour " + words[2] + ", expected RRGGBB, RRGGBBAA or transparent");
      if (!palette.emplace(words[1][0], rgba).second)
        fail(lineNumber, "colour '" + words[1] + "' defined twice");
    } else if (words[0] == "image") {
      finishImage(lineNumber);
      int size = 0;
      // Three digits at most keep stoi within range. A word that fails these tests leaves size 0,
      // which the next check refuses.
      if (words.size() == 2 && words[1].size() <= 3 &&
          words[1].find_first_not_of("0123456789") == std::string::npos)
        size = std::stoi(words[1]);
      if (size < 1 || size > 256) fail(lineNumber, "expected image and a size of 1 to 256 pixels");
      for (const IconImage& image : images) {
        if (image.size == size) fail(lineNumber, "image " + std::to_string(size) + " given twice");
      }
      images.push_back({size, {}});
    } else {
      if (images.empty()) fail(lineNumber, "expected colour or image");
      IconImage& image = images.back();
      if (image.pixels.size() == size_t(image.size) * image.size)
        fail(lineNumber, "image " + std::to_string(image.size) + " already has " +
                             std::to_string(image.size) + " rows");
      if (line.size() != size_t(image.size))
        fail(lineNumber, "row of " + std::to_string(line.size()) + " characters, " +
                             std::to_string(image.size) + " expected");
      for (char c : line) {
        // The lookup happens as the row is read, so a colour must be defined above the first row
        // that uses it.
        const auto colour = palette.find(c);
        if (colour == palette.end()) fail(lineNumber, std::string("unknown colour '") + c + "'");
        image.pixels.push_back(colour->second);
      }
    }
  }
  // The last image has no later image line to close it, so its row count is checked here.
  finishImage(lineNumber);
  if (images.empty()) fail(lineNumber, "no images");
  return images;
}

// Each image must hold size x size pixels with a size of 1 to 256, as ParseIconText ensures;
// nothing here checks it again.
Bytes WriteIconFile(std::vector<IconImage> images) {
  std::stable_sort(images.begin(), images.end(),
                   [](const IconImage& a, const IconImage& b) { return a.size > b.size; });
  Bytes out;
  PutLittle(out, 0, 2);  // reserved
  PutLittle(out, 1, 2);  // type: icon
  PutLittle(out, uint32_t(images.size()), 2);

  // The first body starts right after the directory: with two images, at 6 + 2 * 16 = 38.
  uint32_t offset = kDirectorySize + kEntrySize * uint32_t(images.size());
  std::vector<Bytes> bodies;
  for (const IconImage& image : images) {
    const uint32_t size = uint32_t(image.size);
    // One bit per pixel, with rows padded to 4 bytes: 16 pixels take 4 bytes, 48 take 8.
    const uint32_t maskStride = (size + 31) / 32 * 4;
    const uint32_t colourBytes = size * size * 4;
    const uint32_t maskBytes = maskStride * size;

    Bytes body;
    PutLittle(body, kInfoHeaderSize, 4);
    PutLittle(body, size, 4);
    PutLittle(body, size * 2, 4);  // the colour image and its mask, stacked
    PutLittle(body, 1, 2);         // planes
    PutLittle(body, 32, 2);        // bits per pixel
    PutLittle(body, 0, 4);         // BI_RGB
    PutLittle(body, colourBytes + maskBytes, 4);
    PutLittle(body, 0, 4);
    PutLittle(body, 0, 4);
    PutLittle(body, 0, 4);
    PutLittle(body, 0, 4);
    // DIB rows run from the bottom up.
    for (uint32_t y = size; y-- > 0;) {
      for (uint32_t x = 0; x < size; ++x) {
        const uint32_t rgba = image.pixels[y * size + x];
        // Blue, green, red, alpha: 0x202428FF is stored as 28 24 20 FF.
        body.push_back(uint8_t(rgba >> 8));
        body.push_back(uint8_t(rgba >> 16));
        body.push_back(uint8_t(rgba >> 24));
        body.push_back(uint8_t(rgba));
      }
    }
    // The test reads y before lowering it, so the unsigned counter runs from size - 1 down to 0
    // and ends there.
    for (uint32_t y = size; y-- > 0;) {
      Bytes row(maskStride, 0);
      for (uint32_t x = 0; x < size; ++x) {
        // The leftmost pixel is the highest bit: pixel 10 sets 0x20 in byte 1. Partly transparent
        // pixels stay clear here and rely on their alpha byte.
        if ((image.pixels[y * size + x] & 0xFF) == 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      }
      body.insert(body.end(), row.begin(), row.end());
    }

    // The field is one byte wide, so 256 is written as 0.
    out.push_back(uint8_t(size == 256 ? 0 : size));  // width
    out.push_back(uint8_t(size == 256 ? 0 : size));  // height
    out.push_back(0);                                // palette colours: none
    out.push_back(0);                                // reserved
    PutLittle(out, 1, 2);                            // planes
    PutLittle(out, 32, 2);                           // bits per pixel
    PutLittle(out, uint32_t(body.size()), 4);
    PutLittle(out, offset, 4);
    // Bodies are written below in the order they are counted here; changing one order alone would
    // break the directory's offsets.
    offset += uint32_t(body.size());
    bodies.push_back(std::move(body));
  }
  for (const Bytes& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace rescomp
