/*
 * Runs undo actions on a three-layer composition and checks that settings, layer order and
 * rendered pixels come out exactly as expected. The fixture builds the layers, and its State
 * string of settings and pixels is what the round-trip tests compare. An action is handed ids,
 * does its work in Redo, the first time as well, and finds the composition again through the
 * fixture's finder. Where actions build on one another, they are undone in reverse order. Further
 * tests set the graph directly to check parameter lookup, scaling, selection, matte order and
 * trims.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "comp/CompActions.h"
#include "comp/EffectActions.h"
#include "comp/LayerEffect.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

// Writes one pixel that depends on x and y alone, since the first argument is ignored. At 16 by 12
// nothing overflows a byte: the largest values are 15 * 15 = 225 and 11 * 20 = 220. The third byte
// is 10 where x + y divides by 3 and 250 elsewhere, and the fourth is always 255.
void Dots(SInt32, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 15);
  p[1] = UInt8(y * 20);
  p[2] = UInt8((x + y) % 3 ? 250 : 10);
  p[3] = 255;
}

// A finder that knows at most one graph and answers null for any other id. Clearing its pointer
// makes the composition impossible to find while the graph itself still exists.
struct OneGraph : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    return graph && graph->GetGraphID() == id ? graph : nullptr;
  }
  // Not owned; SetUp points it at the fixture's graph.
  NodeGraph* graph = nullptr;
};

// Every test gets a new fixture, so a test may leave the graph changed. The id source and services
// stand before the graph because its constructor is given both.
struct ActionTest : ::testing::Test {
  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  OneGraph finder;
  PatternClip clip1{{2, 1}, 16, 12, Solid};
  PatternClip clip2{{2, 2}, 16, 12, Dots};
  PatternClip clip3{{2, 3}, 16, 12, Dots};
  ObjectID bottom, middle, top;

  void SetUp() override {
    finder.graph = &graph;
    graph.SetGraphFinder(&finder);
    // The order is top, left, bottom, right: 16 wide and 12 high, the same size as the clips.
    graph.SetCompRect({0, 0, 12, 16});
    // Layers are added from the bottom up, so the first one added has index 0. Only the ids are
    // kept, since that is how the actions name layers.
    bottom = graph.AddLayer(std::make_unique<CompLayer>(&clip1)).GetObjectID();
    middle = graph.AddLayer(std::make_unique<CompLayer>(&clip2)).GetObjectID();
    top = graph.AddLayer(std::make_unique<CompLayer>(&clip3)).GetObjectID();
    graph.FindLayerByID(middle)->GetCombineNode().GetOpacityParameter().SetValue(
        FixedParameterValue(40000), Frames(0));
  }

  // Everything an action may change, and the frame it gives.
  std::string State() {
    // Layers are written from the bottom up, so a change of order alone changes the string. Lock,
    // paint and selection are not written; an action that alters only those would fail the check
    // in ExpectUndoneAndRedone that the state has changed.
    std::ostringstream s;
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
      CompLayer& l = graph.GetLayer(i);
      s << l.GetObjectID().serial << ':' << l.GetName() << ':'
        << l.GetCombineNode().GetTransferMode() << ':' << l.IsEnabled() << ':'
        << l.GetGeometryNode().GetMotionBlur() << ':'
        << (l.GetMatteSource() ? SInt32(l.GetMatteSource()->GetObjectID().serial) : -1);
      // Written whenever there is a matte, with or without a source, so a matte that lost its
      // source differs from no matte at all.
      if (const ChannelMatteNode* m = l.GetMatteNode())
        s << ":m" << m->GetChannel() << m->GetCombineMode() << m->GetInvert() << m->IsEnabled();
      s << ":t" << l.GetInputNode().GetTrimIn() << ',' << l.GetInputNode().GetTrimOut();
      s << ' ';
    }
    s << graph.GetResolutionExponent() << ' ' << graph.IsBackgroundTransparent() << ' '
      << graph.GetBackgroundColor().red << ' ';
    CompFramePtr f = graph.GetFrame(Frames(0));
    // The cast makes each byte print as a number; the stream would otherwise write it as a raw
    // character.
    for (UInt8 b : f->mPixels) s << int(b) << ',';
    return s.str();
  }
  // The action changes the state; undo and redo, twice, give exactly the states of before and
  // after.
  void ExpectUndoneAndRedone(const std::function<std::unique_ptr<UndoAction>(ActionTest&)>& make) {
    // Taken before the action is made, so a constructor that altered the graph would fail the
    // comparison after Undo. The second round catches an action that uses up what it stored in the
    // first one. The check ends undone, which lets the next case start from the same graph.
    const std::string before = State();
    auto action = make(*this);
    action->Redo();
    const std::string after = State();
    EXPECT_NE(after, before);
    action->Undo();
    EXPECT_EQ(State(), before);
    action->Redo();
    EXPECT_EQ(State(), after);
    action->Undo();
    EXPECT_EQ(State(), before);
  }
};

TEST_F(ActionTest, EveryActionIsUndoneAndRedone) {
  struct Case {
    const char* name;
    // The fixture comes in as an argument, so the rows need no captures.
    std::function<std::unique_ptr<UndoAction>(ActionTest&)> make;
  } cases[] = {
      {"transfer mode",
       [](ActionTest& t) {
         return MakeTransferModeAction(&t.graph, t.middle, kCompositeOpMultiply);
       }},
      {"layer off", [](ActionTest& t) { return MakeLayerEnabledAction(&t.graph, t.top, false); }},
      {"motion blur", [](ActionTest& t) { return MakeMotionBlurAction(&t.graph, t.middle, true); }},
      {"name", [](ActionTest& t) { return MakeLayerNameAction(&t.graph, t.top, "Sky"); }},
      {"matte", [](ActionTest& t) { return MakeMatteSourceAction(&t.graph, t.top, t.bottom); }},
      {"add layer",
       [](ActionTest& t) { return std::make_unique<AddLayerAction>(&t.graph, &t.clip2, 1); }},
      {"delete layer",
       [](ActionTest& t) { return std::make_unique<DeleteLayerAction>(&t.graph, t.middle); }},
      {"move layer",
       [](ActionTest& t) { return std::make_unique<MoveLayerAction>(&t.graph, t.top, 0); }},
      {"resolution",
       [](ActionTest& t) { return std::make_unique<ChangeResolutionAction>(&t.graph, 1); }},
      {"background",
       [](ActionTest& t) {
         return std::make_unique<ChangeBackgroundAction>(&t.graph, true, RGBColor{0xFFFF, 0, 0});
       }},
      {"trim",
       [](ActionTest& t) {
         // Frame 0, the one State renders, lies outside 5 to 20, so this trim changes the pixels
         // as well as the trim numbers.
         return std::make_unique<LayerSpanAction>(&t.graph, t.top,
                                                  Range<Time>(Frames(5), Frames(20)));
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ExpectUndoneAndRedone(k.make);
  }
}

// The track matte's actions on the top layer, whose matte was added without a source: each is
// undone and redone exactly, and those that change nothing of the frame still change the state.
TEST_F(ActionTest, EveryTrackMatteActionIsUndoneAndRedone) {
  // The action is a temporary and is gone after this line, but the matte stays on the layer. This
  // setup is never undone: it is the starting state for each row below.
  MakeAddTrackMatteAction(&graph, top)->Redo();
  graph.FindLayerByID(top)->SetMatteLayer(graph.FindLayerByID(bottom));
  struct Case {
    const char* name;
    std::function<std::unique_ptr<UndoAction>(ActionTest&)> make;
  } cases[] = {
      {"source", [](ActionTest& t) { return MakeMatteLayerAction(&t.graph, t.top, t.middle); }},
      {"no source",
       [](ActionTest& t) { return MakeMatteLayerAction(&t.graph, t.top, ObjectID()); }},
      {"channel", [](ActionTest& t) { return MakeMatteChannelAction(&t.graph, t.top, 1); }},
      {"combine", [](ActionTest& t) { return MakeMatteCombineAction(&t.graph, t.top, 102); }},
      {"invert", [](ActionTest& t) { return MakeMatteInvertAction(&t.graph, t.top, true); }},
      {"off", [](ActionTest& t) { return MakeMatteEnabledAction(&t.graph, t.top, false); }},
      {"move layers",
       [](ActionTest& t) {
         // Takes the order from bottom, middle, top to middle, bottom, top while the top layer's
         // matte is fed by the bottom one, so the link has to survive both layers moving.
         return std::make_unique<MoveLayersAction>(&t.graph, std::vector<ObjectID>{t.top, t.bottom},
                                                   t.middle);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ExpectUndoneAndRedone(k.make);
  }
}

TEST_F(ActionTest, AnAddedTrackMatteGoesOnUndoOnlyWhenTheActionAddedIt) {
  const std::string plain = State();
  auto add = MakeAddTrackMatteAction(&graph, middle);
  add->Redo();
  ASSERT_NE(graph.FindLayerByID(middle)->GetMatteNode(), nullptr);
  EXPECT_EQ(graph.FindLayerByID(middle)->GetMatteSource(), nullptr);
  // The second action adds a matte of its own. Its Undo may take away that one only; the first
  // goes when the action that made it is undone.
  auto again = MakeAddTrackMatteAction(&graph, middle);
  again->Redo();
  again->Undo();  // the matte was there before it
  EXPECT_NE(graph.FindLayerByID(middle)->GetMatteNode(), nullptr);
  add->Undo();
  EXPECT_EQ(State(), plain);
}

TEST_F(ActionTest, MovedLayersGoAboveTheAnchorInTheirOrder) {
  auto order = [&] {
    std::string s;
    // One letter per layer, bottom first; anything that is neither bottom nor middle counts as the
    // top layer.
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
      s += graph.GetLayer(i).GetObjectID() == bottom   ? 'b'
           : graph.GetLayer(i).GetObjectID() == middle ? 'm'
                                                       : 't';
    return s;
  };
  const struct {
    // The moved layers are taken out and put back directly above the anchor in composition order,
    // not in list order. For {top, bottom} after middle, only m remains, then b and t go above it:
    // "mbt". An empty anchor, or one that is itself being moved, leaves nothing to stand on, and
    // the layers go to the bottom.
    std::vector<ObjectID> layers;
    ObjectID after;
    const char* order;
  } cases[] = {
      {{top}, ObjectID(), "tbm"},         // the bottom
      {{bottom}, top, "mtb"},             // the top
      {{top, bottom}, middle, "mbt"},     // together, in the composition's order
      {{middle}, bottom, "bmt"},          // where it is
      {{bottom, middle}, bottom, "bmt"},  // an anchor among them: the bottom
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    MoveLayersAction move(&graph, c.layers, c.after);
    move.Redo();
    EXPECT_EQ(order(), c.order);
    move.Undo();
    // Every row expects to start from "bmt", so an Undo that failed here would upset the rows
    // after it as well.
    EXPECT_EQ(order(), "bmt");
  }
}

TEST_F(ActionTest, AnAddedLayerIsNamedAfterItsClipAgainOnRedo) {
  clip2.name = "seq0001.png";
  // Index 3 is the place above the three existing layers, which is why the new layer is read at
  // index 3 below.
  AddLayerAction add(&graph, &clip2, 3);
  add.Redo();
  ASSERT_EQ(graph.GetLayerCount(), 4);
  EXPECT_EQ(graph.GetLayer(3).GetName(), "seq0001.png");
  add.Undo();
  add.Redo();
  EXPECT_EQ(graph.GetLayer(3).GetName(), "seq0001.png");
}

TEST_F(ActionTest, ActionWithTheCurrentValueChangesNothing) {
  // The middle layer is Normal, on, unblurred; the composition at full resolution, opaque black.
  std::unique_ptr<UndoAction> same[] = {
      MakeTransferModeAction(&graph, middle, kCompositeOpNormal),
      MakeLayerEnabledAction(&graph, middle, true),
      MakeMotionBlurAction(&graph, middle, false),
      MakeMatteSourceAction(&graph, middle, ObjectID()),
      std::make_unique<MoveLayerAction>(&graph, middle, 1),
      std::make_unique<ChangeResolutionAction>(&graph, 0),
      std::make_unique<ChangeBackgroundAction>(&graph, false, RGBColor{0, 0, 0}),
      std::make_unique<LayerSpanAction>(&graph, middle, graph.FindLayerByID(middle)->GetSpan()),
  };
  // The last action passes back the layer's whole span, 0 to 99. That has to be stored as the
  // untrimmed end, -1, and not as a trim to 99, because State writes the trim numbers.
  const std::string before = State();
  for (auto& action : same) {
    action->Redo();
    EXPECT_EQ(State(), before);
    action->Undo();
    EXPECT_EQ(State(), before);
  }
}

TEST_F(ActionTest, DeletingAMatteSourceAndUndoingGivesTheMatteBack) {
  auto matte = MakeMatteSourceAction(&graph, top, bottom);
  matte->Redo();
  const std::string matted = State();
  // Deleting the bottom layer also cuts the top layer's link to it, so Undo has two things to
  // restore. State writes the source's id serial, so the layer must return under its old id.
  DeleteLayerAction del(&graph, bottom);
  del.Redo();
  EXPECT_EQ(graph.FindLayerByID(top)->GetMatteSource(), nullptr);
  del.Undo();
  EXPECT_EQ(State(), matted);
}

// The matte a deleted layer fed stays with its settings and no source; undo gives it the layer
// back, its channel as it was.
TEST_F(ActionTest, AMatteKeepsItsSettingsWhileItsSourceIsDeleted) {
  CompLayer& matted = *graph.FindLayerByID(top);
  // Red is not a new matte's channel, which is alpha, so a matte that was dropped and built afresh
  // would show up in the channel check.
  matted.AddMatte().SetChannel(ChannelMatteNode::kRed);
  matted.SetMatteLayer(graph.FindLayerByID(bottom));
  const std::string before = State();
  DeleteLayerAction del(&graph, bottom);
  del.Redo();
  ASSERT_NE(matted.GetMatteNode(), nullptr);
  EXPECT_EQ(matted.GetMatteSource(), nullptr);
  EXPECT_EQ(matted.GetMatteNode()->GetChannel(), ChannelMatteNode::kRed);
  del.Undo();
  EXPECT_EQ(State(), before);
}

TEST_F(ActionTest, ActionsNameWhatIsGone) {
  struct Case {
    std::function<void()> run;
    const char* words;
  } cases[] = {
      {[&] {
         MakeLayerEnabledAction(&graph, {9, 99}, false)->Redo();
       },
       "layer (9, 99) not found"},
      {[&] {
         auto a = std::make_unique<ChangeResolutionAction>(&graph, 2);
         // The composition is there when the action is constructed and gone when it runs, so the
         // error has to come from the lookup in Redo.
         finder.graph = nullptr;
         a->Redo();
       },
       "not found"},
      {[&] { ChangeResolutionAction(&graph, 4); }, "exponent 4, 0 to 3 allowed"},
      {[&] { ChangeResolutionAction(nullptr, 1); }, "no composition"},
      {[&] {
         // The name makes the message quote "Sky". This row needs a top layer without a matte, so
         // it must stay ahead of the next one, which adds a matte and leaves it there.
         graph.FindLayerByID(top)->SetName("Sky");
         MakeMatteChannelAction(&graph, top, 2)->Redo();
       },
       "layer \"Sky\" has no track matte"},
      {[&] {
         MakeAddTrackMatteAction(&graph, top)->Redo();
         MakeMatteLayerAction(&graph, top, {9, 98})->Redo();
       },
       "source layer (9, 98) not found"},
      {[&] { MakeMatteChannelAction(&graph, top, 6)->Redo(); }, "channel 6, 1 to 5 allowed"},
  };
  for (const Case& k : cases) {
    try {
      k.run();
      ADD_FAILURE() << k.words;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(k.words), std::string::npos) << e.what();
    }
    // Runs whether or not the row threw, and undoes the second row's clearing of the finder for
    // the rows that follow.
    finder.graph = &graph;
  }
}

}  // namespace

namespace {

TEST_F(ActionTest, ParametersAreFoundAgainByTheirIds) {
  CompParameterFinder parameters{finder};
  Parameter& opacity = graph.FindLayerByID(middle)->GetCombineNode().GetOpacityParameter();
  // A location holds the ids of the composition, layer, node and parameter. It stays usable where
  // a pointer would not, since each lookup searches again.
  ParameterLocation where = opacity.GetLocation();
  EXPECT_EQ(where.layer, middle);
  EXPECT_EQ(where.composition, graph.GetGraphID());
  EXPECT_EQ(parameters.FindParameter(where), &opacity);
  Parameter& position = graph.FindLayerByID(top)->GetGeometryNode().GetPositionParameter();
  EXPECT_EQ(parameters.FindParameter(position.GetLocation()), &position);
  struct Case {
    // A pointer to member lets one loop spoil one field at a time. The layer is left out because a
    // wrong layer does not prevent the lookup, as shown further down.
    ObjectID ParameterLocation::*field;
  } wrong[] = {{&ParameterLocation::parameter},
               {&ParameterLocation::node},
               {&ParameterLocation::composition}};
  for (const Case& k : wrong) {
    ParameterLocation missing = where;
    missing.*k.field = {9, 99};
    EXPECT_EQ(parameters.FindParameter(missing), nullptr);
  }
  // A node that is no longer in the layer the location names (an effect moved since) is found
  // where it is now.
  ParameterLocation moved = where;
  // The layer in a location is only a hint: whether it names another layer or none at all, the
  // node's own id still leads to the parameter.
  moved.layer = top;
  EXPECT_EQ(parameters.FindParameter(moved), &opacity);
  moved.layer = {9, 99};
  EXPECT_EQ(parameters.FindParameter(moved), &opacity);
}

// An effect of one parameter, as a plug-in's.
struct OneParameterEffect : CompNode {
  OneParameterEffect() : CompNode('tEFX') {
    AddInputs(1);
    AddOutput(0);
    // The node owns the parameter; this pointer only refers to it and is good for as long as the
    // effect lives.
    amount = &AddParameter(std::make_unique<KeyframedParameter>(),
                           std::make_unique<FixedParameterValue>(0));
  }
  CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& context) override {
    return GetInputCopy(0, t, context);
  }
  Parameter* amount = nullptr;
};

// What a parameter dragged out of the timeline is found by: its id alone, in any node of any
// layer (geometry, combine, effects, track matte), and nowhere once its layer is gone.
TEST_F(ActionTest, AnyLayersParameterIsFoundByItsIdAlone) {
  CompLayer& m = *graph.FindLayerByID(middle);
  auto effect = std::make_unique<OneParameterEffect>();
  // Fetched before the effect is moved into the layer, because the local pointer is null
  // afterwards. The effect object stays at the same address, so this pointer remains good.
  Parameter* amount = effect->amount;
  m.InsertEffect(std::move(effect));
  ChannelMatteNode& matte = graph.FindLayerByID(top)->AddMatte();
  std::vector<Parameter*> wanted = {
      &m.GetCombineNode().GetOpacityParameter(),
      &graph.FindLayerByID(top)->GetGeometryNode().GetPositionParameter(),
      &graph.FindLayerByID(bottom)->GetGeometryNode().GetRotationParameter(), amount};
  for (SInt32 i = 0; i < matte.GetParameterCount(); ++i) wanted.push_back(&matte.GetParameter(i));
  // Pointers are compared, so a copy of the parameter with equal values would not pass.
  for (Parameter* p : wanted) EXPECT_EQ(graph.FindParameterByID(p->GetObjectID()), p);
  EXPECT_EQ(graph.FindParameterByID(ObjectID{9, 99}), nullptr);
  EXPECT_EQ(graph.FindParameterByID(ObjectID()), nullptr);
  const ObjectID opacity = m.GetCombineNode().GetOpacityParameter().GetObjectID();
  const ObjectID amountID = amount->GetObjectID();
  // The removed layer is kept in a variable so that it and the effect's parameter stay alive. The
  // graph must no longer find them, while the layer itself still finds its parameter at the end.
  std::unique_ptr<CompLayer> removed = graph.RemoveLayer(middle);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(graph.FindParameterByID(opacity), nullptr);
  EXPECT_EQ(graph.FindParameterByID(amountID), nullptr);
  EXPECT_EQ(removed->FindParameterByID(amountID), amount);
}

TEST_F(ActionTest, ReducedResolutionScalesTheLayers) {
  // Only the bottom layer with its single colour is left, so scaling cannot change a pixel value
  // and one expected number serves all sizes: 16 by 12, 8 by 6 and 4 by 3.
  graph.RemoveLayer(middle);
  graph.RemoveLayer(top);
  for (SInt32 exponent : {0, 1, 2}) {
    graph.SetResolution(exponent);
    CompFramePtr f = graph.GetFrame(Frames(0));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Width(), 16 >> exponent);
    EXPECT_EQ(f->Height(), 12 >> exponent);
    for (SInt32 y = 0; y < f->Height(); ++y)
      for (SInt32 x = 0; x < f->Width(); ++x)
        ASSERT_EQ(f->Pixel(x, y)[2], 200) << exponent << " at " << x << "," << y;
  }
}

}  // namespace

TEST_F(ActionTest, AZeroScaleFactorHidesTheLayerAndOthersPlaceIt) {
  CompLayer& layer = *graph.FindLayerByID(top);
  KeyframedParameter& scale = layer.GetGeometryNode().GetScaleParameter();
  const std::vector<UInt8> shown = graph.GetFrame(Frames(0))->mPixels;
  layer.SetEnabled(false);
  // The frame with the layer switched off is the measure of hidden: a zero scale must give exactly
  // the same pixels.
  const std::vector<UInt8> without = graph.GetFrame(Frames(0))->mPixels;
  layer.SetEnabled(true);
  // If the two frames were alike, the hidden checks below could not tell a layer on show from one
  // that is gone.
  ASSERT_NE(shown, without);
  struct Case {
    // One zero factor is enough to hide the layer. The full-size row has to stay last, because the
    // check after the loop expects the scale to be back at 1.
    float sx, sy;
    bool hidden;
  } cases[] = {{0, 1, true}, {1, 0, true}, {0.5f, 0.5f, false}, {1, 1, false}};
  for (const Case& k : cases) {
    scale.SetValue(Point2DFloatParameterValue(k.sx, k.sy), Frames(0));
    const std::vector<UInt8> got = graph.GetFrame(Frames(0))->mPixels;
    EXPECT_EQ(got == without, k.hidden) << k.sx << " x " << k.sy;
  }
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, shown);
  // Half size about the centre: the corner shows the layers below, the centre this one.
  scale.SetValue(Point2DFloatParameterValue(0.5f, 0.5f), Frames(0));
  // About the centre, a 16 by 12 layer at half size covers x from 4 to 12 and y from 3 to 9. Pixel
  // (0, 0) therefore lies outside it and (8, 6) inside.
  CompFramePtr half = graph.GetFrame(Frames(0));
  EXPECT_EQ(std::vector<UInt8>(half->Pixel(0, 0), half->Pixel(0, 0) + 4),
            std::vector<UInt8>(without.begin(), without.begin() + 4));
  // The byte position of pixel (8, 6): (6 * 16 + 8) * 4 = 416.
  const size_t centre = (size_t(6) * 16 + 8) * 4;
  EXPECT_EQ(std::vector<UInt8>(half->Pixel(8, 6), half->Pixel(8, 6) + 4),
            std::vector<UInt8>(shown.begin() + centre, shown.begin() + centre + 4));
}

TEST_F(ActionTest, SelectingOnlyOneLayer) {
  CompLayer* b = graph.FindLayerByID(bottom);
  CompLayer* m = graph.FindLayerByID(middle);
  CompLayer* t = graph.FindLayerByID(top);
  // The top layer is selected first, yet the list comes back bottom first: it follows the
  // composition's order and not the order of selection.
  t->SetSelected(true);
  b->SetSelected(true);
  EXPECT_EQ(graph.GetSelectedLayers(), (std::vector<CompLayer*>{b, t}));  // bottom first
  // The result tells whether the selection changed: true when two selected layers become another
  // one, false when the same call is repeated, and true again when null clears it.
  EXPECT_TRUE(graph.SelectOnlyLayer(m));
  EXPECT_EQ(graph.GetSelectedLayers(), std::vector<CompLayer*>{m});
  EXPECT_FALSE(graph.SelectOnlyLayer(m));
  EXPECT_TRUE(graph.SelectOnlyLayer(nullptr));
  EXPECT_TRUE(graph.GetSelectedLayers().empty());
}

// A layer's track mattes cut it in their order, each combining its source's channel with the
// alpha the ones before it left: a matte without a source passes, a later Replace sets the alpha
// again whatever came before, Intersect multiplies either way round, and Subtract then Replace
// is not Replace then Subtract.
TEST_F(ActionTest, SeveralTrackMattesCombineInTheirOrder) {
  CompLayer& layer = *graph.FindLayerByID(top);
  CompLayer* s1 = graph.FindLayerByID(middle);
  CompLayer* s2 = graph.FindLayerByID(bottom);
  auto frame = [&] { return graph.GetFrame(Frames(0))->mPixels; };
  // Takes away every matte left by the previous call, then builds the list in order, so each
  // result depends only on its own list. A null matte passed to InsertMatte asks for a new one,
  // and a null source leaves it unfed.
  auto mattes = [&](std::initializer_list<std::pair<CompLayer*, SInt32>> list) {
    while (layer.GetMatteCount() > 0) layer.TakeMatte(0);
    for (auto [source, mode] : list) {
      ChannelMatteNode& m = layer.InsertMatte(nullptr, source);
      // The Dots pattern behind s1 has the same fourth byte everywhere, so its alpha would make no
      // pattern; its colours vary from pixel to pixel, and so does its luminance.
      m.SetChannel(ChannelMatteNode::kLuminance);
      m.SetCombineMode(mode);
    }
    return frame();
  };
  const auto none = frame();
  const auto first = mattes({{s1, ChannelMatteNode::kReplace}});
  const auto second = mattes({{s2, ChannelMatteNode::kReplace}});
  // The comparisons below mean something only if a matte changes the frame and the two sources
  // change it differently, so the test stops here otherwise.
  ASSERT_NE(first, none);
  ASSERT_NE(first, second);
  EXPECT_EQ(mattes({{s1, ChannelMatteNode::kReplace}, {nullptr, ChannelMatteNode::kSubtract}}),
            first);
  EXPECT_EQ(mattes({{s1, ChannelMatteNode::kReplace}, {s2, ChannelMatteNode::kReplace}}), second);
  const auto both = mattes({{s1, ChannelMatteNode::kReplace}, {s2, ChannelMatteNode::kIntersect}});
  // The intersection has to differ from either source alone, or the swapped order in the next
  // check could pass with one matte ignored.
  EXPECT_NE(both, first);
  EXPECT_NE(both, second);
  EXPECT_EQ(mattes({{s2, ChannelMatteNode::kReplace}, {s1, ChannelMatteNode::kIntersect}}), both);
  EXPECT_NE(mattes({{s1, ChannelMatteNode::kReplace}, {s2, ChannelMatteNode::kSubtract}}), first);
  // The same two mattes as in the line above, swapped: the Replace now comes last and wipes out
  // what Subtract did, so the frame equals s1 alone.
  EXPECT_EQ(mattes({{s2, ChannelMatteNode::kSubtract}, {s1, ChannelMatteNode::kReplace}}), first);
  // Switched off, the second passes what the first left.
  mattes({{s1, ChannelMatteNode::kReplace}, {s2, ChannelMatteNode::kIntersect}});
  layer.GetMatte(1).SetEnabled(false);
  EXPECT_EQ(frame(), first);
}

// Each Add Track Matte puts one more matte last; the steps on one matte leave the others alone;
// deleting the source of the second matte and undoing gives it back to that matte only.
TEST_F(ActionTest, AddedTrackMattesAndTheirSettingsAreEachTheirOwn) {
  const std::string plain = State();
  CompLayer& layer = *graph.FindLayerByID(top);
  auto first = MakeAddTrackMatteAction(&graph, top);
  first->Redo();
  auto second = MakeAddTrackMatteAction(&graph, top);
  second->Redo();
  ASSERT_EQ(layer.GetMatteCount(), 2);
  // Mattes are followed by id from here on, because their positions change when one is moved.
  const ObjectID one = layer.GetMatte(0).GetObjectID(), two = layer.GetMatte(1).GetObjectID();
  // The last argument picks the matte to change. Without the right one the first matte would be
  // set, which the checks on index 0 would show.
  auto source = MakeMatteLayerAction(&graph, top, bottom, two);
  source->Redo();
  auto channel = MakeMatteChannelAction(&graph, top, ChannelMatteNode::kRed, two);
  channel->Redo();
  EXPECT_EQ(layer.GetMatteSource(0), nullptr);
  EXPECT_EQ(layer.GetMatteSource(1), graph.FindLayerByID(bottom));
  EXPECT_EQ(layer.GetMatte(0).GetChannel(), ChannelMatteNode::kAlpha);
  EXPECT_EQ(layer.GetMatte(1).GetChannel(), ChannelMatteNode::kRed);

  DeleteLayerAction del(&graph, bottom);
  del.Redo();
  // The matte loses its source but stays in the list, so there are still two.
  EXPECT_EQ(layer.GetMatteSource(1), nullptr);
  EXPECT_EQ(layer.GetMatteCount(), 2);
  del.Undo();
  EXPECT_EQ(layer.GetMatteSource(0), nullptr);
  EXPECT_EQ(layer.GetMatteSource(1), graph.FindLayerByID(bottom));

  // Source and target layer are the same, so this only reorders: the second matte goes to position
  // 0 and must take its source along.
  auto moved = MakeMoveTrackMatteAction(&graph, top, top, false, two, 0);
  moved->Redo();
  EXPECT_EQ(layer.GetMatte(0).GetObjectID(), two);
  EXPECT_EQ(layer.GetMatteSource(0), graph.FindLayerByID(bottom));
  moved->Undo();
  EXPECT_EQ(layer.GetMatte(0).GetObjectID(), one);
  EXPECT_EQ(layer.GetMatte(1).GetObjectID(), two);

  // Undone from the newest to the oldest, since the channel and source actions look for the second
  // matte and it has to exist until they are finished.
  channel->Undo();
  source->Undo();
  second->Undo();  // its own matte, the first stays
  ASSERT_EQ(layer.GetMatteCount(), 1);
  EXPECT_EQ(layer.GetMatte(0).GetObjectID(), one);
  // Redo has to bring the matte back under its old id; later actions that name that id would not
  // find a newly numbered one.
  second->Redo();  // the same matte again
  ASSERT_EQ(layer.GetMatteCount(), 2);
  EXPECT_EQ(layer.GetMatte(1).GetObjectID(), two);
  second->Undo();
  first->Undo();
  EXPECT_EQ(State(), plain);
  try {
    MakeMatteInvertAction(&graph, top, true, two)->Redo();
    ADD_FAILURE() << "a matte that is gone was set";
  } catch (const LException& e) {
    // The match stops after the first half of the id, so the test does not depend on how many ids
    // were handed out before.
    EXPECT_NE(std::string(e.what()).find("has no track matte (7, "), std::string::npos) << e.what();
  }
}

// The top layer trimmed to its clip's frames 5 to 20: at every other time the layers below show,
// as before its clip starts; the trim moves with the layer and undo puts the whole clip back.
TEST_F(ActionTest, ATrimmedLayerRendersOnlyInItsSpan) {
  CompLayer& layer = *graph.FindLayerByID(top);
  const auto frameAt = [&](SInt64 n) { return graph.GetFrame(Frames(n))->mPixels; };
  // Frame 12 can stand for every other frame with the layer on show, because the pattern ignores
  // its first argument.
  const std::vector<UInt8> withTop = frameAt(12);
  layer.SetEnabled(false);
  const std::vector<UInt8> below = frameAt(12);
  layer.SetEnabled(true);
  ASSERT_NE(withTop, below);
  // Rendered once whole, so a cached frame would show if the key missed the trim.
  EXPECT_EQ(frameAt(4), withTop);
  EXPECT_EQ(frameAt(21), withTop);

  const Range<Time> whole = layer.GetSpan();
  EXPECT_EQ(whole.GetStart(), Frames(0));
  // The end is the last frame itself, not the one after it: the clip's 100 frames run from 0 to
  // 99.
  EXPECT_EQ(whole.GetEnd(), Frames(99));
  LayerSpanAction trim(&graph, top, Range<Time>(Frames(5), Frames(20)));
  trim.Redo();
  // Frames 4 and 21 are the direct neighbours of the span; with 5 and 20 in the next line they
  // prove that both ends belong to it.
  for (SInt64 n : {0, 4, 21, 60}) EXPECT_EQ(frameAt(n), below) << "frame " << n;
  for (SInt64 n : {5, 12, 20}) EXPECT_EQ(frameAt(n), withTop) << "frame " << n;
  EXPECT_EQ(layer.GetSpan().GetStart(), Frames(5));
  EXPECT_EQ(layer.GetSpan().GetEnd(), Frames(20));

  // Moved 10 frames later, the same clip frames show.
  LayerSourceOffsetAction move(&graph, top, Frames(10), true);
  // The trim is kept in the clip's own frames, so a move by 10 shifts the span from 5 to 20 to 15
  // to 30 and the start of the source range from 0 to 10, with no change to the trim itself.
  move.Redo();
  EXPECT_EQ(layer.GetSpan().GetStart(), Frames(15));
  EXPECT_EQ(layer.GetSpan().GetEnd(), Frames(30));
  EXPECT_EQ(layer.GetSourceRange().GetStart(), Frames(10));
  EXPECT_EQ(frameAt(14), below);
  EXPECT_EQ(frameAt(15), withTop);
  EXPECT_EQ(frameAt(31), below);
  // The move is undone first, so the trim is undone from the state it left behind.
  move.Undo();

  trim.Undo();
  EXPECT_FALSE(layer.GetInputNode().IsTrimmed());
  EXPECT_EQ(frameAt(4), withTop);
  EXPECT_EQ(frameAt(21), withTop);
}

// Spans are cut to the clip; handles never cross. The clip's last frame as out point is the
// untrimmed end, which follows the clip's length.
TEST_F(ActionTest, ASpanIsCutToTheLayersClip) {
  CompLayer& layer = *graph.FindLayerByID(top);
  layer.GetInputNode().SetSourceOffset(Frames(10));  // clip frames 0 to 99 at 10 to 109
  struct Case {
    SInt64 start, end;
    // These are clip frames, the composition frame less the offset of 10: 15 to 40 becomes 5 to
    // 30. An end at 108 is stored as 98, while 109 is the clip's last frame, 99, and is stored as
    // -1. A span that misses the clip shrinks to its nearest frame, so 200 to 300 starts at 99.
    SInt32 in, out;
  } cases[] = {
      {0, 200, 0, -1},  // beyond both ends: the whole clip
      {15, 40, 5, 30},    {10, 108, 0, 98}, {12, 109, 2, -1}, {50, 50, 40, 40},  // one frame
      {0, 5, 0, 0},  // wholly before the clip: its first frame
      {200, 300, 99, -1},
  };
  for (const Case& c : cases) {
    layer.SetSpan(Range<Time>(Frames(c.start), Frames(c.end)));
    EXPECT_EQ(layer.GetInputNode().GetTrimIn(), c.in) << c.start << " to " << c.end;
    EXPECT_EQ(layer.GetInputNode().GetTrimOut(), c.out) << c.start << " to " << c.end;
  }
  // Given an out point before the in point, SetTrim raises it to the in point, which leaves one
  // frame.
  layer.GetInputNode().SetTrim(30, 10);
  EXPECT_EQ(layer.GetInputNode().GetTrimOut(), 30);
  // An empty range takes the trim off again; the span then ends at 10 + 99 = 109.
  layer.SetSpan(Range<Time>());
  EXPECT_FALSE(layer.GetInputNode().IsTrimmed());
  EXPECT_EQ(layer.GetSpan().GetEnd(), Frames(109));
  // A layer without frames has no span and cannot be trimmed.
  CompLayer none(nullptr);
  EXPECT_TRUE(none.GetSpan().IsEmpty());
  EXPECT_TRUE(none.GetSourceRange().IsEmpty());
  // Without a clip there are no frames to cut, so the call must leave the layer untrimmed.
  none.GetInputNode().SetTrim(3, 5);
  EXPECT_FALSE(none.GetInputNode().IsTrimmed());
}

// An effect that passes its layer through, named after its kind.
struct NamedEffect : LayerEffectNode {
  explicit NamedEffect(const char* kind) : LayerEffectNode('efND'), mKind(kind) {
    AddInputs(1);
    AddOutput(1);
  }
  // AddEffectAction uses this name as its description, so the kind passed to the constructor
  // decides the text expected below.
  const std::string& GetKindName() const override { return mKind; }
  CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& c) override {
    return GetInputFrame(0, t, c);
  }
  std::string mKind;
};

// The texts the Edit menu shows after "Undo" and "Redo", one row per kind of action.
TEST_F(ActionTest, EveryActionDescribesItselfWithItsUndoText) {
  NodeGraph* g = &graph;
  const ObjectID none;
  // Pairs in a vector and not a map, because several actions share one text. The makers capture
  // the local variables by reference, so they can be called only inside this test.
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<UndoAction>()>>> rows = {
      {"Transfer Mode Change", [&] { return MakeTransferModeAction(g, top, 6); }},
      {"Layer Visibility Change", [&] { return MakeLayerEnabledAction(g, top, false); }},
      {"Motion Blur Change", [&] { return MakeMotionBlurAction(g, top, true); }},
      {"Layer Lock State Change", [&] { return MakeLayerLockAction(g, top, true); }},
      {"Frame Blend Change", [&] { return MakeFrameBlendAction(g, top, true); }},
      {"Quality Change", [&] { return MakeLayerQualityAction(g, top, false); }},
      {"Global Motion Blur Toggle",
       [&] { return MakeRenderSwitchAction(g, NodeGraph::kMotionBlurOverride, true); }},
      {"Motion Blur Change",
       [&] { return MakeRenderSwitchAction(g, NodeGraph::kCompMotionBlur, true); }},
      {"Global Quality Toggle",
       [&] { return MakeRenderSwitchAction(g, NodeGraph::kQualityOverride, true); }},
      {"Quality Change", [&] { return MakeRenderSwitchAction(g, NodeGraph::kCompQuality, false); }},
      {"Global Frame Blend Toggle",
       [&] { return MakeRenderSwitchAction(g, NodeGraph::kFrameBlendOverride, true); }},
      {"Frame Blend Change",
       [&] { return MakeRenderSwitchAction(g, NodeGraph::kCompFrameBlend, true); }},
      {"Layer Paint State Change", [&] { return MakePaintLayerAction(g, top, true); }},
      {"Matte Layer Change", [&] { return MakeMatteSourceAction(g, top, bottom); }},
      {"New Matte", [&] { return MakeAddTrackMatteAction(g, top); }},
      {"Matte Layer Change", [&] { return MakeMatteLayerAction(g, top, bottom); }},
      {"Matte Channel Change", [&] { return MakeMatteChannelAction(g, top, 2); }},
      {"Matte Combine Mode Change", [&] { return MakeMatteCombineAction(g, top, 101); }},
      {"Matte Invert Change", [&] { return MakeMatteInvertAction(g, top, true); }},
      {"Enable Change", [&] { return MakeMatteEnabledAction(g, top, false); }},
      {"Move Matte", [&] { return MakeMoveTrackMatteAction(g, top, middle, false); }},
      {"Duplicate Matte(s)", [&] { return MakeMoveTrackMatteAction(g, top, middle, true); }},
      {"Enable Change", [&] { return MakeRotoMatteEnabledAction(g, top, false); }},
      {"Motion Blur Change", [&] { return MakeRotoMotionBlurAction(g, top, true); }},
      {"New Layer", [&] { return std::make_unique<AddLayerAction>(g, &clip1, -1); }},
      {"Delete Layer", [&] { return std::make_unique<DeleteLayerAction>(g, top); }},
      {"Duplicate Layer(s)",
       [&] { return std::make_unique<DuplicateLayersAction>(g, std::vector<ObjectID>{top}); }},
      {"Move Layer", [&] { return std::make_unique<MoveLayerAction>(g, top, 0); }},
      {"Move Layer",
       [&] {
         return std::make_unique<MoveLayersAction>(g, std::vector<ObjectID>{top, middle}, none);
       }},
      {"Resolution Change", [&] { return std::make_unique<ChangeResolutionAction>(g, 1); }},
      {"Slide Layer",
       [&] { return std::make_unique<LayerSourceOffsetAction>(g, top, Frames(3), true); }},
      {"Adjust Layer Duration",
       [&] {
         return std::make_unique<LayerSpanAction>(g, top, Range<Time>(Frames(1), Frames(4)));
       }},
      {"Replace Layer",
       [&] {
         return std::make_unique<LayerInputClipChangeAction>(g, std::vector<ObjectID>{top}, &clip1);
       }},
      {"Replace Layers",
       [&] {
         return std::make_unique<LayerInputClipChangeAction>(g, std::vector<ObjectID>{top, middle},
                                                             &clip1);
       }},
  };
  const auto effectOf = [&](const char* kind) {
    auto effect = std::make_unique<NamedEffect>(kind);
    // Read before the effect is moved into the action, which leaves the local pointer null.
    const ObjectID id = effect->GetObjectID();
    // The action is a temporary, but the effect stays in the layer, so the returned id names a
    // real effect for the rows that remove, move, copy or switch it.
    AddEffectAction(g, top, std::move(effect)).Redo();
    return id;
  };
  const ObjectID glow = effectOf("Glow");
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<UndoAction>()>>>
      effectRows = {
          {"Gaussian Blur",
           [&] {
             return std::make_unique<AddEffectAction>(
                 g, top, std::make_unique<NamedEffect>("Gaussian Blur"));
           }},
          {"Delete Effect", [&] { return std::make_unique<RemoveEffectAction>(g, top, glow); }},
          {"Move Effect",
           [&] { return std::make_unique<MoveEffectAction>(g, top, glow, middle, 0); }},
          {"Duplicate Effect(s)",
           [&] { return std::make_unique<DuplicateEffectAction>(g, top, glow, middle, 0); }},
          {"Enable Change", [&] { return MakeEffectEnabledAction(g, top, glow, false); }},
      };
  for (const auto& [text, make] : effectRows) {
    std::string description;
    // The action lives until the end of this statement, which is long enough because the text is
    // written into the caller's string.
    make()->GetDescription(description);
    EXPECT_EQ(description, text);
  }
  // These actions are only built and asked for their text. The top layer has no matte here, so the
  // matte rows must describe themselves without looking for one.
  for (const auto& [text, make] : rows) {
    std::string description;
    make()->GetDescription(description);
    EXPECT_EQ(description, text);
  }
}
