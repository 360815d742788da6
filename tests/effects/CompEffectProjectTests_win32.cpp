// A project whose composition has a layer with the Blur and Levels DLLs as effects, saved and
// opened again: the effects come back of their kinds with their values and keys, made by the
// maker the program installs over the kinds its start-up scan found.
#include <gtest/gtest.h>

#include <cstring>

#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectModule.h"
#include "effects/EffectNodeKinds.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/ServiceSet.h"
#include "tests/app/project/ProjectTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// Builds a project with one clip, one composition and two plug-in effects, saves it through its
// document, deletes it and opens the file again to compare what comes back. One kinds table and
// one maker serve both halves: the test asks the maker for the new effects directly, and the
// reopened document reaches it through the services lent to the root commander. Both documents
// must therefore hang under that root, and be deleted before the table, maker and services go out
// of scope.
Time At(SInt32 frame) { return Time(SInt64(frame) * 1000, 1000, 30000); }

// The path goes in as a length byte followed by the characters, so it can be at most 255 bytes
// long. The list owns the kind, and the match-name table only points at it, so an entry holds good
// as long as the list keeps that kind.
void AddKind(EffectKinds& kinds, const char* name, const char* deliverable) {
  EffectPlugInRecord record{name, name, {}, "main"};
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/" + deliverable + ".aex";
  record.spec.name[0] = UInt8(path.size());
  std::memcpy(record.spec.name + 1, path.data(), path.size());
  kinds.list.push_back(std::make_unique<AEEffectKind>(record));
  kinds.byMatchName[record.matchName] = kinds.list.back().get();
}

class EffectProject : public ProjectTest {};

TEST_F(EffectProject, EffectsReopenWithTheirKindsValuesAndKeys) {
  EffectKinds kinds;
  AddKind(kinds, "Blur", "blur");
  AddKind(kinds, "Levels", "levels");
  KindEffectNodeMaker maker(kinds, LoadEffectModule, nullptr);
  // The documents find the maker up their commander chain, as under the application.
  ServiceSet lent;
  lent.Lend<EffectNodeMaker>(&maker);
  LCommander root;
  root.LendServices(&lent);
  TempDir dir;
  ProjectDoc* doc = new ProjectDoc(&root, "effects.cpj");
  auto* clip = new Clip();
  clip->SetName("Shot");
  clip->SetFootage(PathSpec("C:\\Footage\\Shot.mov"), 'MooV');
  clip->SetFullRect(Rect{0, 0, 48, 64});
  clip->SetFrameRange(ClipFrameRange{false, 1, 48});
  ASSERT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp 1");
  doc->GetProject()->AddComposition(comp);
  NodeGraph& graph = comp->GetNodeGraph();
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(
      doc->GetProject()->GetClipSources().FindClip(clip->GetObjectID())));
  // Command numbers run downward in the order the kinds were added: kFirstEffectCommand makes Blur
  // and one less makes Levels, as the kind names checked below confirm.
  layer.InsertEffect(maker.MakeForCommand(kFirstEffectCommand));
  layer.InsertEffect(maker.MakeForCommand(kFirstEffectCommand - 1));
  auto& blur = static_cast<CompEffectNode&>(layer.GetEffect(0));
  KeyframedParameter& radius = *blur.GetEffectParameter(4);
  radius.SetKeyframingEnabled(true);
  // Fixed values carry 16 fraction bits, so 2 << 16 is a radius of 2.0, stored as 131072.
  radius.AddKeyframe(FixedParameterValue(2 << 16), At(0));
  radius.AddKeyframe(FixedParameterValue(9 << 16), At(10));
  auto& levels = static_cast<CompEffectNode&>(layer.GetEffect(1));
  EXPECT_TRUE(blur.GetObjectID().IsValid());
  EXPECT_NE(blur.GetObjectID(), levels.GetObjectID());
  levels.GetEffectParameter(3)->SetValue(LongParameterValue(40), At(0));
  // Only Levels is switched off, so the reopened pair shows both states of the flag.
  levels.SetEnabled(false);

  // The name is given without an extension and reopened below as effects.cpj.
  doc->SetFileSpec(dir.Spec("effects"));
  doc->DoSave();
  // The first document is gone before the file is opened, so the values checked below come from
  // the file.
  delete doc;
  doc = ProjectDoc::OpenFile(dir.Spec("effects.cpj"), &root);
  ASSERT_NE(doc, nullptr);
  CorvaxCompGraph* read = doc->GetProject()->GetFirstComposition();
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetNodeGraph().GetLayerCount(), 1);
  CompLayer& back = read->GetNodeGraph().GetLayer(0);
  ASSERT_EQ(back.GetEffectCount(), 2);
  auto& blurBack = static_cast<CompEffectNode&>(back.GetEffect(0));
  auto& levelsBack = static_cast<CompEffectNode&>(back.GetEffect(1));
  EXPECT_EQ(blurBack.GetKindName(), "Blur");
  EXPECT_EQ(levelsBack.GetKindName(), "Levels");
  EXPECT_TRUE(blurBack.IsEnabled());
  EXPECT_FALSE(levelsBack.IsEnabled());
  EXPECT_EQ(blurBack.GetEffectParameter(4)->GetKeyframes().size(), 2u);
  // Frame 10 is the second key itself, so the raw number 9 << 16 is expected with no
  // interpolation.
  EXPECT_EQ(
      static_cast<const LongParameterValue&>(blurBack.GetEffectParameter(4)->GetValueAt(At(10)))
          .GetValue(),
      9 << 16);
  EXPECT_EQ(
      static_cast<const LongParameterValue&>(levelsBack.GetEffectParameter(3)->GetValueAt(At(0)))
          .GetValue(),
      40);
  delete doc;
}

}  // namespace
