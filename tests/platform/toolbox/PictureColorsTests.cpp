// The colours and depth a picture draws with, collected by drawing it through collecting
// bottlenecks: each picture is recorded here with the drawing calls that make it, and the table
// held to the colours those calls used.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/PictureColors.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF}, kBlack{0, 0, 0}, kRed{0xFFFF, 0, 0},
    kGreen{0, 0xFFFF, 0}, kBlue{0, 0, 0xFFFF};

// A picture of a 16 x 16 frame recorded from `draw` on a 32-bit world; null when it failed.
struct Recorded {
  explicit Recorded(const std::function<void(GWorldPtr)>& draw, OSType format = k32ARGBPixelFormat)
      : bounds{0, 0, 16, 16} {
    GetGWorld(&savedPort, &savedDevice);
    EXPECT_EQ(QTNewGWorld(&world, format, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    picture = OpenPicture(&bounds);
    if (picture != nullptr) {
      draw(world);
      ClosePicture();
    }
  }
  ~Recorded() {
    if (picture != nullptr) KillPicture(picture);
    SetGWorld(savedPort, savedDevice);
    if (world != nullptr) DisposeGWorld(world);
  }
  Rect bounds;
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  PicHandle picture = nullptr;
};

struct Collected {
  std::vector<RGBColor> colours;
  SInt16 depth = -1, direct = -1;
  bool ok = false;
  UInt16 flags = 0;
};

// Collected on a port of its own whose pixels must stay as they are.
Collected Collect(PicHandle picture) {
  Collected c;
  GWorldPtr port = nullptr;
  const Rect r{0, 0, 16, 16};
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  EXPECT_EQ(QTNewGWorld(&port, k32ARGBPixelFormat, &r, nullptr, nullptr, 0), noErr);
  SetGWorld(port, nullptr);
  PixMapPtr pm = *GetGWorldPixMap(port);
  const auto* pixels = reinterpret_cast<const uint8_t*>(pm->baseAddr);
  const std::vector<uint8_t> before(pixels, pixels + 16 * QTGetPixMapPtrRowBytes(pm));
  CTabHandle table = CollectPictureColors(picture, &c.depth, &c.direct);
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + before.size()), before) << "the port was drawn";
  EXPECT_EQ(GetPortGrafProcs(port), nullptr) << "the collecting procedures stayed on the port";
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(port);
  if (table == nullptr) return c;
  c.ok = true;
  c.flags = (**table).ctFlags;
  EXPECT_EQ(GetHandleSize(Handle(table)), 8 + 8 * (Size((**table).ctSize) + 1));
  for (SInt32 i = 0; i <= (**table).ctSize; ++i) {
    EXPECT_EQ((**table).ctTable[i].value, 0) << i;
    c.colours.push_back((**table).ctTable[i].rgb);
  }
  DisposeCTable(table);
  return c;
}

std::string Names(const std::vector<RGBColor>& colours) {
  std::string s;
  char one[24];
  for (const RGBColor& c : colours) {
    std::snprintf(one, sizeof one, "%04X%04X%04X ", c.red, c.green, c.blue);
    s += one;
  }
  return s;
}

