#include "app/project/ProjectLinks.h"

#include "app/project/Project.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"

class ProjectLinks : public ClipResolver, public NodeGraphFinder {
 public:
  explicit ProjectLinks(Project& project);
  ~ProjectLinks() override;
  ProjectLinks(const ProjectLinks&) = delete;
  ProjectLinks& operator=(const ProjectLinks&) = delete;

  ClipFrameSource* FindClip(const ObjectID& id) override;
  NodeGraph* FindGraph(const ObjectID& id) override;

 private:
  Project& mProject;
  CompParameterFinder mParameters;
};

void ProjectLinksDeleter::operator()(ProjectLinks* links) const { delete links; }

ProjectLinksPtr InstallProjectLinks(Project& project) {
  return ProjectLinksPtr(new ProjectLinks(project));
}

ProjectLinks::ProjectLinks(Project& project) : mProject(project) {
  SetClipResolver(this);
  SetNodeGraphFinder(this);
  SetParameterFinder(&mParameters);
}

ProjectLinks::~ProjectLinks() {
  if (GetParameterFinder() == &mParameters) SetParameterFinder(nullptr);
  // The resolver and finder bases take themselves out.
}

// The project's own sources, for what is read from a stream before it meets its composition.
ClipFrameSource* ProjectLinks::FindClip(const ObjectID& id) {
  return mProject.GetClipSources().FindClip(id);
}

NodeGraph* ProjectLinks::FindGraph(const ObjectID& id) {
  CorvaxCompGraph* composition = mProject.FindComposition(id);
  return composition ? &composition->GetNodeGraph() : nullptr;
}
