// A file named by its specification, with its data fork opened on demand. Every failure of the
// file system is raised as LException with the Toolbox error code.
#pragma once

#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

class LFile {
 public:
  LFile();
  explicit LFile(const FSSpec& spec);
  LFile(const LFile&) = delete;
  LFile& operator=(const LFile&) = delete;
  virtual ~LFile();  // closes the data fork if it is open

  void GetSpecifier(FSSpec& spec) const { spec = mSpec; }
  // Only while the data fork is closed.
  void SetSpecifier(const FSSpec& spec);

  // Creates an empty data file; dupFNErr when something is already there.
  void CreateNewDataFile(OSType creator, OSType fileType, SInt16 scriptCode = 0);
  SInt16 OpenDataFork(SInt8 permission);
  void CloseDataFork();
  SInt16 GetDataForkRefNum() const { return mDataForkRefNum; }

 protected:
  FSSpec mSpec;
  SInt16 mDataForkRefNum = 0;  // 0 while closed
};

// Moves the file at `source` over `target` in one step, replacing what is there; on failure
// `target` is untouched. Both lie in the same folder, so the move is a rename on one volume.
OSErr ReplaceFileWith(const FSSpec& target, const FSSpec& source);
