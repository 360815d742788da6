/*
 * Runs compression, picture capture and a selector-to-colour lookup, and checks both the answer
 * and what the call leaves behind. The first two tests work on a port with random pixels and
 * compare its state before and after: pixels and change count in one, bottlenecks and current port
 * in the other. The compression calls depend on their order, since the size bound from the first
 * sizes the buffer of the second. The picture test collects its bytes in a file-level vector that
 * it clears first.
 */
#include <vector>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/SystemColors.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

using OneCallTest = PortTest;

// The compression calls page a port in before they read it, and a refusal of the Image Compression
// Manager arrives as an LException with its code.
TEST_F(OneCallTest, CompressionPagesInAndThrowsTheManagersResult) {
  GrPortPtr port = NewPort(64, 48);
  port_test::FillRandom(port, 3);
  const port_test::PortBytes before = port_test::Snapshot(port);
  ASSERT_TRUE(port_test::PageOutNow(port));
  ASSERT_FALSE(port->HoldsPixels());

  Rect bounds = port->Bounds();
  SInt32 max = 0;
  port->GetMaxCompressionSize(&bounds, 32, codecLosslessQuality, kAnimationCodecType, anyCodec,
                              &max);
  EXPECT_GT(max, 64 * 48 * 4);
  EXPECT_TRUE(port->HoldsPixels());
  EXPECT_EQ(port_test::Snapshot(port).bytes, before.bytes);

  // Paged out a second time so that CompressImage, too, starts from a port without pixels.
  ASSERT_TRUE(port_test::PageOutNow(port));
  std::vector<UInt8> data(static_cast<size_t>(max));
  // Four bytes are far too few for an ImageDescription: the compressor resizes the handle, which
  // is why width, height and dataSize can be read afterwards.
  auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
  const UInt32 changes = port->GetChangeCount();
  port->CompressImage(&bounds, codecLosslessQuality, kAnimationCodecType, desc,
                      reinterpret_cast<Ptr>(data.data()));
  EXPECT_EQ((**desc).width, 64);
  EXPECT_EQ((**desc).height, 48);
  EXPECT_GT((**desc).dataSize, 0);
  EXPECT_EQ(port->GetChangeCount(), changes) << "compressing is a read";

  EXPECT_EQ(ThrownCode([&] {
              port->GetMaxCompressionSize(&bounds, 16, 0, kAnimationCodecType, anyCodec, &max);
            }),
            noCodecErr);
  Rect empty{0, 0, 0, 0};
  EXPECT_EQ(ThrownCode([&] {
              port->CompressImage(&empty, 0, kRawCodecType, desc,
                                  reinterpret_cast<Ptr>(data.data()));
            }),
            paramErr);
  DisposeHandle(reinterpret_cast<Handle>(desc));
}

// File-level because the procedure's signature has no room for a context pointer.
std::vector<UInt8> gPictureBytes;
// Appends, since count is a signed 16-bit number and a larger picture must arrive over several
// calls.
void CollectPictureBytes(const void* data, SInt16 count) {
  const UInt8* p = static_cast<const UInt8*>(data);
  gPictureBytes.insert(gPictureBytes.end(), p, p + count);
}

// A picture recorded in the port hands its bytes to the installed procedure; the port's own
// bottlenecks and the current port are back after the scope, also when the constructor refuses.
TEST_F(OneCallTest, PicProcReceivesTheRecordedPictureForTheScope) {
  GrPortPtr port = NewPort(16, 8);
  port_test::FillRandom(port, 5);
  CGrafPtr before = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&before, &device);
  CQDProcsPtr ownProcs = GetPortGrafProcs(port->GetColorPort());
  gPictureBytes.clear();
  {
    StSetPicProc scope(port, &CollectPictureBytes);
    EXPECT_NE(GetPortGrafProcs(port->GetColorPort()), ownProcs);
    PicHandle picture = port->MakePicture();
    ASSERT_NE(picture, nullptr);
    KillPicture(picture);
  }
  EXPECT_GT(gPictureBytes.size(), size_t(16 * 8)) << "the pixels pass through the procedure";
  EXPECT_EQ(GetPortGrafProcs(port->GetColorPort()), ownProcs);
  CGrafPtr after = nullptr;
  GetGWorld(&after, &device);
  EXPECT_EQ(after, before);

  // A constructor that throws gets no destructor call, so it must itself put back whatever it
  // changed before it refused.
  EXPECT_EQ(ThrownCode([] { StSetPicProc scope(EmptyGrPortPtr(), &CollectPictureBytes); }),
            kNilPointerError);
  GetGWorld(&after, &device);
  EXPECT_EQ(after, before);
}

TEST(RGBColorTest, FromSelectorGivesTheFirstUIColourOrRed) {
  RGBColor face;
  GetUIColor(0, face);
  const RGBColor one = RGBColor::FromSelector(1);
  EXPECT_EQ(one.red, face.red);
  EXPECT_EQ(one.green, face.green);
  EXPECT_EQ(one.blue, face.blue);
  // 0 and 2 are the neighbours of selector 1; selector 0 is red although UI colour 0 answers to
  // selector 1.
  for (SInt32 selector : {0, 2, -1, 95}) {
    const RGBColor c = RGBColor::FromSelector(selector);
    EXPECT_EQ(c.red, 65535) << selector;
    EXPECT_EQ(c.green, 0) << selector;
    EXPECT_EQ(c.blue, 0) << selector;
  }
}

}  // namespace
