// Stands in for libFuzzer where it is not available: runs each file of a corpus folder through the
// target, then a fixed-seed sweep of mutations of each (bit flips, cuts, overwrites with the byte
// values that most often break count and offset checks). A crash or sanitizer report fails the run.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr uint64_t kSeed = 0x5649535452454C31ull;  // fixed, so every run replays the same inputs
constexpr int kMutationsPerFile = 2000;            // unless the first argument is --mutations=N

struct XorShift64 {
  uint64_t state;
  uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
};

void Mutate(std::vector<uint8_t>& bytes, XorShift64& rng) {
  static const uint8_t kValues[] = {0x00, 0xFF, 0x7F, 0x80};
  int steps = 1 + int(rng.Below(3));
  for (int s = 0; s < steps && !bytes.empty(); ++s) {
    switch (rng.Below(4)) {
      case 0:
        bytes[rng.Below(bytes.size())] ^= uint8_t(1u << rng.Below(8));
        break;
      case 1:
        bytes.resize(rng.Below(bytes.size()));
        break;
      case 2:
        bytes[rng.Below(bytes.size())] = kValues[rng.Below(4)];
        break;
      default: {  // a run of the same value, the way a length or offset field gets smashed
        size_t at = rng.Below(bytes.size()), run = 1 + rng.Below(4);
        uint8_t value = kValues[rng.Below(4)];
        for (size_t i = at; i < bytes.size() && i < at + run; ++i) bytes[i] = value;
        break;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s corpus-folder-or-file...\n", argv[0]);
    return 2;
  }
  // A target whose every input is costly (a whole family of effects) takes fewer per seed.
  int mutations = kMutationsPerFile;
  if (std::strncmp(argv[1], "--mutations=", 12) == 0) {
    mutations = std::atoi(argv[1] + 12);
    ++argv;
    --argc;
    if (argc < 2) return 2;
  }
  // Seeds may lie in several folders (a format's fixtures and the files the program ships) or be
  // named one by one; the order is fixed, so every run replays the same inputs.
  std::vector<std::filesystem::path> files;
  for (int a = 1; a < argc; ++a) {
    std::error_code error;
    if (std::filesystem::is_regular_file(argv[a], error)) {
      files.emplace_back(argv[a]);
      continue;
    }
    std::vector<std::filesystem::path> folder;
    for (std::filesystem::directory_iterator it(argv[a], error), end; !error && it != end;
         it.increment(error))
      if (it->is_regular_file()) folder.push_back(it->path());
    if (error) {
      std::fprintf(stderr, "cannot read %s: %s\n", argv[a], error.message().c_str());
      return 2;
    }
    std::sort(folder.begin(), folder.end());
    files.insert(files.end(), folder.begin(), folder.end());
  }
  if (files.empty()) {
    std::fprintf(stderr, "no corpus files in %s\n", argv[1]);
    return 2;
  }

  std::printf("mutation seed 0x%016llx, %d mutations per file\n", (unsigned long long)kSeed,
              mutations);
  unsigned long passed = 0;
  XorShift64 rng{kSeed};
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> seed((std::istreambuf_iterator<char>(in)), {});
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    ++passed;
    for (int m = 0; m < mutations; ++m) {
      std::vector<uint8_t> input = seed;
      Mutate(input, rng);
      LLVMFuzzerTestOneInput(input.data(), input.size());
      ++passed;
    }
    std::printf("%s: %d inputs\n", path.filename().string().c_str(), mutations + 1);
  }
  // A failing input never gets here: the sanitizers end the process with a report.
  std::printf("%lu passed, 0 failed\n", passed);
  return 0;
}
