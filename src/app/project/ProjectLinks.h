// What the open project installs so its compositions work: the finder composition actions find
// their composition with, and the parameter finder of parameter undo. (What is read into the
// project finds its clips through the reader instead: Project::GetStreamContext.) The project
// document installs them with its project and drops them before the project.
#pragma once

#include <memory>

class Project;
class ProjectLinks;

struct ProjectLinksDeleter {
  // Removes each of the two still installed.
  void operator()(ProjectLinks* links) const;
};
using ProjectLinksPtr = std::unique_ptr<ProjectLinks, ProjectLinksDeleter>;

ProjectLinksPtr InstallProjectLinks(Project& project);
