/*
 * Lets a composition's node graph be found by its ID: the object made here installs itself as the
 * node graph finder when constructed and answers by asking its project.
 */
#include "app/project/ProjectLinks.h"

#include "app/project/Project.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"

class ProjectLinks : public NodeGraphFinder {
 public:
  explicit ProjectLinks(Project& project);
  ~ProjectLinks() override;
  ProjectLinks(const ProjectLinks&) = delete;
  ProjectLinks& operator=(const ProjectLinks&) = delete;

  NodeGraph* FindGraph(const ObjectID& id) override;

 private:
  // Held by reference, not owned: the project must outlive this object, since each FindGraph call
  // uses it.
  Project& mProject;
};

void ProjectLinksDeleter::operator()(ProjectLinks* links) const { delete links; }

ProjectLinksPtr InstallProjectLinks(Project& project) {
  return ProjectLinksPtr(new ProjectLinks(project));
}

ProjectLinks::ProjectLinks(Project& project) : mProject(project) { SetNodeGraphFinder(this); }

// The finder base takes itself out.
ProjectLinks::~ProjectLinks() = default;

NodeGraph* ProjectLinks::FindGraph(const ObjectID& id) {
  CorvaxCompGraph* composition = mProject.FindComposition(id);
  // An ID without a composition in this project gives null.
  return composition ? &composition->GetNodeGraph() : nullptr;
}
