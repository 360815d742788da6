// Reads arbitrary bytes as a stream file (StreamableFileReader) and as a memory block in both byte
// orders (MemoryReader), creating objects by tag until the data runs out or a frame fails. The
// registry holds the program's classes, the document and project frames, and a few that nest,
// count and hold ranges, so the fuzzer reaches every reader of counts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "anim/Range.h"
#include "anim/Time.h"
#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "base/Exceptions.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamableFileReader.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/fuzz/ScratchFile.h"

namespace {

class FuzzTime : public Time {
 public:
  FuzzTime(LStream& stream, StreamReader& reader) { Read(stream, reader); }
};

class FuzzRange : public Range<Time> {
 public:
  FuzzRange(LStream& stream, StreamReader& reader) { Read(stream, reader); }
};

// A bag of every field kind, with owned objects read by tag.
class FuzzBag : public StreamableObject {
 public:
  FuzzBag(LStream& stream, StreamReader& reader) { Read(stream, reader); }
  OSType GetStreamTag() const override { return 'fBag'; }
  void Write(LStream&, StreamWriter&) const override {}
  void WriteData(LStream&, StreamWriter&) const override {}
  void ReadData(LStream& s, UInt32 version, StreamReader& r) override {
    ReadStdString(s, mText);
    mBlock.reset(ReadHandleBlock(s));
    Str255 name;
    s.ReadPString(name);
    FSSpec base, file;
    FSMakeFSSpecFromPath("/tmp/", &base);
    ReadFileRefFromPath(s, base, file);
    for (UInt32 i = 0; i < (version & 3); ++i) mChild = r.ReadNewObject();
  }

 private:
  std::string mText;
  OwnedHandle mBlock;
  std::unique_ptr<StreamableObject> mChild;
};

// The outer frames of a project file have no creator of their own (the document reads itself into
// an object it made): these make one, so project files read as objects reach the document, project,
// bin, bin item and composition readers.
template <typename T>
std::unique_ptr<StreamableObject> ReadFrame(T* object, LStream& stream, StreamReader& reader) {
  std::unique_ptr<StreamableObject> owned(object);
  object->Read(stream, reader);
  object->ResolveTree(nullptr, false);
  return owned;
}

std::unique_ptr<StreamableObject> ReadDocument(LStream& stream, StreamReader& reader) {
  return ReadFrame(new ProjectDoc(nullptr, "fuzz.cpj"), stream, reader);
}

std::unique_ptr<StreamableObject> ReadProject(LStream& stream, StreamReader& reader) {
  return ReadFrame(new Project, stream, reader);
}

void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterAppClasses();
  RegisterStreamClass('Time', CreateStreamable<FuzzTime>);
  RegisterStreamClass('TimR', CreateStreamable<FuzzRange>);
  RegisterStreamClass('fBag', CreateStreamable<FuzzBag>);
  RegisterStreamClass(ProjectDoc::kStreamTag, ReadDocument);
  RegisterStreamClass(Project::kStreamTag, ReadProject);
}

void ReadAll(StreamReader& reader) {
  try {
    for (int i = 0; i < 64; ++i) std::unique_ptr<StreamableObject> object = reader.ReadNewObject();
  } catch (const LException&) {
  } catch (const OrvaneException&) {  // a document of a version this program does not read
  }
}

void ReadAsBlock(const uint8_t* data, size_t size, SInt32 byteOrderCode) {
  Handle block = NewHandle(Size(size));
  if (!block) return;
  if (size) BlockMoveData(data, *block, Size(size));
  try {
    MemoryReader reader(block, byteOrderCode);
    ReadAll(reader);
    Time t;
    try {
      reader.ReadObject(t);
    } catch (const LException&) {
    }
  } catch (const LException&) {
    DisposeHandle(block);             // a failed constructor leaves the block with its caller
  } catch (const OrvaneException&) {  // a document frame of another version among the tables
    DisposeHandle(block);
  }
}

const std::string& FilePath() { return fuzzscratch::File("vistrel-stream-fuzz-", ".cpj"); }

void ReadAsFile(const uint8_t* data, size_t size) {
  const std::string& path = FilePath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  FSSpec spec;
  if (FSMakeFSSpecFromPath(path.c_str(), &spec) != noErr) return;
  try {
    StreamableFileReader reader(spec, 'ZTRP', 'cpr ');
    ReadAll(reader);
  } catch (const LException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  Register();
  // No allocation may be larger than the input justifies: every one beyond this fails loudly.
  SetMemoryFailureLimitForTesting(Size(size) + 4096);
  ReadAsBlock(data, size, 1);
  ReadAsBlock(data, size, 2);
  ReadAsFile(data, size);
  SetMemoryFailureLimitForTesting(-1);
  return 0;
}
