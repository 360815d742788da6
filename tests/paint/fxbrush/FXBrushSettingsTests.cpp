/*
 * Checks the brush settings record on its two routes: written to and read from a stream, and
 * applied to and captured from the running engine. SampleSettings supplies a record with distinct
 * values, and ExpectSameFields compares the result after either route. The stream tests patch or
 * cut the written bytes at fixed offsets, which hold only while the name is empty or the patched
 * bytes lie before it. The engine tests need FXEngineStartup first, which their fixture does.
 */
#include "paint/fxbrush/FXBrushSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "paint/fxbrush/FXBrushEngine.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// Every field different from its neighbours, so a swapped or skipped field shows.
FXBrushSettings SampleSettings() {
  FXBrushSettings s;
  // The name is a length byte followed by its characters, 6 bytes in all. The literal is split
  // because "\x05" directly before "C" would take the C as another hex digit.
  std::memcpy(s.name,
              "\x05"
              "Chalk",
              6);
  s.colorizeA = 1;
  s.colorizeB = 0;
  s.patternSource = 4;
  // The channels are 16 bits wide with a zero low byte. The engine keeps the high byte alone, so
  // other values would not survive being applied and captured.
  s.colorA = {0x1100, 0x2200, 0x3300};
  s.colorB = {0x4400, 0x5500, 0x6600};
  s.colorSource = 1;
  s.opacityA = 80;
  s.opacityB = 20;
  s.opacitySource = 3;
  s.sizeA = 12;
  s.sizeB = 40;
  s.sizeSource = 2;
  s.spacingA = 10;
  s.spacingB = 90;
  s.spacingSource = 4;
  s.featherA = 30;
  s.featherB = 70;
  s.featherSource = 1;
  s.featherType = 3;
  s.effect1A = 5;
  s.effect1B = 15;
  s.effect1Source = 3;
  s.effect1Type = 2;
  s.effect2A = 25;
  s.effect2B = 35;
  s.effect2Source = 2;
  s.effect2Type = 4;
  s.fixedAngle = 1;
  s.angle = 120;
  s.border = 1;
  s.borderWidth = 7;
  s.borderColor = {0x7700, 0x8800, 0x9900};
  return s;
}

// The name is compared over its length byte and characters, leaving out whatever lies in the array
// behind them. Spacing gets a wider tolerance than the other floats because the engine route
// converts it to another scale and back.
void ExpectSameFields(const FXBrushSettings& a, const FXBrushSettings& b) {
  EXPECT_EQ(std::memcmp(a.name, b.name, size_t(a.name[0]) + 1), 0);
  EXPECT_EQ(a.colorizeA, b.colorizeA);
  EXPECT_EQ(a.colorizeB, b.colorizeB);
  EXPECT_EQ(a.patternSource, b.patternSource);
  EXPECT_EQ(a.colorA.red, b.colorA.red);
  EXPECT_EQ(a.colorA.green, b.colorA.green);
  EXPECT_EQ(a.colorA.blue, b.colorA.blue);
  EXPECT_EQ(a.colorB.red, b.colorB.red);
  EXPECT_EQ(a.colorB.green, b.colorB.green);
  EXPECT_EQ(a.colorB.blue, b.colorB.blue);
  EXPECT_EQ(a.colorSource, b.colorSource);
  EXPECT_FLOAT_EQ(a.opacityA, b.opacityA);
  EXPECT_FLOAT_EQ(a.opacityB, b.opacityB);
  EXPECT_EQ(a.opacitySource, b.opacitySource);
  EXPECT_FLOAT_EQ(a.sizeA, b.sizeA);
  EXPECT_FLOAT_EQ(a.sizeB, b.sizeB);
  EXPECT_EQ(a.sizeSource, b.sizeSource);
  EXPECT_NEAR(a.spacingA, b.spacingA, 1e-4);
  EXPECT_NEAR(a.spacingB, b.spacingB, 1e-4);
  EXPECT_EQ(a.spacingSource, b.spacingSource);
  EXPECT_FLOAT_EQ(a.featherA, b.featherA);
  EXPECT_FLOAT_EQ(a.featherB, b.featherB);
  EXPECT_EQ(a.featherSource, b.featherSource);
  EXPECT_EQ(a.featherType, b.featherType);
  EXPECT_FLOAT_EQ(a.effect1A, b.effect1A);
  EXPECT_FLOAT_EQ(a.effect1B, b.effect1B);
  EXPECT_EQ(a.effect1Source, b.effect1Source);
  EXPECT_EQ(a.effect1Type, b.effect1Type);
  EXPECT_FLOAT_EQ(a.effect2A, b.effect2A);
  EXPECT_FLOAT_EQ(a.effect2B, b.effect2B);
  EXPECT_EQ(a.effect2Source, b.effect2Source);
  EXPECT_EQ(a.effect2Type, b.effect2Type);
  EXPECT_EQ(a.fixedAngle, b.fixedAngle);
  EXPECT_FLOAT_EQ(a.angle, b.angle);
  EXPECT_EQ(a.border, b.border);
  EXPECT_FLOAT_EQ(a.borderWidth, b.borderWidth);
  EXPECT_EQ(a.borderColor.red, b.borderColor.red);
  EXPECT_EQ(a.borderColor.green, b.borderColor.green);
  EXPECT_EQ(a.borderColor.blue, b.borderColor.blue);
}

