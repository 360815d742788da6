// A project's compositions with layers through the project file: layers reopen on the project's
// clips with their names, start times and keys, and after the open the composition and parameter
// undo actions find what they change through what the project installs.
#include <gtest/gtest.h>

#include <algorithm>

#include "anim/actions/ParameterActions.h"
#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "base/Alerts.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "tests/app/project/ProjectTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

Time At(SInt32 frame) { return Time(SInt64(frame) * 1000, 1000, 30000); }

std::vector<SInt64> KeyFrames(const KeyframedParameter& p) {
  std::vector<SInt64> frames;
  for (const Keyframe* key : p.GetKeyframes()) frames.push_back(key->GetTime().GetValue() / 1000);
  return frames;
}

SInt32 StartFrame(const CompLayer& layer) {
  return layer.GetInputNode().GetNodeGraph()->TimeToFrame(layer.GetInputNode().GetSourceOffset());
}

class ProjectLayers : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    mHooks.clipSaves = &questions;
    mLent.Lend(&mHooks);
    mRoot.LendServices(&mLent);
    doc = new ProjectDoc(&mRoot, "layers.cpj");
    Project* project = doc->GetProject();
    for (const char* name : {"Shot A", "Shot B"}) {
      auto* clip = new Clip();
      clip->SetName(name);
      clip->SetFootage(PathSpec((std::string("C:\\Footage\\") + name + ".mov").c_str()), 'MooV');
      clip->SetFullRect(Rect{0, 0, 48, 64});
      clip->SetFrameRange(ClipFrameRange{false, 1, 48});
      ASSERT_TRUE(project->AddClip(ClipRef(clip)));
      clips.push_back(clip);
    }
    comp = new CorvaxCompGraph();
    comp->SetName("Comp 1");
    project->AddComposition(comp);
  }
  void TearDown() override {
    delete ProjectDocument();
    ProjectTest::TearDown();
  }
  ClipFrameSource* Source(int clip) {
    return doc->GetProject()->GetClipSources().FindClip(clips[size_t(clip)]->GetObjectID());
  }
  // Saves the document and opens the file again in its place (`clips` then point nowhere).
  void Reopen() {
    doc->SetFileSpec(dir.Spec("layers"));
    doc->DoSave();
    delete doc;
    doc = ProjectDoc::OpenFile(dir.Spec("layers.cpj"), &mRoot);
    comp = doc->GetProject()->GetFirstComposition();
    ASSERT_NE(comp, nullptr);
  }

  TempDir dir;
  // The documents' chain: its root lends the viewers' hooks.
  ProjectDocHooks mHooks;
  ServiceSet mLent;
  LCommander mRoot;
  ProjectDoc* doc = nullptr;
  CorvaxCompGraph* comp = nullptr;
  std::vector<Clip*> clips;
};

TEST_F(ProjectLayers, ClipsAreFrameSourcesFoundByID) {
  ClipFrameSource* a = Source(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, Source(0));  // one source per clip
  EXPECT_NE(a, Source(1));
  EXPECT_EQ(a->GetFrameCount(), 48);
  SInt32 width = 0, height = 0;
  a->GetFrameSize(&width, &height);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);
  EXPECT_EQ(doc->GetProject()->GetClipSources().FindClip(ObjectID{9, 9}), nullptr);
  // A clip taken out of the project leaves its source without frames, not dangling.
  doc->GetProject()->RemoveClip(ClipRef(clips[1]));
  EXPECT_EQ(doc->GetProject()->GetClipSources().FindClip(clips[0]->GetObjectID())->GetFrameCount(),
            48);
}

// Each composition the project makes or opens is handed the project's own sources, the ones
// what is read before it meets the composition finds too: a reopened layer shows through them.
TEST_F(ProjectLayers, CompositionsTakeTheProjectsOwnClipSources) {
  ASSERT_EQ(comp->GetClips(), &doc->GetProject()->GetClipSources());
  EXPECT_EQ(comp->GetClips()->FindClip(clips[1]->GetObjectID()), Source(1));
  comp->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(Source(1)));
  const ObjectID clipB = clips[1]->GetObjectID();
  Reopen();
  ClipResolver* reopened = comp->GetClips();
  ASSERT_EQ(reopened, &doc->GetProject()->GetClipSources());
  ASSERT_NE(reopened->FindClip(clipB), nullptr);
  EXPECT_EQ(comp->GetNodeGraph().GetLayer(0).GetInputNode().GetClip(), reopened->FindClip(clipB));
  EXPECT_EQ(reopened->FindClip(clipB)->GetFrameCount(), 48);
}

