// The host callbacks as the framework's plug-ins read them, each held through the probe: iterate's
// x from the area's left, an error ending one row, the area clipped to both worlds; extent hints
// 0-based; "%#s"; handles locked by count, zero-filled, disposable while locked.
#include "effects/EffectInstance.h"
#include "plugins/AELib/HandleWriteStream.h"
#include "tests/plugins/fx/ProbeEffect.h"

using namespace pftest;
using aelib::InData;

namespace {

struct Seen {
  std::vector<std::pair<int32_t, int32_t>> at;
  int32_t failX = -1;
};

PF_Err PF_CALL Record(void* refcon, int32_t x, int32_t y, PF_Pixel*, PF_Pixel* out) {
  Seen& s = *static_cast<Seen*>(refcon);
  s.at.emplace_back(x, y);
  out->red = 99;
  return x == s.failX ? PF_Err(7) : PF_Err_NONE;
}

TEST_F(ProbeTest, IterateCountsXFromTheAreaAndAnErrorEndsTheRowOnly) {
  Seen seen;
  seen.failX = 1;
  PF_Err err = -1;
  ASSERT_EQ(RenderWith([&](Probe& p) {
              const PF_Rect area{2, 3, 4, 7};  // rows 2 and 3, columns 3 to 6
              err = InData()->utils->iterate(InData(), 0, 2, p.Input().World(), &area, &seen,
                                             Record, p.Output().World());
            }),
            PF_Err_NONE);
  EXPECT_EQ(err, PF_Err_NONE);
  // The pixel function's error ends its row after x 1; the next row is still visited.
  EXPECT_EQ(seen.at, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {1, 2}, {0, 3}, {1, 3}}));
  EXPECT_EQ(output.At(3, 2).red, 99);
  EXPECT_EQ(output.At(5, 2).red, 0);

  // An area past both worlds is clipped to them.
  Seen all;
  ASSERT_EQ(RenderWith([&](Probe& p) {
              const PF_Rect area{-3, -2, 100, 100};
              InData()->utils->iterate(InData(), 0, 1, p.Input().World(), &area, &all, Record,
                                       p.Output().World());
            }),
            PF_Err_NONE);
  ASSERT_EQ(all.at.size(), size_t(8 * 6));
  EXPECT_EQ(all.at.front(), std::make_pair(2, 0));  // x from the area's left edge at -2
}

TEST_F(ProbeTest, ExtentHintsAreZeroBasedInTheWorldsAndTheInData) {
  PF_Rect world{}, inData{};
  ASSERT_EQ(RenderWith([&](Probe& p) {
              world = p.Output().World()->extent_hint;
              inData = InData()->extent_hint;
            }),
            PF_Err_NONE);
  EXPECT_EQ(world.top, 0);
  EXPECT_EQ(world.left, 0);
  EXPECT_EQ(world.bottom, 6);
  EXPECT_EQ(world.right, 8);
  EXPECT_EQ(inData.top, 0);
  EXPECT_EQ(inData.left, 0);
}

TEST_F(ProbeTest, SprintfPrintsALengthPrefixedStringForHashS) {
  const char pascal[] = "\x05Probe and more";
  char text[64] = "";
  ASSERT_EQ(RenderWith([&](Probe&) {
              InData()->utils->ansi.sprintf(text, "[%#s] %s %d", pascal, "plain", 7);
            }),
            PF_Err_NONE);
  EXPECT_STREQ(text, "[Probe] plain 7");
}

TEST_F(ProbeTest, HandlesAreZeroFilledLockedByCountAndDisposableWhileLocked) {
  std::vector<uint8_t> fresh;
  int lockedAfterOne = 0, lockedAfterUnlock = 0, live = 0;
  ASSERT_EQ(RenderWith([&](Probe&) {
              PF_UtilCallbacks* u = InData()->utils;
              const int before = host.LiveHandles();
              PF_Handle h = u->host_new_handle(24);
              fresh = host.HandleBytes(h);
              void* a = u->host_lock_handle(h);
              void* b = u->host_lock_handle(h);
              EXPECT_EQ(a, b);
              u->host_unlock_handle(h);
              lockedAfterOne = host.LockedHandles();
              u->host_unlock_handle(h);
              lockedAfterUnlock = host.LockedHandles();
              u->host_lock_handle(h);
              u->host_dispose_handle(h);
              live = host.LiveHandles() - before;
            }),
            PF_Err_NONE);
  EXPECT_EQ(fresh, std::vector<uint8_t>(24, 0));
  EXPECT_EQ(lockedAfterOne - lockedAfterUnlock, 1);
  EXPECT_EQ(live, 0);
}

}  // namespace

namespace {

class QuietReports : public EffectReporter {
 public:
  void ReportEffectError(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// A plug-in that asks for flattening and leaves no data at FLATTEN: a save writes size 0.
TEST(HostRulings, NoSequenceDataAfterFlattenIsWrittenAsSizeZero) {
  Script() = ProbeScript{};
  frame::DeliverableInfo row = frame::Deliverable("Widesoften");
  row.piplFlags = PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING;
  static std::vector<uint8_t> pipl;
  pipl = ExpectedPipl(row);
  aelib::UsePiPLBytes(pipl.data(), pipl.size());
  Script().sequenceSetup = [](Probe&) {
    aelib::HandleWriteStream w(aelib::Utils()->host_new_handle(8));
    w.WriteLong(0x01020304);
    aelib::OutData()->flat_sdata_size = w.Length();
    aelib::OutData()->sequence_data = w.Detach();
  };
  Script().flatten = [](Probe&) {
    aelib::Utils()->host_dispose_handle(aelib::InData()->sequence_data);
    aelib::OutData()->sequence_data = nullptr;
  };
  EffectHost host;
  QuietReports reports;
  {
    EffectInstance effect(host, reports);
    effect.Bind("Probe", EffectMain);
    ASSERT_TRUE(effect.IsCallable());
    ASSERT_TRUE(effect.SetupSequence());
    std::vector<uint8_t> before;
    ASSERT_TRUE(effect.CopySequenceData(before));
    EXPECT_EQ(before, std::vector<uint8_t>{}) << "written as size 0";
  }
  EXPECT_TRUE(reports.texts.empty());
  UseDeliverablePiPL("Widesoften");
}

}  // namespace
