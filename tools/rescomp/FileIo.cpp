/*
 * Reads files whole and replaces them through a temporary file and a rename, throwing Error with
 * the path on failure. The append command reads and checks the fork first, then joins it to the
 * program's bytes in memory and replaces the program in one step.
 */
#include "tools/rescomp/FileIo.h"

#include "tools/rescomp/Resource.h"
#include "tools/rescomp/ResourceFork.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace rescomp {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path + ": cannot open");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) throw Error(path + ": cannot read");
  return bytes;
}

void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path + ".rescomp-new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw Error(temporary + ": cannot create");
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    // Closing flushes the buffer, so a late write failure such as a full disk shows here, before
    // the old file is touched.
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw Error(temporary + ": cannot write");
    }
  }
  std::error_code error;
  const fs::file_status old = fs::status(path, error);
  error.clear();  // a new file has no permissions to keep
  if (fs::exists(old))
    fs::permissions(temporary, old.permissions(), fs::perm_options::replace, error);
  // Permissions are set before the rename, so the new file does not appear under its final name
  // without them. If setting them failed, the rename is skipped.
  if (!error) fs::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw Error(path + ": cannot replace: " + error.message());
  }
}

void AppendForkToFile(const std::string& programPath, const std::string& forkPath) {
  const std::vector<uint8_t> fork = ReadWholeFile(forkPath);
  ReadResourceFork(fork, forkPath);  // refuse to append what the program could not read
  ReplaceFile(programPath, AppendFork(ReadWholeFile(programPath), programPath, fork));
}

}  // namespace rescomp