// The project's sources give 'BGRA' frames whatever the clip's 32-bit order, whole and when only
// a changed area is read again.
TEST_F(ProjectLayers, ClipSourcesGiveBGRAFramesAndAreasOfEitherOrder) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  for (PixelFormat format : {kPixelFormatBGRA, kPixelFormatARGB}) {
    SCOPED_TRACE(format == kPixelFormatBGRA ? "BGRA" : "ARGB");
    auto* clip = new Clip(format == kPixelFormatBGRA ? "bgra" : "argb", Rect{0, 0, 2, 3},
                          ClipFrameRange{false, 1, 2}, format, 1000, 30000, 2, RGBColor{0, 0, 0},
                          0xFFFF, false, false, 0.9, false);
    ASSERT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
    {
      GrPortPtr port = clip->GetFrame(2);
      StPxlAccess<UInt32> pixels(port, kLockWrite);
      for (SInt32 y = 0; y < 2; ++y) {
        UInt8* row = reinterpret_cast<UInt8*>(pixels.Row(y));
        for (SInt32 x = 0; x < 3; ++x) {
          // Blue 10 + x, green 20 + y, red 30, alpha 200 in the clip's own order.
          const UInt8 bgra[4] = {UInt8(10 + x), UInt8(20 + y), 30, 200};
          for (int c = 0; c < 4; ++c)
            row[x * 4 + c] = format == kPixelFormatBGRA ? bgra[c] : bgra[3 - c];
        }
      }
    }
    ClipFrameSource* source = doc->GetProject()->GetClipSources().FindClip(clip->GetObjectID());
    ASSERT_NE(source, nullptr);
    CompFramePtr frame = source->GetClipFrame(1);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Width(), 3);
    ASSERT_EQ(frame->Height(), 2);
    EXPECT_EQ(std::vector<UInt8>(frame->Pixel(2, 1), frame->Pixel(2, 1) + 4),
              (std::vector<UInt8>{12, 21, 30, 200}));
    CompFrame area(Rect{0, 0, 2, 3});
    ASSERT_TRUE(source->CopyClipArea(1, area, Rect{1, 1, 2, 3}));  // top, left, bottom, right
    EXPECT_EQ(std::vector<UInt8>(area.Pixel(1, 1), area.Pixel(1, 1) + 8),
              std::vector<UInt8>(frame->Pixel(1, 1), frame->Pixel(1, 1) + 8));
    EXPECT_EQ(std::vector<UInt8>(area.Pixel(0, 1), area.Pixel(0, 1) + 4),
              (std::vector<UInt8>{0, 0, 0, 0}))
        << "outside the area";
    EXPECT_EQ(area.Pixel(2, 0)[0], 0) << "outside the area";
    CompFrame smaller(Rect{0, 0, 2, 2});
    EXPECT_FALSE(source->CopyClipArea(1, smaller, Rect{0, 0, 2, 2})) << "another frame size";
    EXPECT_FALSE(source->CopyClipArea(2, area, Rect{0, 0, 2, 3})) << "past the clip's frames";
  }
}

// A clip of `frames` frames of 'BGRA' in memory, added to the project, each pixel blue 10 x row +
// frame, opaque.
Clip* AddRowsClip(Project& project, const char* name, SInt16 width, SInt16 height, SInt32 frames,
                  SInt32 dominance, double aspect) {
  auto* clip =
      new Clip(name, Rect{0, 0, height, width}, ClipFrameRange{false, 1, frames}, kPixelFormatBGRA,
               1000, 30000, dominance, RGBColor{0, 0, 0}, 0xFFFF, false, false, aspect, false);
  EXPECT_TRUE(project.AddClip(ClipRef(clip)));
  for (SInt32 f = 0; f < frames; ++f) {
    GrPortPtr port = clip->GetFrame(f + 1);
    StPxlAccess<UInt32> pixels(port, kLockWrite);
    for (SInt32 y = 0; y < height; ++y) {
      UInt8* row = reinterpret_cast<UInt8*>(pixels.Row(y));
      for (SInt32 x = 0; x < width; ++x) {
        const UInt8 bgra[4] = {UInt8(10 * y + f), 0, 0, 255};
        std::copy(bgra, bgra + 4, row + x * 4);
      }
    }
  }
  return clip;
}

