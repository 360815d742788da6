#include "app/core/CompositionCommands.h"

#include <memory>

#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "comp/NodeGraph.h"
#include "viewers/comp/CompView.h"

namespace {

// A dropped clip becomes a layer over the frame source the open project presents for it.
ClipFrameSource* FindLayerClip(const ObjectID& id) {
  ClipResolver* resolver = GetClipResolver();
  return resolver ? resolver->FindClip(id) : nullptr;
}

void OpenUnderProject(CorvaxCompGraph& composition) {
  OpenCompWindow(composition, ProjectDocument());
}

}  // namespace

void InstallCompositionServices() {
  // The graph, parameter and clip finders come with the open project (ProjectLinks).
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