// Copies the bytes out of the stream's handle, so the result can be patched without touching the
// stream and does not depend on it afterwards.
std::vector<UInt8> Bytes(const LHandleStream& stream) {
  const UInt8* p = reinterpret_cast<const UInt8*>(*stream.GetDataHandle());
  return std::vector<UInt8>(p, p + stream.GetLength());
}

// The caller owns the returned stream. Writing leaves the marker at the end, so it is put back to
// 0 for reading; an empty vector gives a stream of length 0.
LHandleStream* StreamOf(const std::vector<UInt8>& bytes) {
  auto* stream = new LHandleStream();
  if (!bytes.empty()) stream->WriteBlock(bytes.data(), SInt32(bytes.size()));
  stream->SetMarker(0);
  return stream;
}

TEST(FXBrushSettingsStream, RoundTripsInBothByteOrders) {
  for (auto order : {LStream::ByteOrder::BigEndian, LStream::ByteOrder::Native}) {
    const FXBrushSettings written = SampleSettings();
    LHandleStream stream;
    stream.SetByteOrder(order);
    WriteFXBrushSettings(written, stream);
    // 127 bytes are fixed, the name's length byte among them, and "Chalk" adds 5.
    EXPECT_EQ(stream.GetLength(), 127 + 5);
    stream.SetMarker(0);
    FXBrushSettings read;
    ReadFXBrushSettings(read, stream);
    // Being at the end shows that the reader consumed exactly what the writer produced.
    EXPECT_TRUE(stream.AtEnd());
    ExpectSameFields(read, written);
  }
}

TEST(FXBrushSettingsStream, EmptyNameTakes127BigEndianBytes) {
  FXBrushSettings s = SampleSettings();
  s.name[0] = 0;
  LHandleStream stream;
  // No byte order is set here, so the layout checked below is the one a new stream uses.
  WriteFXBrushSettings(s, stream);
  const std::vector<UInt8> b = Bytes(stream);
  ASSERT_EQ(b.size(), 127u);
  // version 0, empty name, the two flags, then the pattern source 4 big-endian.
  EXPECT_EQ(std::vector<UInt8>(b.begin(), b.begin() + 11),
            (std::vector<UInt8>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4}));
  // colorA red, the first colour channel, high byte first.
  EXPECT_EQ(b[11], 0x11);
  // Offset 11 is where the colours start: 4 bytes of version, 1 of name length, 2 flags and 4 of
  // pattern source.
  EXPECT_EQ(b[12], 0x00);
  // The border colour's blue closes the record.
  EXPECT_EQ(b[125], 0x99);
  EXPECT_EQ(b[126], 0x00);
}

