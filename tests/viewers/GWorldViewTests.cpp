#include <gtest/gtest.h>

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
