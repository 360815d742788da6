#include "app/core/CompositionCommands.h"

#include <map>
#include <memory>
#include <vector>

#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "comp/NodeGraph.h"
#include "viewers/comp/CompView.h"

namespace {

struct ProjectGraphs : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    Project* project = CurrentProject();
    CorvaxCompGraph* composition = project ? project->FindComposition(id) : nullptr;
    return composition ? &composition->GetNodeGraph() : nullptr;
  }
};

// One frame source per clip for the run: layers and undo steps keep the pointer, so a source is
// never deleted; a clip id found again on another clip (a reopened project) gets a new one.
ClipFrameSource* FindLayerClip(const ObjectID& id) {
  static std::map<std::pair<UInt32, UInt32>, ClipLayerSource*> sources;
  static std::vector<std::unique_ptr<ClipLayerSource>> kept;
  Project* project = CurrentProject();
  Clip* clip = project ? project->FindClip(id) : nullptr;
  if (!clip) return nullptr;
  ClipLayerSource*& source = sources[{id.stamp, id.serial}];
  if (!source || &source->GetClip() != clip) {
    kept.push_back(std::make_unique<ClipLayerSource>(*clip));
    source = kept.back().get();
  }
  return source;
}

struct ProjectClips : ClipResolver {
  ClipFrameSource* FindClip(const ObjectID& id) override { return FindLayerClip(id); }
};

void OpenUnderProject(CorvaxCompGraph& composition) {
  OpenCompWindow(composition, ProjectDocument());
}

}  // namespace

void InstallCompositionServices() {
  static ProjectGraphs graphs;
  static CompParameterFinder parameters;
  static ProjectClips clips;
  SetNodeGraphFinder(&graphs);
  SetParameterFinder(&parameters);
  SetClipResolver(&clips);
  SetCompClipFinder(FindLayerClip);
  SetCompositionWindowOpener(OpenUnderProject);
}

bool ShowCompositionWindow() {
  Project* project = CurrentProject();
  CorvaxCompGraph* composition = project ? project->GetFirstComposition() : nullptr;
  if (!composition || !ProjectDocument()) return false;
  OpenCompositionWindow(*composition);
  return true;
}

bool CanMakeNewComposition() {
  Project* project = CurrentProject();
  return ProjectDocument() != nullptr && project != nullptr &&
         project->GetFirstComposition() == nullptr;
}

bool MakeNewComposition() {
  if (!CanMakeNewComposition()) return false;
  Project& project = *CurrentProject();
  auto composition = std::make_unique<CorvaxCompGraph>();
  composition->SetName("Composite 1");
  CorvaxCompGraph& made = *composition;
  project.AddComposition(composition.release());
  OpenCompositionWindow(made);
  return true;
}
