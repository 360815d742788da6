#include "platform/classlib/LFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
OSErr gCloseFailure = noErr;
OSErr gReplaceFailure = noErr;
}  // namespace

void SetFileCloseFailureForTesting(OSErr error) { gCloseFailure = error; }
void SetFileReplaceFailureForTesting(OSErr error) { gReplaceFailure = error; }

OSErr TakeFileReplaceFailureForTesting() {
  const OSErr error = gReplaceFailure;
  gReplaceFailure = noErr;
  return error;
}

LFile::LFile() { std::memset(&mSpec, 0, sizeof mSpec); }

LFile::LFile(const FSSpec& spec) : mSpec(spec) {}

LFile::~LFile() {
  if (mDataForkRefNum != 0) FSClose(mDataForkRefNum);
}

void LFile::SetSpecifier(const FSSpec& spec) {
  if (mDataForkRefNum != 0) ThrowLException(fBsyErr);
  mSpec = spec;
}

void LFile::CreateNewDataFile(OSType creator, OSType fileType, SInt16 scriptCode) {
  ThrowIfOSErr(FSpCreate(&mSpec, creator, fileType, scriptCode));
}

SInt16 LFile::OpenDataFork(SInt8 permission) {
  if (mDataForkRefNum != 0) ThrowLException(opWrErr);
  SInt16 refNum = 0;
  ThrowIfOSErr(FSpOpenDF(&mSpec, permission, &refNum));
  mDataForkRefNum = refNum;
  return refNum;
}

void LFile::CloseDataFork() {
  if (mDataForkRefNum == 0) return;
  SInt16 refNum = mDataForkRefNum;
  mDataForkRefNum = 0;
  ThrowIfOSErr(FSClose(refNum));
  const OSErr injected = gCloseFailure;
  gCloseFailure = noErr;
  ThrowIfOSErr(injected);
}

#ifndef _WIN32
OSErr ReplaceFileWith(const FSSpec& target, const FSSpec& source) {
  char from[256], to[256];
  FSSpecToPath(&source, from, sizeof from);
  FSSpecToPath(&target, to, sizeof to);
  if (from[0] == 0 || to[0] == 0) return bdNamErr;
  if (OSErr injected = TakeFileReplaceFailureForTesting()) return injected;
  // A read-only file is refused, as Windows refuses it: the rename would replace it silently,
  // whoever runs the program.
  struct stat info;
  const bool replacing = stat(to, &info) == 0 && S_ISREG(info.st_mode);
  if (replacing && (info.st_mode & S_IWUSR) == 0) return permErr;
  if (replacing) {
    // The new file takes the old one's mode and, where allowed, its group: a project kept
    // private stays private.
    if (chmod(from, info.st_mode & 07777) != 0) return errno == ENOENT ? fnfErr : permErr;
    if (chown(from, uid_t(-1), info.st_gid) != 0) {
      // Not a member of that group: the file stays in the user's own, as a copy would.
    }
  }
  if (std::rename(from, to) == 0) {
    // The folder's entry on the disk too, so the new name survives a power cut.
    std::string folder(to);
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    return noErr;
  }
  switch (errno) {
    case ENOENT:
      return fnfErr;
    case EACCES:
    case EPERM:
    case EROFS:
      return permErr;
    case EISDIR:
      return fBsyErr;
    case ENAMETOOLONG:
      return bdNamErr;
    case ENOSPC:
      return dskFulErr;
    default:
      return ioErr;
  }
}
#endif
