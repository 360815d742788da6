// The time-remapping curves: made by the class registry under 'TieC', and the curve-update
// hook copying the active curve's source entries into its points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "tests/ui/UITestSupport.h"
#include "ui/curves/TimeCurves.h"

namespace {

// Builds a curve pane through the registry's creator and gives it two parallel tables, one of
// point arrays and one of source arrays. A test fills both sides of a curve, picks the active one
// by its 1-based number (0 for none), calls UpdateCurves and reads the points back. The tables
// hold plain pointers; the arrays belong to the unique_ptr members.
class TimeCurvesTest : public uitest::ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    // Must come before FindCreator, which looks the class up by its ID.
    RegisterCurveViewClasses();
    SViewRecord record;
    record.classID = TimeCurves::class_ID;
    record.width = 200;
    record.height = 100;
    LPane* pane = URegistrar::FindCreator(TimeCurves::class_ID)(record, {window, nullptr});
    view = dynamic_cast<TimeCurves*>(pane);
    ASSERT_NE(view, nullptr);
    for (int c = 0; c < 2; ++c) {
      targets[c] = std::make_unique<TArray<TimeCurvePoint>>();
      sources[c] = std::make_unique<TArray<TimeCurveSource>>();
      targetTable.AddItem(targets[c].get());
      sourceTable.AddItem(sources[c].get());
    }
    view->SetTargetCurves(&targetTable);
    view->SetSourceCurves(&sourceTable);
  }
  // Curve c (0-based) gets n points (frame i, value 0, slope 0) and entries (i, time, value,
  // slope) with the given times.
  void Fill(int c, const std::vector<float>& times) {
    // Untouched frames read back as 0, 1, 2..., and no source value equals the points' 0, so a
    // copy can be told from a curve left alone.
    for (size_t i = 0; i < times.size(); ++i) {
      targets[c]->AddItem({SInt32(i), 0.0f, 0.0f});
      sources[c]->AddItem({SInt32(100 + i), times[i], float(i) + 0.5f, -float(i)});
    }
  }
  std::vector<SInt32> FramesOf(int c) const {
    std::vector<SInt32> frames;
    for (ArrayIndexT i = 1; i <= targets[c]->GetCount(); ++i)
      frames.push_back((*targets[c])[i].frame);
    return frames;
  }
  TimeCurves* view = nullptr;  // the window's
  std::unique_ptr<TArray<TimeCurvePoint>> targets[2];
  std::unique_ptr<TArray<TimeCurveSource>> sources[2];
  TArray<LArray*> targetTable, sourceTable;
};

TEST_F(TimeCurvesTest, TheActiveCurveTakesItsSourceTruncatedTowardZero) {
  // -2.9 tells truncation from rounding down: it must give -2, not -3.
  Fill(0, {2.9f, -2.9f, 0.99f, -0.5f, 7.0f});
  Fill(1, {4.5f, 5.5f});
  view->SetActiveCurve(1);
  view->UpdateCurves();
  EXPECT_EQ(FramesOf(0), (std::vector<SInt32>{2, -2, 0, 0, 7}));
  // Index 2 is the second entry, i = 1, so its value is 1.5 and its slope -1.
  EXPECT_EQ((*targets[0])[2].value, 1.5f);
  EXPECT_EQ((*targets[0])[2].slope, -1.0f);
  EXPECT_EQ(FramesOf(1), (std::vector<SInt32>{0, 1})) << "only the active curve changes";
  view->SetActiveCurve(2);
  view->UpdateCurves();
  EXPECT_EQ(FramesOf(1), (std::vector<SInt32>{4, 5}));
}

TEST_F(TimeCurvesTest, NothingChangesWithoutTwoPointsAnActiveCurveOrBothTables) {
  Fill(0, {2.9f});
  view->SetActiveCurve(1);
  view->UpdateCurves();
  EXPECT_EQ(FramesOf(0), (std::vector<SInt32>{0})) << "a single point is left";
  EXPECT_EQ((*targets[0])[1].value, 0.0f);

  // A copy would turn these frames into 3 and 4, so 0 and 1 prove that none took place.
  Fill(1, {3.5f, 4.5f});
  view->SetActiveCurve(0);
  view->UpdateCurves();
  EXPECT_EQ(FramesOf(1), (std::vector<SInt32>{0, 1}));
  view->SetActiveCurve(2);
  view->SetSourceCurves(nullptr);
  view->UpdateCurves();
  EXPECT_EQ(FramesOf(1), (std::vector<SInt32>{0, 1}));
  view->SetActiveCurve(3);  // past both tables
  // Both tables are back, which leaves the curve number as the only reason for no change.
  view->SetSourceCurves(&sourceTable);
  view->UpdateCurves();
  EXPECT_EQ(FramesOf(1), (std::vector<SInt32>{0, 1}));
}

// Times beyond the SInt32 range stop at its ends and NaN gives 0, since a plain C++ cast is
// undefined for them. 2147483520 is the largest float below 2^31, so it must still convert
// exactly.
TEST(TimeCurves, TruncateTime) {
  struct {
    float time;
    SInt32 frame;
  } cases[] = {{2.9f, 2},
               {-2.9f, -2},
               {0.0f, 0},
               {-0.0f, 0},
               {1e10f, 0x7FFFFFFF},
               {-1e10f, SInt32(-0x7FFFFFFF - 1)},
               {NAN, 0},
               {2147483520.0f, 2147483520}};
  for (const auto& c : cases) EXPECT_EQ(TimeCurves::TruncateTime(c.time), c.frame) << c.time;
}

}  // namespace
