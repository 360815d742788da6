#include <gtest/gtest.h>

#include <string>

#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LWindow.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "viewers/GWorldView.h"

namespace {

class GWorldViewTest : public PortTest {
 protected:
  GWorldViewTest() : mView(Info()) {}
  static SPaneInfo Info() {
    SPaneInfo info;
    info.width = 40;
    info.height = 30;
    return info;
  }
  GWorldView mView;
};

TEST_F(GWorldViewTest, ShowsTheMainImageUntilTheSecondIsAskedFor) {
  const GrPortPtr main = NewPort(4, 3), second = NewPort(4, 3);
  mView.SetMainImage(main);
  EXPECT_FALSE(mView.IsSecondImageShown());
  EXPECT_EQ(mView.GetShownImage().Get(), main.Get());
  mView.SetSecondImage(second);
  EXPECT_FALSE(mView.IsSecondImageShown()) << "a second image alone changes nothing";
  mView.SetSecondImageShown(true);
  EXPECT_EQ(mView.GetShownImage().Get(), second.Get());
  mView.SetSecondImageShown(false);
  EXPECT_EQ(mView.GetShownImage().Get(), main.Get());
}

TEST_F(GWorldViewTest, ADragShowsTheSecondImageOnlyWhileItLastsAndOnlyWhenThereIsOne) {
  mView.SetMainImage(NewPort(4, 3));
  mView.BeginImageDrag();
  EXPECT_FALSE(mView.IsSecondImageShown()) << "no second image to show";
  mView.EndImageDrag();

  mView.SetSecondImage(NewPort(4, 3));
  mView.BeginImageDrag();
  EXPECT_TRUE(mView.IsSecondImageShown());
  mView.EndImageDrag();
  EXPECT_FALSE(mView.IsSecondImageShown());

  // The end of a drag puts the flag off even when a dialog had put it on.
  mView.SetSecondImageShown(true);
  mView.BeginImageDrag();
  mView.EndImageDrag();
  EXPECT_FALSE(mView.IsSecondImageShown());
}

}  // namespace

namespace {

std::string RectText(const Rect& r) {
  return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) +
         " " + std::to_string(r.right);
}

// A 320 x 240 image in the 40 x 30 pane fits at 8 image pixels a pane pixel. Zooming in halves
// the scale around the centre of what shows, down to 1/16; zooming out doubles it until the image
// fits again, where the pane is fitted and a further zoom out changes nothing.
TEST_F(GWorldViewTest, ZoomHalvesAndDoublesTheScaleAroundTheCentreWithinBothEnds) {
  mView.SetMainImage(NewPort(320, 240));
  EXPECT_TRUE(mView.IsFitted());
  EXPECT_FLOAT_EQ(mView.GetScale(), 8.0f);
  mView.ZoomOut();
  EXPECT_TRUE(mView.IsFitted()) << "the whole image shows already";
  mView.ZoomIn();
  ASSERT_FALSE(mView.IsFitted());
  EXPECT_FLOAT_EQ(mView.GetScale(), 4.0f);
  Rect r = mView.GetSourceRect();
  EXPECT_EQ(RectText(r), "60 80 180 240") << "160 x 120 around the image's centre";
  for (int i = 0; i < 6; ++i) mView.ZoomIn();
  EXPECT_FLOAT_EQ(mView.GetScale(), 0.0625f) << "16 times at most";
  r = mView.GetSourceRect();
  EXPECT_EQ(RectText(r), "119 159 121 162") << "3 x 2 (2.5 and 1.875 rounded) at the centre";
  mView.ZoomIn();
  EXPECT_FLOAT_EQ(mView.GetScale(), 0.0625f);
  for (int i = 0; i < 7; ++i) mView.ZoomOut();
  EXPECT_TRUE(mView.IsFitted());
  mView.SetMainImage(GrPortPtr());  // before the fixture's ports go
}

// An image smaller than the pane fits at 1: zooming in magnifies it, the part shown kept inside
// the image, its left and top edges first where it is larger.
TEST_F(GWorldViewTest, ZoomOnASmallImageKeepsThePartShownInsideIt) {
  mView.SetMainImage(NewPort(30, 12));
  EXPECT_FLOAT_EQ(mView.GetScale(), 1.0f);
  mView.ZoomIn();
  EXPECT_FLOAT_EQ(mView.GetScale(), 0.5f);
  EXPECT_EQ(RectText(mView.GetSourceRect()), "0 5 15 25")
      << "20 x 15 around (15, 6), taller than the image: from its top";
  mView.ZoomOut();
  EXPECT_TRUE(mView.IsFitted());
  mView.SetMainImage(GrPortPtr());
}

}  // namespace
