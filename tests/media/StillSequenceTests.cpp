// Still footage: how far a numbered run reaches (gaps, frame 0, widths, numbered folders), clips
// made from PNG, TIFF and PICT sequences with the pixels of each frame, and damaged frames.
#include "media/StillSequenceImporter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/movie/GraphicsImport.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/platform/movie/MovieTestSupport.h"

namespace {

TEST(SequenceRun, ReachesAsFarAsTheFilesGo) {
  struct Case {
    SInt32 opened;
    std::set<SInt32> files;
    SInt32 first, last;
  };
  const Case cases[] = {
      {5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 10},
      {0, {0}, 0, 0},
      {3, {0, 1, 2, 3}, 0, 3},
      {57, {}, 57, 57},  // the opened file itself counts even when the test misses it
      {15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 11, 20},
  };
  for (const Case& c : cases) {
    NameBreakdownRecord name;
    name.number = c.opened;
    name.width = 4;
    const SequenceRun run =
        FindSequenceRun(name, true, [&](SInt32 n) { return c.files.count(n) != 0; });
    EXPECT_EQ(run.first, c.first) << c.opened;
    EXPECT_EQ(run.last, c.last) << c.opened;
  }
  NameBreakdownRecord single;
  single.number = 1;
  const SequenceRun one = FindSequenceRun(single, false, [](SInt32) { return true; });
  EXPECT_EQ(one.first, 1);
  EXPECT_EQ(one.last, 1);
}

class StillFootageTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    for (OSType t : {OSType('PNGf'), OSType('TIFF'), OSType('PICT')})
      RegisterImporter(t, MakeStillSequenceImporter);
  }
  static TestFrame Pattern(SInt16 w, SInt16 h, int frame) {
    TestFrame f;
    f.width = w;
    f.height = h;
    f.bgra.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        UInt8* p = f.At(x, y);
        p[0] = UInt8(frame * 20 + x);
        p[1] = UInt8(frame * 3 + y * 9);
        p[2] = UInt8(200 - frame);
        p[3] = 0xFF;
      }
    return f;
  }
  void WriteStill(OSType type, const std::string& name, const TestFrame& f) {
    FrameWorld world(f);
    GraphicsExportComponent ge = nullptr;
    ASSERT_EQ(OpenADefaultComponent(GraphicsExporterComponentType, type, &ge), noErr);
    const FSSpec spec = mDir.Spec(name);
    ASSERT_EQ(GraphicsExportSetInputGWorld(ge, world.world()), noErr);
    ASSERT_EQ(GraphicsExportSetOutputFile(ge, &spec), noErr);
    UInt32 written = 0;
    ASSERT_EQ(GraphicsExportDoExport(ge, &written), noErr);
    CloseComponent(ge);
  }
};

TEST_F(StillFootageTest, ASequenceBecomesAClipWithEachFramesPixels) {
  struct Format {
    OSType type;
    const char* extension;
  };
  for (const Format& f : {Format{'PNGf', ".png"}, Format{'TIFF', ".tif"}, Format{'PICT', ".pct"}}) {
    SCOPED_TRACE(f.extension);
    const std::string stem = std::string("seq") + (f.extension + 1);
    for (int n = 1; n <= 10; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%04d%s", stem.c_str(), n, f.extension);
      WriteStill(f.type, name, Pattern(6, 4, n));
    }
    if (f.type == 'PNGf') {
      // Also a seed of the still importer's fuzz target: the one seed this writer made.
      std::ifstream seed(std::string(VISTREL_MEDIA_DATA) + "/../stills/written-6x4.png",
                         std::ios::binary);
      EXPECT_EQ(mDir.Read(stem + "0004" + f.extension),
                std::vector<uint8_t>(std::istreambuf_iterator<char>(seed), {}));
    }
    std::unique_ptr<Clip> clip(new Clip(mDir.Spec(stem + "0004" + f.extension), f.type));
    EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 10}));
    EXPECT_EQ(clip->GetFrameBounds().right, 6);
    EXPECT_EQ(clip->GetFrameBounds().bottom, 4);
    for (int n : {1, 7, 10}) EXPECT_EQ(PortBytes(clip->GetFrame(n)), Pattern(6, 4, n).bgra) << n;
  }
}

TEST_F(StillFootageTest, NumberedFoldersAreOneFramePerFolder) {
  for (int n : {2, 3, 4}) {
    std::filesystem::create_directories(mDir.Path("take" + std::to_string(n)));
    WriteStill('PNGf', "take" + std::to_string(n) + "/shot.png", Pattern(3, 2, n));
  }
  std::unique_ptr<Clip> clip(new Clip(mDir.Spec("take3/shot.png"), 'PNGf'));
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 2, 4}));
  for (int n : {2, 4}) EXPECT_EQ(PortBytes(clip->GetFrame(n)), Pattern(3, 2, n).bgra) << n;
}

TEST_F(StillFootageTest, ABadFrameIsAnErrorNamingFileFrameAndCause) {
  for (int n = 1; n <= 3; ++n)
    WriteStill('PNGf', "b" + std::to_string(n) + ".png", Pattern(4, 4, n));
  WriteStill('PNGf', "b4.png", Pattern(5, 4, 4));
  std::vector<uint8_t> truncated = mDir.Read("b2.png");
  truncated.resize(truncated.size() / 2);
  mDir.Write("b2.png", truncated);
  std::unique_ptr<Clip> clip(new Clip(mDir.Spec("b1.png"), 'PNGf'));
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 4}));
  const Thrown bad = ThrownError([&] { clip->GetFrame(2); });
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.why.find("b2.png\", frame 2: "), std::string::npos) << bad.why;
  const Thrown size = ThrownError([&] { clip->GetFrame(4); });
  EXPECT_NE(size.why.find("b4.png\", frame 4: 5 x 4 pixels, 4 x 4 expected"), std::string::npos)
      << size.why;
  EXPECT_EQ(clip->CountStoredFrames(), 0u);
  EXPECT_EQ(PortBytes(clip->GetFrame(3)), Pattern(4, 4, 3).bgra);
  // A damaged opened file makes no clip.
  EXPECT_NE(ThrownError([&] { Clip c(mDir.Spec("b2.png"), 'PNGf'); }).why.find("frame 2"),
            std::string::npos);
}

}  // namespace