TEST(FXBrushSettingsStream, VersionsAboveZeroAreRefusedBeforeAnyField) {
  struct Case {
    SInt32 version;
    bool read;
    const char* shown;
  };
  // The version is signed, and negative values are accepted like 0. The refusal message groups its
  // digits, so the largest value is expected with commas.
  for (const Case c : {Case{0, true, ""}, Case{-1, true, ""}, Case{-70000, true, ""},
                       Case{1, false, "1"}, Case{0x7FFFFFFF, false, "2,147,483,647"}}) {
    SCOPED_TRACE(c.version);
    LHandleStream written;
    WriteFXBrushSettings(SampleSettings(), written);
    std::vector<UInt8> b = Bytes(written);
    // Overwrites the version in place, high byte first. Going through UInt32 makes the right
    // shifts well defined for negative versions.
    b[0] = UInt8(UInt32(c.version) >> 24);
    b[1] = UInt8(UInt32(c.version) >> 16);
    b[2] = UInt8(UInt32(c.version) >> 8);
    b[3] = UInt8(c.version);
    std::unique_ptr<LHandleStream> in(StreamOf(b));
    FXBrushSettings read;
    // 55 differs from the stored 12, so it tells whether the reader reached the size field.
    read.sizeA = 55;
    if (c.read) {
      ReadFXBrushSettings(read, *in);
      EXPECT_FLOAT_EQ(read.sizeA, 12);
      continue;
    }
    try {
      ReadFXBrushSettings(read, *in);
      ADD_FAILURE() << "version " << c.version << " was read";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), -1);
      EXPECT_EQ(std::string(e.what()),
                std::string("FX brush settings: version ") + c.shown + ", 0 or below allowed");
    }
    EXPECT_FLOAT_EQ(read.sizeA, 55);  // untouched
    // Only the 4 version bytes have been consumed when the exception leaves the reader.
    EXPECT_EQ(in->GetMarker(), 4);
  }
}

TEST(FXBrushSettingsStream, AShortStreamFailsAtEveryLength) {
  LHandleStream written;
  WriteFXBrushSettings(SampleSettings(), written);
  const std::vector<UInt8> whole = Bytes(written);
  // Tries every proper prefix, from no bytes to 131 of the 132, so a cut inside a field counts as
  // well as one between two fields.
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    std::unique_ptr<LHandleStream> in(
        StreamOf(std::vector<UInt8>(whole.begin(), whole.begin() + n)));
    FXBrushSettings read;
    EXPECT_THROW(ReadFXBrushSettings(read, *in), LException);
  }
}

TEST(FXBrushSettingsStream, AnyNonZeroFlagByteReadsAsSet) {
  FXBrushSettings s = SampleSettings();
  s.name[0] = 0;
  LHandleStream written;
  WriteFXBrushSettings(s, written);
  std::vector<UInt8> b = Bytes(written);
  // The offsets hold because the name is empty: the flags follow the 4 version bytes and the
  // length byte. From 111 on come the angle flag, 4 bytes of angle, the border flag at 116, 4
  // bytes of width and 6 of colour, which ends at 127.
  b[5] = 0x80;   // colorizeA
  b[6] = 7;      // colorizeB
  b[111] = 2;    // fixedAngle
  b[116] = 255;  // border
  std::unique_ptr<LHandleStream> in(StreamOf(b));
  FXBrushSettings read;
  ReadFXBrushSettings(read, *in);
  EXPECT_EQ(read.colorizeA, 1);
  EXPECT_EQ(read.colorizeB, 1);
  EXPECT_EQ(read.fixedAngle, 1);
  EXPECT_EQ(read.border, 1);
  // Correct neighbours confirm that each flag took one byte and the patches hit nothing else.
  EXPECT_FLOAT_EQ(read.angle, 120);
  EXPECT_FLOAT_EQ(read.borderWidth, 7);
}

// The two scales run in opposite directions: the engine value is 999 less 9.99 per percent, so 25
// gives 999 - 249.75 = 749.25.
TEST(FXBrushSettingsSpacing, ConvertsBothWays) {
  EXPECT_DOUBLE_EQ(SpacingPercentToFX(0), 999);
  EXPECT_DOUBLE_EQ(SpacingPercentToFX(100), 0);
  EXPECT_DOUBLE_EQ(SpacingPercentToFX(25), 749.25);
  EXPECT_DOUBLE_EQ(SpacingFXToPercent(999), 0);
  EXPECT_DOUBLE_EQ(SpacingFXToPercent(0), 100);
  EXPECT_NEAR(SpacingFXToPercent(749.25f), 25, 1e-9);
}

class FXBrushSettingsEngine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FXEngineStartup(), 0); }
  void TearDown() override { FXEngineShutdown(); }
};