// The clip's pixel aspect reaches its layer: footage pixels widened by theirs, the
// composition's narrowed by its own, so a 20-pixel clip of aspect 0.9 covers 18 pixels of a
// square composition, and the two cancel at one aspect.
TEST_F(ProjectLayers, AClipsPixelAspectShapesItsLayer) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  struct Case {
    double clipAspect, compAspect;
    SInt32 width;  // composition pixels the layer covers on a row
  };
  const Case cases[] = {{1.0, 1.0, 20}, {0.9, 1.0, 18}, {0.9, 0.9, 20},
                        {1.2, 1.0, 24}, {1.0, 0.8, 25}, {2.0, 1.0, 40}};
  comp->SetBounds(Rect{0, 0, 4, 60});
  NodeGraph& graph = comp->GetNodeGraph();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clip " << c.clipAspect << " in " << c.compAspect);
    Clip* clip = AddRowsClip(*doc->GetProject(), "aspect", 20, 4, 1, 1, c.clipAspect);
    comp->SetPixelAspect(c.compAspect);
    ClipFrameSource* source = comp->GetClips()->FindClip(clip->GetObjectID());
    ASSERT_NE(source, nullptr);
    EXPECT_DOUBLE_EQ(source->GetPixelAspect(), c.clipAspect);
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(source));
    CompFramePtr frame = graph.GetFrame(graph.FrameToTime(1));
    ASSERT_NE(frame, nullptr);
    // Row 1 of the clip is blue 10 over the black background.
    SInt32 covered = 0;
    for (SInt32 x = 0; x < frame->Width(); ++x) covered += frame->Pixel(x, 1)[0] >= 5 ? 1 : 0;
    EXPECT_NEAR(covered, c.width, 1);
    std::unique_ptr<CompLayer> removed = graph.RemoveLayer(layer.GetObjectID());
  }
}

// An interlaced clip in a composition that renders fields: each field of the frame comes from the
// clip's field of that moment, the dominant one first. In the clip's own order that is each field
// from its own field; in the other order the two swap (the earlier moment is the other field).
TEST_F(ProjectLayers, AnInterlacedClipsFieldsReachAFieldRenderedComposition) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  struct Case {
    SInt32 fieldRendering, dominance;
    bool swapped;  // rows 0 and 1, 2 and 3, ... exchanged
  };
  const Case cases[] = {{1, 2, false}, {1, 3, false}, {2, 1, false}, {2, 2, false},
                        {3, 3, false}, {2, 3, true},  {3, 2, true}};
  comp->SetBounds(Rect{0, 0, 6, 4});
  NodeGraph& graph = comp->GetNodeGraph();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fields " << c.fieldRendering << ", clip " << c.dominance);
    Clip* clip = AddRowsClip(*doc->GetProject(), "fields", 4, 6, 3, c.dominance, 1.0);
    comp->SetFieldRendering(c.fieldRendering);
    ClipFrameSource* source = comp->GetClips()->FindClip(clip->GetObjectID());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetFieldDominance(), c.dominance);
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(source));
    CompFramePtr frame = graph.GetFrame(graph.FrameToTime(2));
    ASSERT_NE(frame, nullptr);
    for (SInt32 y = 0; y < 6; ++y) {
      const SInt32 row = c.swapped ? (y ^ 1) : y;
      EXPECT_EQ(frame->Pixel(2, y)[0], 10 * row + 1) << "row " << y;
    }
    std::unique_ptr<CompLayer> removed = graph.RemoveLayer(layer.GetObjectID());
  }
}

// A composition at 24 frames a second counts its frames, and takes new keys, in its own base;
// keys of another base (the thirtieths of older projects) reopen at the seconds they name.
TEST_F(ProjectLayers, KeysReopenAtTheirSecondsInACompositionOfItsOwnRate) {
  comp->SetFrameRate(24.0);
  NodeGraph& graph = comp->GetNodeGraph();
  EXPECT_DOUBLE_EQ(graph.FrameToTime(25).GetSeconds(), 1.0);
  graph.AddLayer(std::make_unique<CompLayer>(Source(0)));
  KeyframedParameter& opacity = graph.GetLayer(0).GetCombineNode().GetOpacityParameter();
  opacity.SetKeyframingEnabled(true);
  opacity.AddKeyframe(FixedParameterValue(0), Time(24000, 1000, 30000));  // 0.8 s
  opacity.AddKeyframe(FixedParameterValue(65536), graph.FrameToTime(25));
  Reopen();
  NodeGraph& read = comp->GetNodeGraph();
  ASSERT_EQ(read.GetLayerCount(), 1);
  SInt64 duration = 0, scale = 0;
  read.GetCurrentTime().GetBase(&duration, &scale);
  EXPECT_EQ(duration, 1000);
  EXPECT_EQ(scale, 24000);
  const auto& keys = read.GetLayer(0).GetCombineNode().GetOpacityParameter().GetKeyframes();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_DOUBLE_EQ(keys[0]->GetTime().GetSeconds(), 0.8);
  EXPECT_EQ(read.TimeToFrame(keys[0]->GetTime()), 20);  // 19.2 frames in
  EXPECT_DOUBLE_EQ(keys[1]->GetTime().GetSeconds(), 1.0);
  EXPECT_EQ(keys[1]->GetTime().GetTimeScale(), 24000);
  EXPECT_EQ(read.TimeToFrame(keys[1]->GetTime()), 25);
}

