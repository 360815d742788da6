// A fresh folder per test under the system's temporary folder, removed afterwards.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/toolbox/Files.h"

class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // Letters only: a digit in the folder's name would number the files of a sequence in it.
    path_ = std::filesystem::temp_directory_path() /
            ("vistrel-tb-" + Letters(seed()) + "-" + Letters(uint64_t(stamp) % 1000000007u));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  // Native path of `name` inside the folder.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

  FSSpec Spec(const std::string& name) const {
    FSSpec spec;
    FSMakeFSSpecFromPath(Path(name).c_str(), &spec);
    return spec;
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::vector<uint8_t> Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

 private:
  static std::string Letters(uint64_t n) {
    std::string text;
    do {
      text += char('a' + n % 26);
      n /= 26;
    } while (n != 0);
    return text;
  }

  std::filesystem::path path_;
};