TEST_F(FXBrushSettingsEngine, ApplyThenCaptureGivesTheRecordBack) {
  const FXBrushSettings applied = SampleSettings();
  ApplyFXBrushSettings(applied);
  FXBrushSettings captured;
  std::memcpy(captured.name,
              "\x05"
              "Chalk",
              6);  // capture leaves the name alone
  // The name has no place in the engine, so the copy above is what lets the whole record be
  // compared.
  CaptureFXBrushSettings(captured);
  ExpectSameFields(captured, applied);
  EXPECT_EQ(FXEngineGetDynamics(5), 1);  // feather source into the feather slot
  EXPECT_EQ(FXEngineGetDynamics(7), 2);  // effect 2 source into the effect 2 slot
}

TEST_F(FXBrushSettingsEngine, ColoursKeepTheirHighBytesAndAlphaComesFromOpacity) {
  FXBrushSettings s = SampleSettings();
  // 65535 has the high byte 255 and 32768 has 128. Captured again, the bytes return as 255 x 256 =
  // 65280 and 128 x 256 = 32768, so the low byte is lost.
  s.colorA = {65535, 32768, 0};
  s.opacityA = 50;
  s.opacityB = 100;
  ApplyFXBrushSettings(s);
  uint8_t bgra[4];
  FXEngineGetColor(bgra, 0);
  EXPECT_EQ(bgra[2], 255);
  EXPECT_EQ(bgra[1], 128);
  EXPECT_EQ(bgra[0], 0);
  // 255 x 50 / 100 = 127.5, which is cut rather than rounded.
  EXPECT_EQ(bgra[3], 127);  // 50 % truncated
  FXEngineGetColor(bgra, 1);
  EXPECT_EQ(bgra[3], 255);
  FXBrushSettings c;
  CaptureFXBrushSettings(c);
  EXPECT_EQ(c.colorA.red, 65280);
  EXPECT_EQ(c.colorA.green, 32768);
  EXPECT_EQ(c.colorA.blue, 0);
  EXPECT_FLOAT_EQ(c.opacityA, 50);  // read on its own, not from the alpha byte
  // Out-of-range opacities reach the engine clamped, and the alpha byte stays in range.
  s.opacityA = 250;
  s.opacityB = -30;
  ApplyFXBrushSettings(s);
  FXEngineGetColor(bgra, 0);
  EXPECT_EQ(bgra[3], 255);
  FXEngineGetColor(bgra, 1);
  EXPECT_EQ(bgra[3], 0);
  EXPECT_EQ(FXEngineGetOpacity(0), 100);
  EXPECT_EQ(FXEngineGetOpacity(1), 0);
}

TEST_F(FXBrushSettingsEngine, SpacingGoesInAsEngineUnits) {
  FXBrushSettings s = SampleSettings();
  s.spacingA = 25;
  ApplyFXBrushSettings(s);
  EXPECT_DOUBLE_EQ(FXEngineGetSpacing(0), 749.25);
  FXBrushSettings c;
  CaptureFXBrushSettings(c);
  EXPECT_NEAR(c.spacingA, 25, 1e-4);
}

TEST_F(FXBrushSettingsEngine, AClearAngleOrBorderFlagKeepsTheEnginesValues) {
  FXBrushSettings s = SampleSettings();
  s.fixedAngle = 1;
  s.angle = 30;
  s.border = 1;
  s.borderWidth = 12;
  s.borderColor = {0x1200, 0x3400, 0x5600};
  ApplyFXBrushSettings(s);
  // With both flags clear, the second apply turns the features off but must not pass on its 90, 99
  // or white. The capture therefore shows clear flags beside the first record's values.
  s.fixedAngle = 0;
  s.angle = 90;
  s.border = 0;
  s.borderWidth = 99;
  s.borderColor = {0xFF00, 0xFF00, 0xFF00};
  ApplyFXBrushSettings(s);
  FXBrushSettings c;
  CaptureFXBrushSettings(c);
  EXPECT_EQ(c.fixedAngle, 0);
  EXPECT_FLOAT_EQ(c.angle, 30);
  EXPECT_EQ(c.border, 0);
  EXPECT_FLOAT_EQ(c.borderWidth, 12);
  EXPECT_EQ(c.borderColor.red, 0x1200);
  EXPECT_EQ(c.borderColor.green, 0x3400);
  EXPECT_EQ(c.borderColor.blue, 0x5600);
}

}  // namespace
