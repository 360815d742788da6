// What the open project installs so its compositions work over its clips: the clip resolver what
// is read from a stream before it meets a composition of the project finds its layers' clips with
// (the project's own clip sources, Project::GetClipSources, which each composition is handed),
// the finder composition actions find their composition with, and the parameter finder of
// parameter undo. The project document installs them with its project and drops them before the
// project.
#pragma once

#include <memory>

class Project;
class ProjectLinks;

struct ProjectLinksDeleter {
  // Removes each of the three still installed.
  void operator()(ProjectLinks* links) const;
};
using ProjectLinksPtr = std::unique_ptr<ProjectLinks, ProjectLinksDeleter>;

ProjectLinksPtr InstallProjectLinks(Project& project);
