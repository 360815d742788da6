/*
 * Builds undo actions of many kinds against a two-layer composition and compares the type code,
 * stream tag and description of each with a table. No action's Redo or Undo is called, so the
 * table tests only what an action knows once it is constructed. Codes and texts are both shared
 * between rows, so neither alone tells which class or maker produced an action.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/EffectActions.h"
#include "comp/LayerEffect.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

// Takes the highest byte first, which gives back the letters in the order the literal spells them.
// Comparing these strings makes a mismatch print as two readable codes instead of two large
// integers.
std::string Code(OSType c) { return {char(c >> 24), char(c >> 16), char(c >> 8), char(c)}; }

// The smallest effect that AddEffectAction can be given. Its kind name is what that action reports
// as its description, hence the row that expects "Plain" and not a fixed phrase.
struct PlainEffect : LayerEffectNode {
  PlainEffect() : LayerEffectNode('efND') {
    AddInputs(1);
    AddOutput(1);
  }
  const std::string& GetKindName() const override { return mKind; }
  CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& c) override {
    return GetInputFrame(0, t, c);
  }
  std::string mKind = "Plain";
};

// The undo stack's record of an action: its type code (also its stream tag) and its name.
TEST(CompActionCodeTest, EveryCompositionActionHasItsTypeCode) {
  // Declared before the composition, which keeps a pointer to it, so it is destroyed after the
  // composition.
  CountingIDs ids;
  CorvaxCompGraph composition;
  // The source of ids goes in before the layers are added, because adding a layer is when its id
  // is wanted.
  composition.TakeIDSource(&ids);
  NodeGraph& g = composition.GetNodeGraph();
  PatternClip clip{{3, 1}, 8, 8, Solid}, other{{3, 2}, 8, 8, Solid};
  const ObjectID a = g.AddLayer(std::make_unique<CompLayer>(&clip)).GetObjectID();
  const ObjectID b = g.AddLayer(std::make_unique<CompLayer>(&clip)).GetObjectID();
  // A default-built id names no layer. As the anchor of MoveLayersAction it means that the layers
  // go to the bottom.
  const ObjectID none;
  using Make = std::function<std::unique_ptr<UndoAction>()>;
  const struct {
    OSType code;
    const char* description;
    // A maker, not a finished action: each one is built inside its own trace and destroyed before
    // the next row. Letter case counts in the codes: 'dlAC' deletes a layer and 'dLAC' duplicates
    // layers, and 'dmAC' and 'dMAC' differ in the same way for effects.
    Make make;
  } cases[] = {
      {'csAC', "Composition Settings Change",
       [&] { return std::make_unique<ChangeCompSettingsAction>(&g); }},
      {'rsAC', "Resolution Change",
       [&] { return std::make_unique<ChangeResolutionAction>(&g, 1); }},
      {'gqAC', "Global Quality Toggle",
       [&] { return MakeRenderSwitchAction(&g, NodeGraph::kQualityOverride, true); }},
      {'cqAC', "Quality Change",
       [&] { return MakeRenderSwitchAction(&g, NodeGraph::kCompQuality, false); }},
      {'gmAC', "Global Motion Blur Toggle",
       [&] { return MakeRenderSwitchAction(&g, NodeGraph::kMotionBlurOverride, true); }},
      {'cmAC', "Motion Blur Change",
       [&] { return MakeRenderSwitchAction(&g, NodeGraph::kCompMotionBlur, true); }},
      {'gfAC', "Global Frame Blend Toggle",
       [&] { return MakeRenderSwitchAction(&g, NodeGraph::kFrameBlendOverride, true); }},
      {'cfAC', "Frame Blend Change",
       [&] { return MakeRenderSwitchAction(&g, NodeGraph::kCompFrameBlend, true); }},
      {'alAC', "New Layer", [&] { return std::make_unique<AddLayerAction>(&g, &clip, -1); }},
      {'dlAC', "Delete Layer", [&] { return std::make_unique<DeleteLayerAction>(&g, a); }},
      {'dLAC', "Duplicate Layer(s)",
       [&] { return std::make_unique<DuplicateLayersAction>(&g, std::vector<ObjectID>{a}); }},
      {'mlAC', "Move Layer", [&] { return std::make_unique<MoveLayerAction>(&g, a, 1); }},
      {'mlAC', "Move Layer",
       [&] { return std::make_unique<MoveLayersAction>(&g, std::vector<ObjectID>{b}, none); }},
      {'lvAC', "Layer Visibility Change", [&] { return MakeLayerEnabledAction(&g, a, false); }},
      {'lvAC', "Quality Change", [&] { return MakeLayerQualityAction(&g, a, false); }},
      {'lvAC', "Motion Blur Change", [&] { return MakeMotionBlurAction(&g, a, true); }},
      {'lfAC', "Frame Blend Change", [&] { return MakeFrameBlendAction(&g, a, true); }},
      {'llAC', "Layer Lock State Change", [&] { return MakeLayerLockAction(&g, a, true); }},
      {'lpAC', "Layer Paint State Change", [&] { return MakePaintLayerAction(&g, a, true); }},
      {'lsAC', "Adjust Layer Duration",
       [&] { return std::make_unique<LayerSpanAction>(&g, a, Range<Time>(Frames(1), Frames(3))); }},
      {'loAC', "Slide Layer",
       [&] { return std::make_unique<LayerSourceOffsetAction>(&g, a, Frames(2), true); }},
      {'liAC', "Replace Layer",
       [&] {
         return std::make_unique<LayerInputClipChangeAction>(&g, std::vector<ObjectID>{a}, &other);
       }},
      {'miAC', "Replace Layers",
       [&] {
         // The same class as the row above; two ids instead of one change both the code, 'liAC' to
         // 'miAC', and the text to its plural.
         return std::make_unique<LayerInputClipChangeAction>(&g, std::vector<ObjectID>{a, b},
                                                             &other);
       }},
      {'tmAC', "Transfer Mode Change",
       [&] { return MakeTransferModeAction(&g, a, kCompositeOpMultiply); }},
      {'amAC', "New Matte", [&] { return MakeAddTrackMatteAction(&g, b); }},
      {'mlAC', "Matte Layer Change", [&] { return MakeMatteSourceAction(&g, b, a); }},
      {'mlAC', "Matte Layer Change", [&] { return MakeMatteLayerAction(&g, b, a); }},
      {'msAC', "Matte Channel Change", [&] { return MakeMatteChannelAction(&g, b, 2); }},
      {'mcAC', "Matte Combine Mode Change", [&] { return MakeMatteCombineAction(&g, b, 101); }},
      {'imAC', "Matte Invert Change", [&] { return MakeMatteInvertAction(&g, b, true); }},
      {'mcAC', "Enable Change", [&] { return MakeMatteEnabledAction(&g, b, false); }},
      {'mmAC', "Move Matte", [&] { return MakeMoveTrackMatteAction(&g, b, a, false); }},
      {'dMAC', "Duplicate Matte(s)", [&] { return MakeMoveTrackMatteAction(&g, b, a, true); }},
      {'mcAC', "Enable Change", [&] { return MakeRotoMatteEnabledAction(&g, a, false); }},
      {'rmAC', "Motion Blur Change", [&] { return MakeRotoMotionBlurAction(&g, a, true); }},
      {'amAC', "Plain",
       [&] { return std::make_unique<AddEffectAction>(&g, a, std::make_unique<PlainEffect>()); }},
      {'dmAC', "Delete Effect",
       [&] {
         // Layer a has no effects, so this id names nothing. Constructing the action and asking
         // for its code and text must work without finding the effect; the other effect rows that
         // use {9, 9} rely on this too.
         return std::make_unique<RemoveEffectAction>(&g, a, ObjectID{9, 9});
       }},
      {'mcAC', "Enable Change",
       [&] {
         return MakeEffectEnabledAction(&g, a, ObjectID{9, 9}, false);
       }},
      {'meAC', "Move Effect",
       [&] {
         return std::make_unique<MoveEffectAction>(&g, a, ObjectID{9, 9}, b, -1);
       }},
      {'dMAC', "Duplicate Effect(s)",
       [&] {
         return std::make_unique<DuplicateEffectAction>(&g, a, ObjectID{9, 9}, b, -1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const std::unique_ptr<UndoAction> action = c.make();
    EXPECT_EQ(Code(action->GetTypeCode()), Code(c.code));
    // The tag that marks the action in a stream must equal its type code, so changing one without
    // the other fails here.
    EXPECT_EQ(Code(action->GetStreamTag()), Code(c.code));
    // A new string for each row, so text left by an earlier action cannot make a later one pass.
    std::string description;
    action->GetDescription(description);
    EXPECT_EQ(description, c.description);
  }
}

}  // namespace
