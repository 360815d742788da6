#include "Project.h"

#include "LException.h"

namespace {
Project* gCurrentProject = nullptr;
}

Project::Project() {
  mGenerator.Reset();
  gCurrentProject = this;
}

Project::~Project() {
  if (gCurrentProject == this) gCurrentProject = nullptr;
}

void Project::SetSaveCount(SInt32 count) {
  mSaveCount = count;
  mGenerator.SetSeed(UInt32(count));
}

Project* CurrentProject() { return gCurrentProject; }

void NewUniqueObjectID(ObjectID* id) {
  ThrowIfNil(id);
  Project* project = CurrentProject();
  ThrowIfNil(project);
  project->NewObjectID(id);
}
