#include "base/SettingsFiles.h"

#include <algorithm>

#include "base/FilePaths.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFile.h"

namespace {

constexpr OSType kProgramCreator = 0x5A545250;  // 'ZTRP'

}  // namespace

std::vector<uint8_t> ReadSettingsFileAt(const FSSpec& spec, size_t limit, const char* what) {
  LFile file(spec);
  const SInt16 ref = file.OpenDataFork(fsRdPerm);
  std::vector<uint8_t> bytes(limit);
  SInt32 count = SInt32(bytes.size());
  OSErr error = SetFPos(ref, fsFromStart, 0);
  if (error == noErr) error = FSRead(ref, &count, bytes.data());
  file.CloseDataFork();
  if (error != noErr && error != eofErr)
    ThrowLException(error, "{}: reading failed with error {}", what, error);
  bytes.resize(size_t(std::clamp<SInt32>(count, 0, SInt32(limit))));
  return bytes;
}

std::vector<uint8_t> ReadWholeSettingsFile(const FSSpec& spec, const char* what) {
  SInt32 length = 0;
  {
    LFile file(spec);
    const SInt16 ref = file.OpenDataFork(fsRdPerm);
    const OSErr error = GetEOF(ref, &length);
    file.CloseDataFork();
    if (error != noErr) ThrowLException(error, "{}: reading failed with error {}", what, error);
  }
  return ReadSettingsFileAt(spec, size_t(std::max<SInt32>(length, 0)), what);
}

void WriteSettingsFileAt(FSSpec spec, bool replacing, OSType type, ConstStr255Param extension,
                         const uint8_t* bytes, size_t size, const char* what) {
  EnsureSpecExtension(spec, extension);
  if (replacing) FSpDelete(&spec);
  LFile file(spec);
  file.CreateNewDataFile(kProgramCreator, type, 0);
  const SInt16 ref = file.OpenDataFork(fsWrPerm);
  SInt32 count = SInt32(size);
  OSErr error = SetFPos(ref, fsFromStart, 0);
  if (error == noErr) error = FSWrite(ref, &count, bytes);
  file.CloseDataFork();
  if (error != noErr) ThrowLException(error, "{}: writing failed with error {}", what, error);
}
