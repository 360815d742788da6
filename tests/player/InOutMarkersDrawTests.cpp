// The in/out markers as they are drawn: each bracket at the place of its frame number itself,
// not counted from the scale's first frame.
#include <gtest/gtest.h>

#include "player/InOutMarkers.h"
#include "tests/ui/UITestSupport.h"

namespace {

class InOutMarkersDraw : public uitest::ControlsFixture {};

TEST_F(InOutMarkersDraw, EachMarkerSitsAtItsFrameNumbersPlace) {
  // 210 wide at (10, 30): 204 usable pixels, 2.04 a frame over frames 51 to 150.
  SPaneInfo info = Info(10, 30, 210, 12, 'InOt');
  info.visible = true;
  info.enabled = true;
  auto* markers = new InOutMarkers(info);
  markers->SetActive(true);
  markers->SetFrames(51, 150, 60, 100);
  markers->Draw(nullptr);
  constexpr UInt32 kInGreen = 0x009000, kOutRed = 0xC00000;
  struct Case {
    const char* what;
    SInt16 h;
    UInt32 colour;
    bool is;
  } cases[] = {
      {"in bracket's bar at 60 x 2.04", SInt16(10 + 122), kInGreen, true},
      {"in bracket counted from frame 51", SInt16(10 + 20), kInGreen, false},
      {"out bracket's bar at 100 x 2.04 + 5", SInt16(10 + 204 + 5), kOutRed, true},
      {"out bracket counted from frame 51", SInt16(10 + 102 + 5), kOutRed, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelAt(c.h, 36) == c.colour, c.is) << c.what;
  EXPECT_EQ(markers->InLeft(), 122);
  EXPECT_EQ(markers->OutLeft(), 204);
  EXPECT_EQ(markers->GetClassID(), ClassIDT('InOt'));
}

}  // namespace
