// The command call of the effect host against a scripted entry point, the texts of command errors,
// and the Effects menu the scan's adder builds in a menu bar.
#include "effects/EffectHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "effects/EffectsMenu.h"
#include "effects/PlugInGuard.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "imageops/filters/Filters.h"
#include "pixel/common/ColourModels.h"
#include "pixel/convolve/ConvolutionKernel.h"
#include "platform/classlib/HeadlessViewBackend.h"

namespace {

// What the scripted entry does with each call; set per test.
std::function<PF_Err(PF_Cmd, PF_InData*, PF_OutData*)> gScript;

PF_Err PF_CALL ScriptedEntry(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList,
                             PF_EffectWorld*, void*) {
  return gScript ? gScript(cmd, in, out) : PF_Err_NONE;
}

class RecordingNode : public EffectNode {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void RefreshViews() override { ++refreshes; }
  std::vector<std::string> messages;
  int refreshes = 0;
};

class CommandCall : public ::testing::Test {
 protected:
  void SetUp() override { host.SetNode(&node); }
  void TearDown() override { gScript = nullptr; }
  EffectHost host;
  RecordingNode node;
};

TEST_F(CommandCall, NewDataHandedBackIsLockedAtTheNextCall) {
  PF_Handle made = nullptr;
  gScript = [&](PF_Cmd cmd, PF_InData* in, PF_OutData* out) {
    if (cmd == PF_Cmd_SEQUENCE_SETUP) {
      made = in->utils->host_new_handle(16);
      out->sequence_data = made;
    } else {
      EXPECT_EQ(in->sequence_data, made);
      EXPECT_EQ(host.LockedHandles(), 1);
    }
    return PF_Err_NONE;
  };
  ASSERT_EQ(host.Send(ScriptedEntry, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.InData().sequence_data, made);
  EXPECT_EQ(host.LockedHandles(), 0);
  ASSERT_EQ(host.Send(ScriptedEntry, PF_Cmd_RENDER), PF_Err_NONE);
  EXPECT_EQ(host.LockedHandles(), 0);  // unlocked again after the call
}

// Handles are found by an index of the live ones: a disposed handle is unknown from then on
// (locking gives null, its size 0) however many come and go after it, and the live ones keep
// their bytes and sizes.
TEST_F(CommandCall, DisposedHandlesStayUnknownAmongMany) {
  gScript = [&](PF_Cmd, PF_InData* in, PF_OutData*) {
    PF_UtilCallbacks& u = *in->utils;
    std::vector<PF_Handle> kept;
    PF_Handle first = u.host_new_handle(24);
    u.host_dispose_handle(first);
    for (int k = 0; k < 3000; ++k) {
      PF_Handle h = u.host_new_handle(PF_HandleSize(1 + k % 50));
      static_cast<uint8_t*>(u.host_lock_handle(h))[0] = uint8_t(k);
      u.host_unlock_handle(h);
      if (k % 3 == 0)
        kept.push_back(h);
      else
        u.host_dispose_handle(h);
    }
    EXPECT_EQ(u.host_lock_handle(first), nullptr);
    EXPECT_EQ(u.host_get_handle_size(first), 0);
    EXPECT_EQ(host.LiveHandles(), 1000);
    for (size_t i = 0; i < kept.size(); ++i) {
      const int k = int(3 * i);
      EXPECT_EQ(u.host_get_handle_size(kept[i]), PF_HandleSize(1 + k % 50));
      EXPECT_EQ(static_cast<uint8_t*>(u.host_lock_handle(kept[i]))[0], uint8_t(k));
      u.host_unlock_handle(kept[i]);
      u.host_dispose_handle(kept[i]);
      EXPECT_EQ(u.host_lock_handle(kept[i]), nullptr);
    }
    EXPECT_EQ(host.LiveHandles(), 0);
    return PF_Err_NONE;
  };
  ASSERT_EQ(host.Send(ScriptedEntry, PF_Cmd_RENDER), PF_Err_NONE);
}

TEST_F(CommandCall, MessageIsShownOnceAndEmptied) {
  gScript = [](PF_Cmd cmd, PF_InData*, PF_OutData* out) {
    if (cmd == PF_Cmd_ABOUT) std::strcpy(out->return_msg, "About this effect");
    return PF_Err_NONE;
  };
  host.Send(ScriptedEntry, PF_Cmd_ABOUT);
  host.Send(ScriptedEntry, PF_Cmd_RENDER);
  EXPECT_EQ(node.messages, std::vector<std::string>{"About this effect"});
  EXPECT_EQ(host.OutData().return_msg[0], 0);
}

TEST_F(CommandCall, UnterminatedMessageIsReadToTheFieldsEnd) {
  gScript = [](PF_Cmd, PF_InData*, PF_OutData* out) {
    std::memset(out->return_msg, 'x', sizeof out->return_msg);
    return PF_Err_NONE;
  };
  host.Send(ScriptedEntry, PF_Cmd_ABOUT);
  ASSERT_EQ(node.messages.size(), 1u);
  EXPECT_EQ(node.messages[0], std::string(256, 'x'));
}

TEST_F(CommandCall, RefreshIsAskedOnlyAfterDialogFrameSetdownOrEvent) {
  gScript = [](PF_Cmd cmd, PF_InData*, PF_OutData* out) {
    if (cmd == PF_Cmd_RENDER || cmd == PF_Cmd_DO_DIALOG) out->out_flags |= PF_OutFlag_REFRESH_UI;
    return PF_Err_NONE;
  };
  // Set during a render it is left set and acted on after the frame set-down that follows.
  host.Send(ScriptedEntry, PF_Cmd_RENDER);
  EXPECT_EQ(node.refreshes, 0);
  EXPECT_TRUE(host.OutData().out_flags & PF_OutFlag_REFRESH_UI);
  host.Send(ScriptedEntry, PF_Cmd_FRAME_SETDOWN);
  EXPECT_EQ(node.refreshes, 1);
  EXPECT_FALSE(host.OutData().out_flags & PF_OutFlag_REFRESH_UI);
  host.Send(ScriptedEntry, PF_Cmd_DO_DIALOG);
  EXPECT_EQ(node.refreshes, 2);
  EXPECT_FALSE(host.OutData().out_flags & PF_OutFlag_REFRESH_UI);
}

TEST_F(CommandCall, FailedDialogAsksNoRefresh) {
  gScript = [](PF_Cmd, PF_InData*, PF_OutData* out) {
    out->out_flags |= PF_OutFlag_REFRESH_UI;
    return PF_Err_OUT_OF_MEMORY;
  };
  EXPECT_EQ(host.Send(ScriptedEntry, PF_Cmd_DO_DIALOG), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(node.refreshes, 0);
}

TEST_F(CommandCall, ResultKeepsTheLowSixteenBitsSignExtended) {
  const struct {
    PF_Err answer, kept;
  } cases[] = {{0x10000, 0}, {0x00010205, 517}, {0x0000FFFF, -1}, {-2, -2}};
  for (const auto& c : cases) {
    gScript = [&](PF_Cmd, PF_InData*, PF_OutData*) { return c.answer; };
    EXPECT_EQ(host.Send(ScriptedEntry, PF_Cmd_RENDER), c.kept) << c.answer;
  }
}

// A field of a null structure; volatile, so the compiler sees no fixed address.
volatile uintptr_t gWild = 16;

// An exception out of a guarded call ends that call alone, with its words, and leaves the guard
// around it in charge: a wild write after it lands in the outer guard, not in the inner one's
// frame that is gone.
TEST(PlugInGuardNesting, AnExceptionEndsItsCallAndTheOuterGuardStillCatches) {
  struct Seen {
    bool innerReturned = true;
    PlugInFault inner;
  } seen;
  PlugInFault outer;
  const bool returned = RunGuarded(
      [](void* context) {
        auto& s = *static_cast<Seen*>(context);
        s.innerReturned = RunGuarded([](void*) { throw std::runtime_error("no particles left"); },
                                     nullptr, s.inner);
        *reinterpret_cast<volatile int*>(gWild) = 1;
      },
      &seen, outer);
  EXPECT_FALSE(seen.innerReturned);
  EXPECT_EQ(DescribePlugInFault(seen.inner), "C++ exception \"no particles left\"");
  EXPECT_FALSE(returned);
  EXPECT_EQ(std::string(outer.kind), "access violation");
  // And a guard after them both works as the first did.
  PlugInFault last;
  EXPECT_FALSE(RunGuarded([](void*) { throw 7; }, nullptr, last));
  EXPECT_EQ(DescribePlugInFault(last), "C++ exception");
  EXPECT_TRUE(RunGuarded([](void*) {}, nullptr, last));
}

// Blend's ratio is the second world's share: one beyond 0 to 1, from any number a plug-in hands
// over, counts as the nearest end (no weight leaves its range).
TEST_F(CommandCall, BlendHoldsItsRatioToZeroToOne) {
  PF_Pixel a{255, 200, 0, 0}, b{255, 0, 0, 100}, d{};
  auto world = [](PF_Pixel& p) {
    PF_EffectWorld w{};
    w.data = &p;
    w.width = w.height = 1;
    w.rowbytes = 4;
    w.extent_hint = PF_Rect{0, 0, 1, 1};
    return w;
  };
  PF_EffectWorld wa = world(a), wb = world(b), wd = world(d);
  const struct {
    PF_Fixed ratio;
    PF_Pixel seen;
  } cases[] = {{INT32_MIN, a}, {-1, a}, {0, a}, {65536, b}, {65537, b}, {INT32_MAX, b}};
  for (const auto& c : cases) {
    gScript = [&](PF_Cmd, PF_InData* in, PF_OutData*) {
      return in->utils->blend(in->effect_ref, &wa, &wb, c.ratio, &wd);
    };
    d = PF_Pixel{};
    ASSERT_EQ(host.Send(ScriptedEntry, PF_Cmd_RENDER), PF_Err_NONE) << c.ratio;
    EXPECT_EQ(std::memcmp(&d, &c.seen, sizeof d), 0)
        << c.ratio << ": " << int(d.alpha) << " " << int(d.red) << " " << int(d.blue);
  }
}

TEST(EffectErrorTexts, EveryKnownCodeAndTheRest) {
  const struct {
    PF_Err err;
    const char* text;
  } cases[] = {{PF_Err_OUT_OF_MEMORY, "Out Of Memory."},
               {PF_Err_INTERNAL_STRUCT_DAMAGED, "Internal Structure Damaged."},
               {PF_Err_INVALID_INDEX, "Invalid Index."},
               {PF_Err_UNRECOGNIZED_PARAM_TYPE, "Unrecognized Parameter Type."},
               {PF_Err_INVALID_CALLBACK, "Invalid Callback."},
               {PF_Err_BAD_CALLBACK_PARAM, "Bad Callback Parameter."},
               {PF_Interrupt_CANCEL, "User canceled the operation."},
               {7, "Unknown Error."},
               {-2804, "Unknown Error."}};
  for (const auto& c : cases) EXPECT_STREQ(EffectErrorText(c.err), c.text) << c.err;
}

TEST(EffectHostTables, CheckoutIndexIsCheckedAtBothEnds) {
  EffectHost host;
  PF_ParamDef def{};
  PF_InteractCallbacks& inter = host.InData().inter;
  EXPECT_EQ(inter.checkout_param(host.InData().effect_ref, -1, 0, 0, 0, &def),
            PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(inter.checkout_param(host.InData().effect_ref, 1, 0, 0, 0, &def),
            PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(inter.checkout_param(host.InData().effect_ref, 0, 0, 0, 0, &def), PF_Err_NONE);
  EXPECT_EQ(def.param_type, PF_Param_LAYER);
  EXPECT_EQ(host.OutstandingCheckouts(), 1);
  EXPECT_EQ(inter.checkin_param(host.InData().effect_ref, &def), PF_Err_NONE);
  EXPECT_EQ(host.OutstandingCheckouts(), 0);
}

// get_platform_data's main window is the program's frame the host was given (the owner of the
// plug-ins' dialogs); any other selector is refused with nothing stored.
TEST(EffectHostTables, PlatformDataGivesTheProgramsMainWindow) {
  EffectHost host;
  int frame = 0;
  EffectHost::SetMainWindow(&frame);
  void* window = nullptr;
  EXPECT_EQ(host.Utils().get_platform_data(host.InData().effect_ref, PF_PlatData_MAIN_WND, &window),
            PF_Err_NONE);
  EXPECT_EQ(window, &frame);
  void* other = &host;
  EXPECT_EQ(host.Utils().get_platform_data(host.InData().effect_ref, 1, &other),
            PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(other, &host);
  EffectHost::SetMainWindow(nullptr);
}

// The colour block's HLS: hue, lightness and saturation of the host's colour models in 16.16,
// lightness second; back through the hexcone, truncated.
TEST(EffectHostColours, HLSIsTheColourModelsInFixedPoint) {
  EffectHost host;
  PF_UtilCallbacks& u = host.Utils();
  const PF_EffectRef ref = host.InData().effect_ref;
  const PF_Pixel cases[] = {
      {255, 255, 0, 255}, {255, 204, 153, 153}, {255, 128, 128, 128}, {255, 0, 0, 0}};
  for (const PF_Pixel& c : cases) {
    PF_Pixel p = c;
    PF_HLS_Pixel hls{};
    ASSERT_EQ(u.colorCB.RGBtoHLS(ref, &p, hls), PF_Err_NONE);
    float h = 0, s = 0, l = 0;
    pixel::RGBToHSL(RGBColor{p.red, p.green, p.blue}, h, s, l);
    EXPECT_EQ(hls[0], PF_Fixed(double(h) * 65536.0)) << int(p.red);
    EXPECT_EQ(hls[1], PF_Fixed(double(l) * 65536.0)) << int(p.red);
    EXPECT_EQ(hls[2], PF_Fixed(double(s) * 65536.0)) << int(p.red);
    PF_Pixel out{255, 9, 9, 9};
    ASSERT_EQ(u.colorCB.HLStoRGB(ref, hls, &out), PF_Err_NONE);
    RGBColor want{0, 0, 0};
    pixel::HSLToRGB(float(hls[0] / 65536.0), float(hls[2] / 65536.0), float(hls[1] / 65536.0),
                    want);
    EXPECT_EQ(out.red, want.red) << int(p.red);
    EXPECT_EQ(out.green, want.green) << int(p.red);
    EXPECT_EQ(out.blue, want.blue) << int(p.red);
  }
}

// A plug-in's blur: gaussian_kernel, then convolve from a world into another (and in place). The
// result is the image operations' Gaussian of the same radius over all four bytes.
TEST(EffectHostConvolution, GaussianOfTheRadiusAsTheImageOperationsBlur) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  EffectHost host;
  PF_UtilCallbacks& u = host.Utils();
  const PF_EffectRef ref = host.InData().effect_ref;
  constexpr int kW = 23, kH = 17;
  PF_EffectWorld src{}, dst{};
  ASSERT_EQ(u.new_world(ref, kW, kH, 0, &src), PF_Err_NONE);
  ASSERT_EQ(u.new_world(ref, kW, kH, 0, &dst), PF_Err_NONE);
  std::vector<uint8_t> pattern(size_t(kW) * kH * 4);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 37 + (i >> 5) * 11);
  auto rowOf = [](PF_EffectWorld& w, int y) {
    return reinterpret_cast<uint8_t*>(w.data) + ptrdiff_t(y) * w.rowbytes;
  };
  for (int y = 0; y < kH; ++y)
    std::memcpy(rowOf(src, y), pattern.data() + size_t(y) * kW * 4, size_t(kW) * 4);

  // Before any kernel there is nothing to convolve with.
  EXPECT_EQ(u.convolve(ref, &src, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, &dst),
            PF_Err_INVALID_CALLBACK);

  for (const double radius : {1.0, 3.7, 6.0}) {
    int32_t diameter = -7;
    EXPECT_EQ(u.gaussian_kernel(ref, radius, 0, 1.0, &diameter, nullptr), PF_Err_NONE);
    EXPECT_EQ(diameter, -7);  // not written
    ASSERT_EQ(u.convolve(ref, &src, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, &dst),
              PF_Err_NONE);

    convolve::ConvolutionKernel kernel;
    convolve::BuildGaussianKernel(kernel, int16_t(radius), int16_t(radius), 5, 0, 0,
                                  convolve::kGaussian);
    GrPortPtr port;
    GraphicPort::NewOffscreen(port, Rect{0, 0, kH, kW}, kPixelFormatBGRA, 0, 1);
    {
      StLockPxls lock(port, kLockWrite, kLockWait);
      for (int y = 0; y < kH; ++y)
        std::memcpy(lock.GetBaseAddr() + ptrdiff_t(y) * port->GetRowBytes(),
                    pattern.data() + size_t(y) * kW * 4, size_t(kW) * 4);
    }
    imageops::ConvolveGWorld(port, kernel, convolve::kChannelRgba, nullptr, GrPortPtr());
    StLockPxls lock(port, kLockRead, kLockWait);
    bool blurred = false;
    for (int y = 0; y < kH; ++y) {
      const uint8_t* want =
          reinterpret_cast<const uint8_t*>(lock.GetBaseAddr()) + ptrdiff_t(y) * port->GetRowBytes();
      ASSERT_EQ(std::memcmp(rowOf(dst, y), want, size_t(kW) * 4), 0)
          << "radius " << radius << ", row " << y;
      blurred = blurred || std::memcmp(rowOf(dst, y), rowOf(src, y), size_t(kW) * 4) != 0;
    }
    EXPECT_TRUE(blurred) << radius;
    // The source is read, not written.
    EXPECT_EQ(std::memcmp(rowOf(src, kH / 2), pattern.data() + size_t(kH / 2) * kW * 4, kW * 4), 0);
  }
  // In place gives the same pixels.
  std::vector<uint8_t> apart(rowOf(dst, 5), rowOf(dst, 5) + kW * 4);
  ASSERT_EQ(u.convolve(ref, &src, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, &src),
            PF_Err_NONE);
  EXPECT_EQ(std::vector<uint8_t>(rowOf(src, 5), rowOf(src, 5) + kW * 4), apart);

  // Worlds of different sizes or without pixels are refused.
  PF_EffectWorld small{};
  ASSERT_EQ(u.new_world(ref, kW - 1, kH, 0, &small), PF_Err_NONE);
  EXPECT_EQ(u.convolve(ref, &src, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, &small),
            PF_Err_INVALID_CALLBACK);
  PF_EffectWorld none{};
  EXPECT_EQ(u.convolve(ref, &none, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, &dst),
            PF_Err_INVALID_CALLBACK);
  for (PF_EffectWorld* w : {&src, &dst, &small}) EXPECT_EQ(u.dispose_world(ref, w), PF_Err_NONE);
}

class EffectsMenuInBar : public ::testing::Test {
 protected:
  void SetUp() override { SetMenuBackend(&menus); }
  void TearDown() override { SetMenuBackend(nullptr); }
  HeadlessMenuBackend menus;
};

TEST_F(EffectsMenuInBar, CategoriesBecomeInstalledSubmenusAfterTheFixedItems) {
  MenuRef root = menus.NewMenu();
  MenuRef file = menus.NewMenu();
  MenuRef effects = menus.NewMenu();
  menus.AppendItem(file, "Open", 103);
  menus.AppendItem(effects, "Repeat Effect", kRepeatEffectCommand);
  menus.AppendItem(effects, "-", 0);
  menus.AppendSubMenu(root, "File", file);
  menus.AppendSubMenu(root, "Effects", effects);
  {
    LMenuBar bar(root);
    LMenu* found = FindEffectsMenu(bar);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->GetNativeMenu(), effects);

    EffectKinds kinds;
    MenuBarEffectsMenu menu(bar, *found);
    EffectsMenuAdder adder(menu, kinds, "Geometrics", "viGeoProperties");
    adder.BeginCategory("Blur & Sharpen");
    adder.AddEffect(EffectPlugInRecord{"Blur", "VS Blur", {}, "main"});
    adder.BeginCategory("Text");
    adder.AddEffect(EffectPlugInRecord{"Motion Text", "VS Motion Text", {}, "main"});
    adder.AddEffect(EffectPlugInRecord{"Numbers", "VS Numbers", {}, "main"});

    ASSERT_EQ(menus.CountItems(effects), 4);
    EXPECT_EQ(menus.ItemAt(effects, 2).text, "Blur && Sharpen");
    MenuRef blur = menus.GetSubMenu(effects, 2);
    MenuRef text = menus.GetSubMenu(effects, 3);
    ASSERT_NE(blur, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(menus.ItemAt(blur, 0).text, "Blur");
    EXPECT_EQ(menus.ItemAt(blur, 0).id, -20000);
    EXPECT_EQ(menus.ItemAt(text, 1).text, "Numbers");
    EXPECT_EQ(menus.ItemAt(text, 1).id, -20002);

    // The bar knows the new menus, so command lookup and the enabling pass reach their items.
    SInt16 index = 0;
    LMenu* at = nullptr;
    CommandT command = 0;
    std::vector<CommandT> seen;
    while (bar.FindNextCommand(index, at, command)) seen.push_back(command);
    for (CommandT c : {-20000, -20001, -20002})
      EXPECT_NE(std::find(seen.begin(), seen.end(), c), seen.end()) << c;
  }
  // The bar took the submenus with it.
  EXPECT_FALSE(menus.Exists(effects));
}

TEST_F(EffectsMenuInBar, BarWithoutRepeatEffectHasNoEffectsMenu) {
  MenuRef root = menus.NewMenu();
  MenuRef file = menus.NewMenu();
  menus.AppendItem(file, "Open", 103);
  menus.AppendSubMenu(root, "File", file);
  LMenuBar bar(root);
  EXPECT_EQ(FindEffectsMenu(bar), nullptr);
}

}  // namespace
