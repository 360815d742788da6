// A clip's alpha settings on the frames it reads from footage, and the way back: a film saved from
// such a clip writes its footage's alpha as the file had it, cut or whole.
#include <gtest/gtest.h>

#include "clip/RawFrameImporter.h"
#include "media/SaveJob.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

// Two pixels in file order (blue, green, red, alpha): half covered and fully covered.
const std::vector<UInt8> kPixels = {50, 100, 200, 128, 10, 20, 30, 255};

struct Px {
  UInt8 red, alpha;
};

// The two pixels of a port, red and alpha.
std::vector<Px> ReadPixels(const GrPortPtr& port) {
  StLockPxls lock(port, kLockRead, kLockWait);
  const ChannelOffsets* o = port->GetChannelOffsets();
  const UInt8* p = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  return {{p[o->red], p[o->alpha]}, {p[4 + o->red], p[4 + o->alpha]}};
}

class FootageAlphaTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterRawFrameImporter();
  }
  std::unique_ptr<Clip> FootageClip(bool hasAlpha, const std::vector<UInt8>& frame, UInt16 w,
                                    UInt16 h) {
    RawFootageHeader header;
    header.width = w;
    header.height = h;
    header.frameCount = 1;
    header.hasAlpha = hasAlpha;
    EXPECT_TRUE(WriteRawFootage(mDir.Path("shot.vraw"), header, {frame}));
    return std::make_unique<Clip>(mDir.Spec("shot.vraw"), kRawFootageType);
  }
  static void Interpret(Clip& clip, bool invert, SInt16 mode, UInt16 setAlpha,
                        const RGBColor& key) {
    ClipParams p;
    clip.GetSettings(p);
    p.invertAlpha = invert;
    p.alphaMode = UInt32(mode);
    p.setAlphaValue = setAlpha;
    p.premultiplyColor = key;
    ASSERT_EQ(clip.ApplySettings(p), noErr);
  }
};

TEST_F(FootageAlphaTest, EachModeWithAndWithoutInversionGivesTheFrameItsAlpha) {
  const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
  const struct {
    const char* what;
    bool hasAlpha, invert;
    SInt16 mode;
    std::vector<Px> expected;
  } cases[] = {
      {"kept", true, false, kAlphaStraight, {{200, 128}, {30, 255}}},
      {"inverted", true, true, kAlphaStraight, {{200, 127}, {30, 0}}},
      {"set", true, false, kAlphaSetTo, {{200, 0x40}, {30, 0x40}}},
      {"set after inverting", true, true, kAlphaSetTo, {{200, 0x40}, {30, 0x40}}},
      // White taken back out: 200 over white at 128 was (200·255 − 255·127) / 255 = 73 of colour,
      // 73·256 / 128 = 146 straight; a solid pixel keeps its colour.
      {"premultiplied with white", true, false, kAlphaPremultiply, {{146, 128}, {30, 255}}},
      // Inverted first: 127 and 0; a clear pixel loses the white it never had, down to 0.
      {"premultiplied after inverting", true, true, kAlphaPremultiply, {{145, 127}, {0, 0}}},
      {"no alpha, kept: opaque", false, true, kAlphaStraight, {{200, 255}, {30, 255}}},
      {"no alpha, set", false, false, kAlphaSetTo, {{200, 0x40}, {30, 0x40}}},
      {"no alpha, premultiplied: opaque", false, false, kAlphaPremultiply, {{200, 255}, {30, 255}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Clip> clip = FootageClip(c.hasAlpha, kPixels, 2, 1);
    Interpret(*clip, c.invert, c.mode, 0x40FF, kWhite);
    const std::vector<Px> got = ReadPixels(clip->GetFrame(1));
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].red, c.expected[i].red) << "pixel " << i;
      EXPECT_EQ(got[i].alpha, c.expected[i].alpha) << "pixel " << i;
    }
  }
}

TEST_F(FootageAlphaTest, AFailedReadIsStillInterpretedAndItsCodeKept) {
  std::unique_ptr<Clip> clip = FootageClip(false, kPixels, 2, 1);
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{0, 0, 1, 3}, kPixelFormatBGRA, 0, 1);  // the wrong size
  EXPECT_EQ(clip->ReadFootageFrame(1, port, false), paramErr);
  EXPECT_EQ(ReadPixels(port)[0].alpha, 255);
  EXPECT_EQ(ThrownCode([&] { ApplyFootageAlpha(GrPortPtr(), *clip); }), kNilPointerError);
}

// A film written from a clip that inverts its footage's alpha: the file's alpha comes back as it
// was, for the whole frame and for a cut put back into its footage frame.
TEST_F(FootageAlphaTest, ASavedFrameHoldsTheFootagesOwnAlpha) {
  std::vector<UInt8> frame;
  for (int i = 0; i < 16; ++i) frame.insert(frame.end(), {UInt8(i), 0, 0, UInt8(i * 16 + 3)});
  std::unique_ptr<Clip> clip = FootageClip(true, frame, 4, 4);
  Interpret(*clip, true, kAlphaStraight, 0xFFFF, RGBColor{});
  ASSERT_EQ(PortBytes(clip->GetFrame(1))[3], 255 - 3) << "the clip sees its alpha inverted";
  SaveFilm whole(ClipRef(clip.get()), kSaveKindCopy, nullptr, IOType());
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, clip->GetFullFrameRect(), kPixelFormatBGRA, 0, 1);
  ASSERT_EQ(whole.GetFrame(port, 1), 0);
  EXPECT_EQ(PortBytes(port), frame);

  // Cropped to the middle four pixels and merged back.
  ClipParams p;
  clip->GetSettings(p);
  p.proxyActive = true;
  p.proxyMode = kProxyCrop;
  p.proxyCropRect = Rect{1, 1, 3, 3};
  ASSERT_EQ(clip->ApplySettings(p), noErr);
  SaveFilm merged(ClipRef(clip.get()), kSaveKindCopy, nullptr, IOType());
  merged.mergeWithOriginal = true;
  GrPortPtr full;
  GraphicPort::NewOffscreen(full, clip->GetFullFrameRect(), kPixelFormatBGRA, 0, 1);
  ASSERT_EQ(merged.GetFrame(full, 1), 0);
  EXPECT_EQ(PortBytes(full), frame);
}

}  // namespace
