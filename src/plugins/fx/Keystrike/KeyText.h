// Key Strike's text: the stored record, the markup, the layout of every character, the typing
// order and count, and the drawing steps into the 1-bit raster and its coverage. Portable: the
// glyphs come through a GlyphSource.
#pragma once

#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/MersenneTwister.h"
#include "plugins/fx/Keystrike/GlyphRaster.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fx {

// The 516-byte record kept as sequence data: font name (length byte, up to 31 characters, 0),
// style byte 256, alignment byte 259, text from byte 260 (at most 255 characters, 0-terminated,
// lines ended by a carriage return).
constexpr size_t kTextRecordSize = 516;
constexpr int32_t kMaxText = 255;

struct TextSettings {
  std::string face = "Arial";
  uint8_t style = 0;
  uint8_t alignment = 0;  // 0 left, 1 centre, 2 right
  std::string text;
};

// Every length and value checked; on a fault error says which field and value and false returns.
bool ReadTextSettings(const uint8_t* bytes, size_t size, TextSettings& out, std::string& error);
// The record's bytes (face cut to 31, text to 255 characters); byte 257 is 1.
void WriteTextSettings(const TextSettings& s, uint8_t out[kTextRecordSize]);

enum : uint8_t { kAttrInverted = 1, kAttrReversing = 2, kAttrBlinking = 4 };

struct ParsedText {
  char chars[kMaxText + 1] = {};
  uint8_t attrs[kMaxText + 1] = {};
  int32_t count = 0;
};
// "\b", "\i", "\r" (either case) toggle blinking, inverted, reversing; "\\" is a backslash; a
// backslash before anything else drops both.
ParsedText ParseMarkup(const char* text);
// Rotated left by 4 and added, character by character, from seed.
uint32_t HashText(const char* chars, int32_t count, uint32_t seed);

struct CharRecord {
  int32_t x = 0, y = 0, width = 0;  // 16.16 raster pixels: left edge, baseline, width
  uint8_t attrs = 0;
  bool typed = false;
  int32_t next = 0;
};

enum CursorMode : int32_t {
  kNoCursor = 1,
  kBox,
  kLeadingBox,
  kUnderline,
  kLeadingUnderline,
  kVerticalLine,
};

struct KeyTextStyle {
  int32_t shift = 0;                         // s: 2 at high quality
  double widthFactor = 1, heightFactor = 1;  // already times 2^s
  double leading = 1, tracking = 1;
  int32_t alignment = 0;
  int32_t cursor = kNoCursor;
  bool kerning = true;
  bool blinkVisible = true;
};

class KeyText {
 public:
  // The font made from the record's face and style; text is the parsed markup.
  KeyText(GlyphSource& glyphs, const TextSettings& settings, const KeyTextStyle& style);

  void SetText(const ParsedText& text);
  void Layout();
  void Shuffle();
  // T for a completion and variation (16.16) and a space time scale.
  int32_t TypedCount(int32_t completion, int32_t variation, double spaceScale) const;
  // The layout's origin at a point of the output (16.16 pixels).
  void SetOrigin(int32_t ox, int32_t oy);
  void DrawTyped(int32_t typed);
  void DrawCursor(int32_t typed);
  void Erode(int32_t amount);

  bool HasFont() const { return mFont; }
  int32_t Count() const { return mText.count; }
  uint32_t Hash() const { return mHash; }
  const CharRecord& Record(int32_t i) const { return mRecords[i]; }
  char Char(int32_t i) const { return mText.chars[i]; }
  int32_t First() const { return mFirst; }
  int32_t WidthN() const { return mWidthN; }
  // Bounding box of the drawn characters (raster pixels), widened by 16 x 2^s.
  void Box(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const {
    l = mBox[0], t = mBox[1], r = mBox[2], b = mBox[3];
  }

 private:
  int32_t CharWidth(char c);
  int32_t Kerning(char a, char b) const;
  int32_t Advance(int32_t width) const;
  double Ascent() const { return mAscent / 65536.0 * mStyle.heightFactor; }
  double Descent() const { return mDescent / 65536.0 * mStyle.heightFactor; }
  double Leading() const { return mLeading / 65536.0 * mStyle.heightFactor; }

  GlyphSource& mGlyphs;
  KeyTextStyle mStyle;
  bool mFont = false;
  int32_t mAscent = 0, mDescent = 0, mLeading = 0;  // 16.16, normalised by the height factor
  int32_t mWidthN = 0;
  std::vector<KerningPair> mPairs;
  ParsedText mText;
  CharRecord mRecords[kMaxText + 2];
  int32_t mFirst = 0;
  uint32_t mHash = 0;
  bool mRandom = false;
  int32_t mOx = 0, mOy = 0;  // 16.16 raster pixels
  int32_t mBox[4] = {0, 0, 0, 0};
};

// The raster's rows cut into lines of a 16.16 height, ratio and phase (degrees); the kept rows'
// ink then darkens the coverage by a 16.16 contrast.
void CutRasterLines(BitRaster& r, int32_t s, int32_t limit, int32_t height, int32_t ratio,
                    int32_t phase, int32_t contrast, bool easy, aelib::ChannelBuffer& c);
// Fade modes 1-5 (uniform, down, up, right, left) at a 16.16 completion over size pixels.
void FadeCoverage(aelib::ChannelBuffer& c, int32_t mode, int32_t completion, int32_t size);
// Every covered pixel moved by up to a 16.16 amount, the same on every frame.
void ScatterDots(aelib::ChannelBuffer& c, int32_t amount);

}  // namespace fx