TEST_F(ProjectLayers, LayersReopenWithClipsTimesAndKeysAndTheirEditsUndo) {
  NodeGraph& graph = comp->GetNodeGraph();
  graph.AddLayer(std::make_unique<CompLayer>(Source(0))).SetName("Bottom");
  CompLayer& top = graph.AddLayer(std::make_unique<CompLayer>(Source(1)));
  top.SetName("Top");
  const ObjectID clipB = clips[1]->GetObjectID();  // the clip itself goes with the reopen
  top.GetInputNode().SetSourceOffset(At(12));
  KeyframedParameter& opacity = top.GetCombineNode().GetOpacityParameter();
  opacity.SetKeyframingEnabled(true);
  opacity.AddKeyframe(FixedParameterValue(0), At(12));
  opacity.AddKeyframe(FixedParameterValue(65536), At(20));
  Reopen();

  NodeGraph& read = comp->GetNodeGraph();
  ASSERT_EQ(read.GetLayerCount(), 2);
  EXPECT_EQ(read.GetLayer(0).GetName(), "Bottom");
  EXPECT_EQ(StartFrame(read.GetLayer(0)), read.TimeToFrame(At(0)));
  CompLayer& layer = read.GetLayer(1);
  EXPECT_EQ(layer.GetName(), "Top");
  ASSERT_NE(layer.GetInputNode().GetClip(), nullptr);
  EXPECT_EQ(layer.GetInputNode().GetClip()->GetClipID(), clipB);
  EXPECT_EQ(StartFrame(layer), read.TimeToFrame(At(12)));
  KeyframedParameter& keyed = layer.GetCombineNode().GetOpacityParameter();
  EXPECT_EQ(KeyFrames(keyed), (std::vector<SInt64>{12, 20}));

  UndoStack& undo = doc->GetUndoAttachment()->GetStack();
  auto removal = std::make_unique<ParameterKeyframeAction>(keyed);
  keyed.DeleteAllKeyframes();
  doc->PostAction(removal.release());
  EXPECT_TRUE(keyed.GetKeyframes().empty());
  undo.Undo();
  EXPECT_EQ(KeyFrames(keyed), (std::vector<SInt64>{12, 20}));

  doc->PostAction(new LayerSourceOffsetAction(&read, layer.GetObjectID(), At(30), true));
  EXPECT_EQ(StartFrame(layer), read.TimeToFrame(At(30)));
  EXPECT_EQ(KeyFrames(keyed), (std::vector<SInt64>{30, 38}));
  undo.Undo();
  EXPECT_EQ(StartFrame(layer), read.TimeToFrame(At(12)));
  EXPECT_EQ(KeyFrames(keyed), (std::vector<SInt64>{12, 20}));
  // Moved without its keys, the animation stays at the composition's times.
  doc->PostAction(new LayerSourceOffsetAction(&read, layer.GetObjectID(), At(2), false));
  EXPECT_EQ(StartFrame(layer), read.TimeToFrame(At(2)));
  EXPECT_EQ(KeyFrames(keyed), (std::vector<SInt64>{12, 20}));
}

TEST_F(ProjectLayers, TheCompositionWindowFlagFollowsTheViewersAndReopens) {
  static int opened = 0;
  static bool open;
  opened = 0;
  open = true;
  mHooks.openComposition = [](CorvaxCompGraph&) { ++opened; };
  mHooks.compositionIsOpen = [](const CorvaxCompGraph&) { return open; };
  comp->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(Source(0)));
  Reopen();
  EXPECT_EQ(opened, 1);
  open = false;
  Reopen();
  EXPECT_EQ(opened, 1);
}

