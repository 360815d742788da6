// The model behind the one open project document: its name, how often it has been saved, and the
// issuing of object ids. Exactly one Project exists while a project document is open, reachable
// through CurrentProject. (The root bin, its clips and composition, the broadcasts and the stream
// form join this class with the project document.)
#pragma once

#include <string>

#include "ObjectID.h"

class Project {
 public:
  // Makes itself the current project; the generator starts reset (seed all ones) until the
  // document syncs it.
  Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;
  virtual ~Project();  // clears the current project

  void SyncIDSeed() { mGenerator.SetSeed(UInt32(mSaveCount)); }
  SInt32 GetSaveCount() const { return mSaveCount; }
  // The save count and the seed together, so ids issued after a save differ from every stored one.
  void SetSaveCount(SInt32 count);
  void NewObjectID(ObjectID* id) { mGenerator.NewID(id); }

  const std::string& GetName() const { return mName; }
  void SetName(const std::string& name) { mName = name; }

  ObjectIDGenerator& GetGeneratorForTesting() { return mGenerator; }

 private:
  SInt32 mSaveCount = 0;
  ObjectIDGenerator mGenerator;
  std::string mName;
};

// The live project, or null while no project document exists.
Project* CurrentProject();

// A fresh id from the current project; 'nilP' without one.
void NewUniqueObjectID(ObjectID* id);
