// The command call of the effect host against a scripted entry point, the texts of command errors,
// and the Effects menu the scan's adder builds in a menu bar.
#include "effects/EffectHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects/EffectsMenu.h"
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

class EffectsMenuInBar : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMenuBackend(&menus);
    LMenu::ResetMenuIDCounter();
  }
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