TEST_F(ProjectLayers, ALayerOfAClipNoLongerInTheProjectIsDamage) {
  comp->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(Source(1)));
  doc->GetProject()->RemoveClip(ClipRef(clips[1]));
  doc->SetFileSpec(dir.Spec("orphan"));
  doc->DoSave();
  delete doc;
  doc = nullptr;
  try {
    ProjectDoc::OpenFile(dir.Spec("orphan.cpj"), nullptr);
    ADD_FAILURE() << "opened";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("layer stream: layer 0 clip"), std::string::npos)
        << e.what();
  }
  ASSERT_NE(ProjectDocument(), nullptr);
  EXPECT_EQ(ProjectDocument()->GetProject()->GetRootBin().CountItems(), 0);
}

// Answers every box as told and keeps its words.
class AnsweringBoxes : public MessageBoxService {
 public:
  SInt16 Show(const char* text, bool withCancel) override {
    texts.push_back(text);
    cancels.push_back(withCancel);
    return answer;
  }
  void BeginModal() override {}
  void EndModal() override {}
  SInt16 ShowResourceAlert(ResID, ConstStr255Param, ConstStr255Param, ConstStr255Param,
                           ConstStr255Param) override {
    return 0;
  }
  std::vector<std::string> texts;
  std::vector<bool> cancels;
  SInt16 answer = 1;
};

struct LayerLook {
  std::string name;
  SInt32 start;
  ObjectID clip;
  SInt32 frames;
  bool operator==(const LayerLook& o) const {
    return name == o.name && start == o.start && clip == o.clip && frames == o.frames;
  }
};

std::vector<LayerLook> Looks(const NodeGraph& graph) {
  std::vector<LayerLook> looks;
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    const CompLayer& layer = graph.GetLayer(i);
    ClipFrameSource* clip = layer.GetInputNode().GetClip();
    looks.push_back({layer.GetName(), StartFrame(layer), clip->GetClipID(), clip->GetFrameCount()});
  }
  return looks;
}

class RemovingAUsedClip : public ProjectLayers {
 protected:
  void SetUp() override {
    ProjectLayers::SetUp();
    SetMessageBoxService(&boxes);
    // Two layers of A around one of B, each with its own name and start.
    NodeGraph& graph = comp->GetNodeGraph();
    const std::pair<int, const char*> layers[] = {{0, "A low"}, {1, "B"}, {0, "A high"}};
    SInt32 start = 3;
    for (const auto& [clip, name] : layers) {
      CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(Source(clip)));
      layer.SetName(name);
      layer.GetInputNode().SetSourceOffset(At(start));
      start += 4;
    }
    before = Looks(graph);
    idA = clips[0]->GetObjectID();
  }
  void TearDown() override {
    SetMessageBoxService(nullptr);
    ProjectLayers::TearDown();
  }
  UndoStack& Stack() { return doc->GetUndoAttachment()->GetStack(); }

  AnsweringBoxes boxes;
  std::vector<LayerLook> before;
  ObjectID idA;
};

TEST_F(RemovingAUsedClip, AsksFirstAndCancelLeavesClipLayersAndHistory) {
  boxes.answer = 2;
  EXPECT_FALSE(doc->RemoveClipFromProject(ClipRef(clips[0])));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0],
            "This clip is used in the composite.  Removing the clip requires removing the layers "
            "which contain the clip as well.  Remove the layers?");
  EXPECT_TRUE(boxes.cancels[0]);
  EXPECT_EQ(doc->GetProject()->FindClip(idA), clips[0]);
  EXPECT_EQ(Looks(comp->GetNodeGraph()), before);
  EXPECT_FALSE(Stack().CanUndo());
}

TEST_F(RemovingAUsedClip, OKRemovesClipAndItsLayersAsOneStepThatUndoesIntoPlace) {
  EXPECT_TRUE(doc->RemoveClipFromProject(ClipRef(clips[0])));
  EXPECT_EQ(boxes.texts.size(), 1u);
  NodeGraph& graph = comp->GetNodeGraph();
  EXPECT_EQ(doc->GetProject()->FindClip(idA), nullptr);
  EXPECT_EQ(Looks(graph), (std::vector<LayerLook>{before[1]}));
  std::string text;
  Stack().GetUndoDescription(text);
  EXPECT_EQ(text, "Remove Clip And Layers");

  Stack().Undo();
  ASSERT_NE(doc->GetProject()->FindClip(idA), nullptr);
  // Both layers back in their places, with their settings and their clip's frames.
  EXPECT_EQ(Looks(graph), before);
  EXPECT_FALSE(Stack().CanUndo());

  Stack().Redo();
  EXPECT_EQ(doc->GetProject()->FindClip(idA), nullptr);
  EXPECT_EQ(Looks(graph), (std::vector<LayerLook>{before[1]}));
  Stack().Undo();
  EXPECT_EQ(Looks(graph), before);
  // The project saved now opens again: no layer lost its clip.
  Reopen();
  EXPECT_EQ(comp->GetNodeGraph().GetLayerCount(), 3);
}

