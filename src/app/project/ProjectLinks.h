// What the open project installs so its compositions work over its clips: the clip resolver a
// composition read from the file finds its layers' clips with (each clip seen as a frame source,
// the same one for every request of a clip, finding its clip again by id on every frame), the
// finder composition actions find their composition with, and the parameter finder of parameter
// undo. The project document installs them with its project and drops them before the project.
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
