/*
 * Checks the way from PICT file bytes to a picture to a port, and the exchange of brush tips
 * between ports and the engine. Refusals come in two forms: the picture functions return nothing
 * and fill an error text, while the tip functions throw. Both are compared word for word, so a
 * changed message breaks a test. The fixture keeps the engine running and sets the memory budget
 * for ports before any is made.
 */
#include "paint/fxbrush/FXPatternPorts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"

namespace {

// The budget is 64 x 1,048,576 bytes. Ports are purged before the engine shuts down, so that one
// test's memory does not count in the next.
class FXPatternPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FXEngineStartup(), 0);
    SetGWorldBudgetForTesting(64u << 20);
  }
  void TearDown() override {
    PurgePorts(kPurgeAllBytes);
    FXEngineShutdown();
  }
};

// Header, size word and frame; `drawing` after them.
std::vector<UInt8> PictFile(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right,
                            const std::vector<UInt8>& drawing = {}) {
  // 512 zero bytes, then five big-endian words: 522 bytes, the least the reader takes. The first
  // word, the size, is left 0. Going through UInt16 keeps the bits of negative sides, so -32768
  // becomes 80 00.
  std::vector<UInt8> bytes(512, 0);
  for (SInt16 word : {SInt16(0), top, left, bottom, right}) {
    bytes.push_back(UInt8(UInt16(word) >> 8));
    bytes.push_back(UInt8(word));
  }
  bytes.insert(bytes.end(), drawing.begin(), drawing.end());
  return bytes;
}

// Puts code and message into one string. A call that does not throw gives text too, so a missing
// refusal shows up as an ordinary mismatch.
std::string Words(const std::function<void()>& f) {
  try {
    f();
  } catch (const LException& e) {
    return std::to_string(e.GetErrorCode()) + " " + e.what();
  }
  return "no throw";
}

TEST_F(FXPatternPortsTest, AFileShorterThanTheHeaderAndFrameIsRefused) {
  // 521 is the last size refused, one byte below the limit. tooShort starts out wrong here and
  // below, so the call has to set it.
  for (size_t size : {size_t(0), size_t(100), size_t(521)}) {
    SCOPED_TRACE(size);
    const std::vector<UInt8> bytes(size, 0);
    ErrorText why;
    bool tooShort = false;
    EXPECT_EQ(FXPatternPictureFromFileBytes(bytes.data(), size, why, tooShort), nullptr);
    EXPECT_TRUE(tooShort);
    EXPECT_EQ(std::string(why.c_str()),
              "PICT file: " + std::to_string(size) + " bytes, at least 522 allowed");
  }
  const std::vector<UInt8> bytes = PictFile(1, 2, 3, 4);
  ErrorText why;
  bool tooShort = true;
  PicHandle picture = FXPatternPictureFromFileBytes(bytes.data(), bytes.size(), why, tooShort);
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(tooShort);
  // 522 - 512 = 10: the handle holds the picture without the file header.
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(picture)), 10);
  Rect frame{};
  EXPECT_EQ(GetPictureFrame(picture, &frame), noErr);
  EXPECT_EQ(frame.right, 4);
  KillPicture(picture);
}

TEST_F(FXPatternPortsTest, APictureFrameOutsideTheLimitsMakesNoPort) {
  struct Case {
    SInt16 top, left, bottom, right;
    const char* words;
  };
  // These files are long enough, so the first step succeeds and the frame is judged only when the
  // port is made. Sizes are given as width x height: 20 - 9 = 11 and 3 - 9 = -6. The tall frame,
  // 32767 + 32768 = 65,535, would wrap to -1 in 16 bits.
  const Case cases[] = {
      {0, 0, 0, 5, "FX pattern: picture frame 5 x 0, 1 to 4,096 pixels a side allowed"},
      {9, 9, 3, 20, "FX pattern: picture frame 11 x -6, 1 to 4,096 pixels a side allowed"},
      {-32768, 0, 32767, 1,
       "FX pattern: picture frame 1 x 65,535, 1 to 4,096 pixels a side allowed"},
      {0, 0, 4097, 1, "FX pattern: picture frame 1 x 4,097, 1 to 4,096 pixels a side allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const std::vector<UInt8> bytes = PictFile(c.top, c.left, c.bottom, c.right);
    ErrorText why;
    bool tooShort = false;
    PicHandle picture = FXPatternPictureFromFileBytes(bytes.data(), bytes.size(), why, tooShort);
    ASSERT_NE(picture, nullptr);
    const GrPortPtr port = FXPatternPortFromPicture(picture, why);
    EXPECT_TRUE(port.IsEmpty());
    EXPECT_EQ(std::string(why.c_str()), c.words);
    // The picture still belongs to the caller after the refusal.
    KillPicture(picture);
  }
}

TEST_F(FXPatternPortsTest, TipPortsGoBothWaysAndRefuseWhatTheyCannotTake) {
  GrPortPtr tip;
  GetFXBrushTipPort(0, tip);
  ASSERT_FALSE(tip.IsEmpty());
  EXPECT_EQ(tip->GetWidth(), 32);
  EXPECT_EQ(tip->GetPixelFormat(), kPixelFormatBGRA);
  // tip still holds the port from the first call; a filled port is refused, not replaced.
  EXPECT_EQ(Words([&] { GetFXBrushTipPort(0, tip); }),
            "-1 FX brush tip: the port to fill is not empty");

  GrPortPtr argb;
  GraphicPort::NewOffscreen(argb, Rect{0, 0, 2, 2}, 32, 0, 1);
  EXPECT_EQ(Words([&] { SetFXBrushTipFromPort(1, argb, true); }),
            "-1 FX brush tip: port format 32, only 'BGRA' taken");

  // A 3 x 2 port at (4, 7) with alpha 9 becomes end B's tip; without useAlpha it is opaque.
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{7, 4, 9, 7}, kPixelFormatBGRA, 0, 1);
  {
    // The inner scope releases the write lock before the port is handed to the engine.
    StLockPxls lock(port, kLockWrite, kLockWait);
    for (SInt32 v = 0; v < 2; ++v) {
      // Rows are stepped by the port's own row bytes, which may be more than 3 x 4.
      UInt8* row = reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + v * port->GetRowBytes();
      for (SInt32 h = 0; h < 3; ++h) {
        // Blue carries the position, 10 x row + column, so row 1, column 2 reads back as 12 only
        // if neither offset nor stride is off.
        row[4 * h] = UInt8(10 * v + h);
        row[4 * h + 1] = 1;
        row[4 * h + 2] = 2;
        row[4 * h + 3] = 9;
      }
    }
  }
  for (bool useAlpha : {true, false}) {
    SetFXBrushTipFromPort(1, port, useAlpha);
    // Declared inside the loop because each call needs an empty port.
    GrPortPtr back;
    GetFXBrushTipPort(1, back);
    ASSERT_EQ(back->GetWidth(), 3);
    ASSERT_EQ(back->GetHeight(), 2);
    StPxlReader<UInt8> reader(back);
    EXPECT_EQ(reader.Row(1)[4 * 2], 12);
    EXPECT_EQ(reader.Row(1)[4 * 2 + 3], useAlpha ? 9 : 255);
  }
  int32_t w = 0, h = 0;
  FXEngineGetPatternSize(&w, &h, 0);  // end A untouched
  EXPECT_EQ(w, 32);
}

}  // namespace
