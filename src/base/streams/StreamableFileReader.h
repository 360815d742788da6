// Reads a stream file: keeps the three header words and continues at offset 12. The header's end
// of data and object count are informative only; nothing checks them, so a file whose header was
// never patched still reads when its frames are sound.
#pragma once

#include "base/streams/StreamReader.h"
#include "platform/classlib/LFileStream.h"

class StreamableFileReader : public StreamReader {
 public:
  // Opens read-only (the file system's error code when it cannot); the creator and file type
  // are not compared with the file's. A file shorter than its header fails with -1.
  StreamableFileReader(const FSSpec& spec, OSType creator, OSType fileType);
  ~StreamableFileReader() override;

  SInt32 GetStreamVersion() const override { return mStreamVersion; }
  bool GetFileSpec(FSSpec& spec) const override;
  SInt32 GetHeaderEndOfData() const { return mHeaderEndOfData; }
  UInt32 GetHeaderObjectCount() const { return mHeaderObjectCount; }

 private:
  LFileStream mFile;
  SInt32 mStreamVersion = 0;
  SInt32 mHeaderEndOfData = 0;
  UInt32 mHeaderObjectCount = 0;
};
