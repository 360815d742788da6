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

// Fault injection for tests of interrupted saves, beside the write limit of LFileStream.h. The next
// CloseDataFork closes the file and then fails with `error`, as a full disk shows at the close that
// flushes; the next ReplaceFileWith fails with it and moves nothing. Each fires once; noErr (the
// default) turns it off. TakeFileReplaceFailureForTesting is ReplaceFileWith's own check.
void SetFileCloseFailureForTesting(OSErr error);
void SetFileReplaceFailureForTesting(OSErr error);
OSErr TakeFileReplaceFailureForTesting();
