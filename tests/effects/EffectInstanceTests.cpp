// The commands an effect plug-in receives outside frame rendering, against a scripted entry that
// records them: binding, set-up failures, sequence set-up and reset-up, the dialog, destruction.
#include "effects/EffectInstance.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"

namespace {

// The entries are plain functions without a pointer to the test, so what they record and what they
// are told to do lives in these globals. A test fills gFails and gFlags before Bind, since Bind
// already sends commands.
std::vector<PF_Cmd> gSent;
std::map<PF_Cmd, PF_Err> gFails;
std::map<PF_Cmd, int32_t> gFlags;  // out-flags a command sets
bool gSetdownHadData = false;      // the last sequence set-down's in-data held sequence data

// The command is logged before any failure is returned, so a failing command still shows in gSent.
PF_Err PF_CALL Recorder(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList, PF_EffectWorld*,
                        void*) {
  gSent.push_back(cmd);
  if (cmd == PF_Cmd_SEQUENCE_SETDOWN) gSetdownHadData = in->sequence_data != nullptr;
  // Gives the instance real state to hold, allocated through the host's own callback so that the
  // host counts the handle.
  if (cmd == PF_Cmd_SEQUENCE_SETUP) out->sequence_data = in->utils->host_new_handle(8);
  if (gFlags.count(cmd)) out->out_flags |= gFlags[cmd];
  return gFails.count(cmd) ? gFails[cmd] : PF_Err_NONE;
}

class Reports : public EffectReporter {
 public:
  void ReportEffectError(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    gSent.clear();
    gFails.clear();
    gFlags.clear();
  }
  // The fixture owns the host and the reports, so they outlive an instance made in a test's inner
  // block and can be checked after its destructor has run.
  EffectHost host;
  Reports reports;
};

using Cmds = std::vector<PF_Cmd>;

TEST_F(Commands, LifeOfANodeNeverPlaced) {
  {
    EffectInstance effect(host, reports);
    effect.Bind("Blur", Recorder);
    EXPECT_EQ(gSent, (Cmds{PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP}));
    EXPECT_TRUE(effect.IsCallable());
  }
  // The destructor sends both set-downs, the sequence one too, although no sequence set-up was
  // ever sent.
  EXPECT_EQ(gSent, (Cmds{PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_SEQUENCE_SETDOWN,
                         PF_Cmd_GLOBAL_SETDOWN}));
  EXPECT_TRUE(reports.texts.empty());
}

// A project read and closed before anything was drawn: the saved block never reached the plug-in
// as its state, so the set-down gets none.
TEST_F(Commands, SequenceDataTakenAndNeverSetUpIsNotHandedToTheSetdown) {
  {
    EffectInstance effect(host, reports);
    effect.Bind("Keyer", Recorder);
    effect.TakeSequenceData({1, 2, 3, 4});
  }
  // This list also proves that a set-down arrived, so the flag checked next was written by this
  // run; SetUp does not reset it.
  EXPECT_EQ(gSent, (Cmds{PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_SEQUENCE_SETDOWN,
                         PF_Cmd_GLOBAL_SETDOWN}));
  EXPECT_FALSE(gSetdownHadData);
  EXPECT_EQ(host.LiveHandles(), 0);
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(Commands, FailedSetUpIsReportedOnceAndSilencesThePlugIn) {
  for (PF_Cmd failing : {PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP}) {
    // The framework calls SetUp once per test, but this loop needs fresh globals for each failing
    // command. The reports are not part of SetUp and are cleared separately.
    SetUp();
    gFails[failing] = PF_Err_OUT_OF_MEMORY;
    reports.texts.clear();
    {
      EffectInstance effect(host, reports);
      effect.Bind("Levels", Recorder);
      EXPECT_FALSE(effect.IsCallable());
      EXPECT_EQ(effect.GetErrorText(), "Couldn't Load : Levels");
      const size_t sent = gSent.size();
      EXPECT_FALSE(effect.SetupSequence());
      EXPECT_FALSE(effect.DoDialog());
      // A silenced instance answers PF_Err_NONE, so the result cannot tell a skipped command from
      // one that succeeded; only the unchanged count of sent commands shows it.
      EXPECT_EQ(effect.Send(PF_Cmd_RENDER), PF_Err_NONE);
      EXPECT_EQ(gSent.size(), sent);
    }
    EXPECT_EQ(gSent.back(), failing) << "nothing after the failure, not even the set-downs";
    EXPECT_EQ(reports.texts, std::vector<std::string>{"Levels reported an error: Out Of Memory."});
  }
}

TEST_F(Commands, GlobalSetUpKeepsOnlyTheFourFlags) {
  // Six flags are set and four are kept: PF_OutFlag_CUSTOM_UI and PF_OutFlag_PIX_INDEPENDENT must
  // be dropped.
  gFlags[PF_Cmd_GLOBAL_SETUP] = PF_OutFlag_I_DO_DIALOG | PF_OutFlag_CUSTOM_UI |
                                PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | 0x2000 |
                                PF_OutFlag_I_USE_SHUTTER_ANGLE | PF_OutFlag_PIX_INDEPENDENT;
  EffectInstance effect(host, reports);
  effect.Bind("Tint", Recorder);
  EXPECT_EQ(effect.GetKeptFlags(), PF_OutFlag_I_DO_DIALOG |
                                       PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | 0x2000 |
                                       PF_OutFlag_I_USE_SHUTTER_ANGLE);
}

TEST_F(Commands, SequenceSetUpThenResetUpWithTheDataAndTheAskedDialog) {
  // The plug-in asks for its dialog through this out-flag, and SetupSequence itself then sends
  // PF_Cmd_DO_DIALOG.
  gFlags[PF_Cmd_SEQUENCE_SETUP] = PF_OutFlag_SEND_DO_DIALOG;
  EffectInstance effect(host, reports);
  effect.Bind("Motion Text", Recorder);
  ASSERT_TRUE(effect.SetupSequence());
  EXPECT_EQ(gSent, (Cmds{PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_SEQUENCE_SETUP,
                         PF_Cmd_DO_DIALOG}));
  EXPECT_TRUE(effect.HasSequenceData());
  EXPECT_NE(host.InData().sequence_data, nullptr);
  EXPECT_EQ(effect.GetChangeCount(), 1);
  gSent.clear();
  // The recorder only adds bits, so the dialog request is cleared by hand before the second call,
  // which must send the reset-up alone.
  host.OutData().out_flags = 0;
  ASSERT_TRUE(effect.SetupSequence());
  EXPECT_EQ(gSent, (Cmds{PF_Cmd_SEQUENCE_RESETUP}));
  effect.SequenceSetdown();
  EXPECT_EQ(host.InData().sequence_data, nullptr);
  EXPECT_FALSE(effect.HasSequenceData());
}

TEST_F(Commands, FailedDialogChangesNothingAndFailedSetdownIsOnlyReported) {
  // A cancelled dialog counts as failed but is not reported: the one text expected at the end
  // comes from the set-down, whose code 7 has no words of its own.
  gFails[PF_Cmd_DO_DIALOG] = PF_Interrupt_CANCEL;
  gFails[PF_Cmd_SEQUENCE_SETDOWN] = 7;
  EffectInstance effect(host, reports);
  effect.Bind("Noise", Recorder);
  EXPECT_FALSE(effect.DoDialog());
  EXPECT_EQ(effect.GetChangeCount(), 0);
  EXPECT_TRUE(effect.IsCallable());
  effect.SequenceSetdown();
  EXPECT_TRUE(effect.IsCallable());
  EXPECT_EQ(reports.texts, std::vector<std::string>{"Noise reported an error: Unknown Error."});
}

// What the plug-in saw at frame set-up and render, and what it asks for: a larger output, shifted.
struct FrameSeen {
  // Whole copies, because the host goes on changing its blocks between commands. The output world
  // is kept as a pointer, to check that it is the caller's own.
  PF_InData setup{}, render{};
  PF_OutData renderOut{};
  PF_ParamDef layer{};
  PF_EffectWorld* output = nullptr;
} gFrame;

PF_Err PF_CALL Expander(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList params,
                        PF_EffectWorld* output, void*) {
  gSent.push_back(cmd);
  if (cmd == PF_Cmd_FRAME_SETUP) {
    gFrame.setup = *in;
    // Added to what the host put there beforehand, so the result is right only if the size arrives
    // preset: 40 + 8 = 48 wide and 30 + 4 = 34 high.
    out->width += 8;
    out->height += 4;
    out->origin = PF_Point{2, 4};  // v, h
  } else if (cmd == PF_Cmd_RENDER) {
    gFrame.render = *in;
    gFrame.renderOut = *out;
    gFrame.layer = *params[0];
    gFrame.output = output;
  }
  return PF_Err_NONE;
}

TEST_F(Commands, FramePassAtHalfResolution) {
  EffectInstance effect(host, reports);
  effect.Bind("Glow", Expander);
  PF_EffectWorld input{}, output{};
  // Set here so that the check after Render can show the plug-in gets its input layer without the
  // writeable flag.
  input.world_flags = PF_WorldFlag_WRITEABLE;
  host.BuildParams(&input);
  // The order is top, left, bottom, right: 60 - 20 = 40 wide and 40 - 10 = 30 high.
  const PF_Rect in{10, 20, 40, 60};  // 40 wide, 30 high
  PF_Rect out{};
  ASSERT_EQ(effect.FrameSetup(in, {256, 128, 3072, 3840}, 1, false, out), PF_Err_NONE);
  EXPECT_EQ(gFrame.setup.current_time, 256);
  EXPECT_EQ(gFrame.setup.time_step, 128);
  EXPECT_EQ(gFrame.setup.local_time_step, 128);
  EXPECT_EQ(gFrame.setup.total_time, 3840);
  EXPECT_EQ(gFrame.setup.quality, PF_Quality_LO);
  EXPECT_EQ(gFrame.setup.downsample_x.den, 2u);
  EXPECT_EQ(gFrame.setup.downsample_y.num, 1);
  // The 40 by 30 rectangle is scaled back up by the downsample denominator of 2, while the extent
  // hint below stays in downsampled pixels and counts from the layer's own edge: 40, not 60.
  EXPECT_EQ(gFrame.setup.width, 80);  // the full-resolution size
  EXPECT_EQ(gFrame.setup.height, 60);
  EXPECT_EQ(gFrame.setup.extent_hint.right, 40);
  // The rectangle the plug-in asked for, from the input's top left, and its origin.
  EXPECT_EQ(out.top, 10);
  EXPECT_EQ(out.left, 20);
  EXPECT_EQ(out.bottom, 10 + 34);
  EXPECT_EQ(out.right, 20 + 48);
  // The origin does not move the rectangle, whose top stays 10 rather than 8. It goes to the
  // in-data instead, v = 2 as y and h = 4 as x.
  EXPECT_EQ(host.InData().output_origin_x, 4);
  EXPECT_EQ(host.InData().output_origin_y, 2);

  ASSERT_EQ(effect.Render(input, output), PF_Err_NONE);
  EXPECT_EQ(gFrame.output, &output);
  // The size asked for at frame set-up is still in the out-data at render, while the in-data width
  // stays the layer's 80.
  EXPECT_EQ(gFrame.renderOut.width, 48);
  EXPECT_EQ(gFrame.renderOut.height, 34);
  EXPECT_EQ(gFrame.layer.u.ld.width, 40);
  EXPECT_EQ(gFrame.layer.u.ld.world_flags & PF_WorldFlag_WRITEABLE, 0);
  EXPECT_EQ(gFrame.render.width, 80);

  // Expander allocates no frame data, so the test plants a handle for the set-down to clear.
  host.InData().frame_data = host.Utils().host_new_handle(4);
  EXPECT_EQ(effect.FrameSetdown(), PF_Err_NONE);
  EXPECT_EQ(host.InData().frame_data, nullptr);
  EXPECT_EQ(gSent.back(), PF_Cmd_FRAME_SETDOWN);
}

TEST_F(Commands, LibraryThatCannotBeBoundIsThrownWithItsCode) {
  // Stands in for the library loader: a null entry, the reason in why and a nonzero code as the
  // result.
  const auto failing = [](const std::string& path, const std::string&, PF_EffectEntry& entry,
                          std::string& why) {
    entry = nullptr;
    why = "effect plug-in " + path + ": no entry point \"main\"";
    return -2802;
  };
  EffectInstance effect(host, reports);
  try {
    effect.Bind("Broken", "Plug-ins/Broken.aex", "main", failing);
    FAIL() << "bound";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -2802);
    // The message is the effect's quoted name, a colon and the loader's reason unchanged.
    EXPECT_EQ(std::string(e.what()),
              "\"Broken\": effect plug-in Plug-ins/Broken.aex: no entry point \"main\"");
  }
  // The instance survives the throw, unbound, and no command has been sent.
  EXPECT_FALSE(effect.IsBound());
  EXPECT_TRUE(gSent.empty());
}

}  // namespace
