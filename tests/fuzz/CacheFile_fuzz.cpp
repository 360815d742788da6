// Reads arbitrary bytes as a memory block of stored disk-cache objects ('cach' and its 'chff'
// frame records), clips and their settings records, in both byte orders. Every file a read makes
// lands in a cache folder of a temporary disk through the queue backend and goes with its object.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "base/streams/MemoryReader.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamContext.h"
#include "clip/Clip.h"
#include "clip/cache/AsyncFile.h"
#include "clip/cache/CacheFile.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// What the reads make their cache files in.
StreamContext& Context() {
  static QueuedAsyncFileSystem files;
  static CacheFilePageStore store(files);
  static StreamContext context = [] {
    StreamContext lent;
    lent.Lend(&store);
    return lent;
  }();
  return context;
}

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClipClasses();
  std::error_code ec;
  // A folder of this run's own: concurrent runs (parallel jobs, CI and a long run by hand) would
  // otherwise read and delete each other's cache files.
  static const std::string folder = (std::filesystem::temp_directory_path(ec) /
                                     ("vistrel-cache-fuzz-" + std::to_string(getpid())))
                                        .string();
  std::filesystem::create_directories(folder, ec);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  std::string root = folder + '/';
  SetCacheDisks(root, root, 70);
}

void ReadAsBlock(const uint8_t* data, size_t size, SInt32 byteOrderCode) {
  Handle block = NewHandle(Size(size));
  if (!block) return;
  if (size) BlockMoveData(data, *block, Size(size));
  try {
    MemoryReader reader(block, byteOrderCode);
    reader.SetContext(&Context());
    try {
      for (int i = 0; i < 16; ++i)
        std::unique_ptr<StreamableObject> object = reader.ReadNewObject();
    } catch (const LException&) {
    }
  } catch (const LException&) {
    DisposeHandle(block);  // a failed constructor leaves the block with its caller
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  SetUp();
  SetMemoryFailureLimitForTesting(Size(size) + 65536);
  ReadAsBlock(data, size, 1);
  ReadAsBlock(data, size, 2);
  SetMemoryFailureLimitForTesting(-1);
  return 0;
}