TEST(PictureColors, EachDrawingCallAddsItsColoursOnceAfterWhiteAndBlack) {
  struct Case {
    const char* name;
    std::function<void(GWorldPtr)> draw;
    std::vector<RGBColor> colours;  // after white and black
  };
  const Rect box{2, 2, 10, 10};
  const Case cases[] = {
      {"a black line on white",
       [](GWorldPtr) {
         MoveTo(1, 1);
         MacLineTo(12, 12);
       },
       {}},
      {"the same red rectangle painted five times",
       [&](GWorldPtr) {
         RGBForeColor(&kRed);
         for (int i = 0; i < 5; ++i) PaintRect(&box);
       },
       {kRed}},
      {"a framed oval and a painted round rect: the pen's colours",
       [&](GWorldPtr) {
         RGBForeColor(&kRed);
         RGBBackColor(&kGreen);
         FrameOval(&box);
         PaintRoundRect(&box, 3, 3);
       },
       {kRed, kGreen}},
      {"an erase: the background only",
       [&](GWorldPtr) {
         RGBForeColor(&kRed);
         RGBBackColor(&kBlue);
         EraseRect(&box);
       },
       {kBlue}},
      {"an invert: nothing",
       [&](GWorldPtr) {
         RGBForeColor(&kRed);
         RGBBackColor(&kBlue);
         InvertOval(&box);
       },
       {}},
      {"a filled arc: the fill pattern's colours",
       [&](GWorldPtr) {
         RGBForeColor(&kBlue);
         RGBBackColor(&kRed);
         Pattern solid;
         for (auto& b : solid.pat) b = 0xFF;
         FillArc(&box, 0, 90, &solid);
       },
       {kBlue, kRed}},
      {"a line in green",
       [](GWorldPtr) {
         RGBForeColor(&kGreen);
         MoveTo(0, 0);
         MacLineTo(15, 3);
       },
       {kGreen}},
      {"text: the foreground and background",
       [](GWorldPtr) {
         RGBForeColor(&kBlue);
         RGBBackColor(&kGreen);
         MoveTo(1, 12);
         MacDrawText("Ab", 0, 2);
       },
       {kBlue, kGreen}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded r(c.draw);
    ASSERT_NE(r.picture, nullptr);
    const Collected got = Collect(r.picture);
    ASSERT_TRUE(got.ok);
    std::vector<RGBColor> want = {kWhite, kBlack};
    want.insert(want.end(), c.colours.begin(), c.colours.end());
    EXPECT_EQ(Names(got.colours), Names(want));
    EXPECT_EQ(got.depth, 1);
    EXPECT_EQ(got.direct, 0);
    EXPECT_EQ(got.flags, 0x8000);
  }
}

TEST(PictureColors, PixelMapsGiveTheirDepthAndIndexedOnesTheirTable) {
  // A 32-bit pixel map: depth 32, direct, no colours of its own.
  {
    Recorded r([](GWorldPtr world) {
      const Rect all{0, 0, 16, 16};
      const BitMap* bits = GetPortBitMapForCopyBits(world);
      CopyBits(bits, bits, &all, &all, srcCopy, nullptr);
    });
    ASSERT_NE(r.picture, nullptr);
    const Collected got = Collect(r.picture);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.depth, 32);
    EXPECT_EQ(got.direct, 1);
    EXPECT_EQ(Names(got.colours), Names({kWhite, kBlack}));
  }
  // An 8-bit grey pixel map: depth 8, its 256 greys, white and black once each.
  {
    Recorded r(
        [](GWorldPtr world) {
          const Rect all{0, 0, 16, 16};
          const BitMap* bits = GetPortBitMapForCopyBits(world);
          CopyBits(bits, bits, &all, &all, srcCopy, nullptr);
        },
        k8IndexedGrayPixelFormat);
    ASSERT_NE(r.picture, nullptr);
    const Collected got = Collect(r.picture);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.depth, 8);
    EXPECT_EQ(got.direct, 0);
    ASSERT_EQ(got.colours.size(), 256u);
    for (const RGBColor& c : got.colours) {
      EXPECT_EQ(c.red, c.green);
      EXPECT_EQ(c.green, c.blue);
    }
  }
}

TEST(PictureColors, RunningOutOfMemoryWhileTheTableGrowsGivesNull) {
  Recorded r([](GWorldPtr) {
    const Rect box{1, 1, 4, 4};
    for (UInt16 i = 0; i < 40; ++i) {
      const RGBColor c{UInt16(0x1000 + i * 0x100), 0x2000, 0x3000};
      RGBForeColor(&c);
      PaintRect(&box);
    }
  });
  ASSERT_NE(r.picture, nullptr);
  // The table of 42 entries takes 8 + 8 x 42 bytes: one byte less and its last growth fails.
  SetMemoryFailureLimitForTesting(8 + 8 * 42 - 1);
  const Collected short1 = Collect(r.picture);
  SetMemoryFailureLimitForTesting(8 + 8 * 42);
  const Collected enough = Collect(r.picture);
  SetMemoryFailureLimitForTesting(-1);
  EXPECT_FALSE(short1.ok);
  ASSERT_TRUE(enough.ok);
  EXPECT_EQ(enough.colours.size(), 42u);
}

}  // namespace
