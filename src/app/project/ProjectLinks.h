// What the open project installs so its compositions work: the finder composition actions find
// their composition with. (What is read into the project finds its clips through the reader
// instead, Project::GetStreamContext; parameter undo finds its parameters through the finder the
// project hands its compositions.) The project document installs it with its project and drops
// it before the project.
#pragma once

#include <memory>

class Project;
class ProjectLinks;

struct ProjectLinksDeleter {
  // Removes the finder if still installed.
  void operator()(ProjectLinks* links) const;
};
using ProjectLinksPtr = std::unique_ptr<ProjectLinks, ProjectLinksDeleter>;

ProjectLinksPtr InstallProjectLinks(Project& project);
