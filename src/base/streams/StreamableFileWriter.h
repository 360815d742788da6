// Writes a stream file: the 12-byte header, then the frames. Used as a stack object for one save.
//
// The frames go into a temporary file beside the target; Close patches the header's end of data
// and object count and then moves the temporary file over the target in one step. Until then the
// previous file stays as it was, so a save that fails or is abandoned by an exception never
// destroys it: the temporary file is deleted instead.
#pragma once

#include "base/streams/StreamWriter.h"
#include "platform/classlib/LFileStream.h"

class StreamableFileWriter : public StreamWriter {
 public:
  StreamableFileWriter(const FSSpec& spec, OSType creator, OSType fileType, SInt32 streamVersion);
  // Closes as Close does, unless an exception is unwinding through the writer's scope: then the
  // temporary file goes and the target is untouched. A failure here cannot be reported, so a
  // caller that must know whether the save landed calls Close itself.
  ~StreamableFileWriter() override;

  // Patches the header, closes and replaces the target; LException with the file system's code
  // on failure (the target is then untouched). Nothing more may be written after it.
  void Close();

  bool GetFileSpec(FSSpec& spec) const override;

 private:
  void Discard() noexcept;

  FSSpec mTarget;
  FSSpec mTemporary;
  LFileStream mFile;
  bool mClosed = false;
  int mUncaughtAtStart;
};