// A clip's source outlives the clip's stay in the project: taken out, the clip gives nothing
// through it; its removal undone, the layers back in place show its frames through the same one.
TEST_F(RemovingAUsedClip, TheClipsSourceGivesNothingWhileTheClipIsOut) {
  ClipFrameSource* a = Source(0);
  EXPECT_TRUE(doc->RemoveClipFromProject(ClipRef(clips[0])));
  EXPECT_EQ(a->GetFrameCount(), 0);
  EXPECT_EQ(a->GetClipFrame(0), nullptr);
  EXPECT_EQ(a->GetSourceClip(), nullptr);
  EXPECT_EQ(a->GetFrameBroadcaster(), nullptr);
  EXPECT_EQ(a->GetClipID(), idA);
  Stack().Undo();
  EXPECT_EQ(comp->GetClips()->FindClip(idA), a);
  EXPECT_EQ(a->GetFrameCount(), 48);
  EXPECT_EQ(a->GetSourceClip(), doc->GetProject()->FindClip(idA));
  EXPECT_EQ(comp->GetNodeGraph().GetLayer(0).GetInputNode().GetClip(), a);
}

TEST_F(RemovingAUsedClip, AClipNoLayerShowsGoesWithoutAQuestion) {
  comp->GetNodeGraph().RemoveLayer(comp->GetNodeGraph().GetLayer(1).GetObjectID());
  const ObjectID idB = clips[1]->GetObjectID();
  EXPECT_TRUE(doc->RemoveClipFromProject(ClipRef(clips[1])));
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(doc->GetProject()->FindClip(idB), nullptr);
  EXPECT_EQ(comp->GetNodeGraph().GetLayerCount(), 2);
  std::string text;
  Stack().GetUndoDescription(text);
  EXPECT_EQ(text, "Remove Footage");
  Stack().Undo();
  // Back in its place in the bin, ahead of the composition, as a file of it reads.
  const ProjectBin& bin = doc->GetProject()->GetRootBin();
  EXPECT_EQ(bin.IndexOfItem(bin.FindClipItem(idB)), 1);
}

// A clip with unsaved frames is removed only once its save question let it go.
TEST_F(ProjectLayers, RemovingAClipWithUnsavedFramesAsksToSaveItFirst) {
  const ObjectID id = clips[1]->GetObjectID();
  struct Case {
    SInt16 answer;
    bool saveWorks;
    bool removed;
    const char* saves;
  } cases[] = {
      {kSaveChangesCancel, true, false, ""},
      {kSaveChangesSave, false, false, "Shot B:105"},  // a failed save keeps the clip
      {kSaveChangesDontSave, true, true, ""},
      {kSaveChangesSave, true, true, "Shot B:105"},
  };
  UndoStack& stack = doc->GetUndoAttachment()->GetStack();
  for (const Case& c : cases) {
    Clip* clip = doc->GetProject()->FindClip(id);
    ASSERT_NE(clip, nullptr);
    clip->SetUnsavedFrames(true);
    questions.asked.clear();
    questions.saves.clear();
    questions.saveAnswers = {c.answer};
    questions.clipSaveResult = c.saveWorks;
    EXPECT_EQ(doc->RemoveClipFromProject(ClipRef(clip)), c.removed) << c.answer;
    EXPECT_EQ(questions.asked, (std::vector<std::string>{"Save Shot B before closing?"}));
    std::string saves;
    for (const std::string& save : questions.saves) saves += save;
    EXPECT_EQ(saves, c.saves) << c.answer;
    EXPECT_EQ(doc->GetProject()->FindClip(id) == nullptr, c.removed) << c.answer;
    EXPECT_EQ(stack.CanUndo(), c.removed) << c.answer;
    if (c.removed) stack.Undo();
  }
}

TEST_F(ProjectLayers, ClosingTheProjectRemovesWhatItInstalled) {
  delete doc;
  doc = nullptr;
  EXPECT_EQ(CurrentProject(), nullptr);
}

}  // namespace
