#include "app/brushes/FXBrushPatternFiles.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/shell/KeyState.h"
#include "base/Alerts.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "paint/fxbrush/FXPatternPorts.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFile.h"
#include "platform/movie/Movies.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/buttons/PatternButton.h"

namespace {

constexpr OSType kPictType = 0x50494354;        // 'PICT'
constexpr OSType kMovieType = 0x4D6F6F56;       // 'MooV'
constexpr OSType kProgramCreator = 0x5A545250;  // 'ZTRP'
constexpr SInt16 kSystemScript = -1;

void Warn(const std::string& text) {
  Str255 message;
  StdStringToPStr(text, message);
  ShowWarningBox(message);
}

void WarnNoPicture() { Warn("The file specified did not appear to contain picture data!"); }

// The whole file, or empty after the error was reported (a file shorter than a picture's header
// and frame with its own words).
bool ReadPictFileBytes(const FSSpec& spec, std::vector<UInt8>& bytes) {
  SInt16 ref = 0;
  OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
  if (err != noErr) {
    ReportOSErr(err);
    return false;
  }
  SInt32 length = 0;
  err = GetEOF(ref, &length);
  if (err == noErr && length < SInt32(kFXPatternLeastFileSize)) {
    FSClose(ref);
    Warn("Sorry, this pict file appears to be corrupt.");
    return false;
  }
  if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
  if (err == noErr) {
    try {
      bytes.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      // No memory for the block: no message of its own, the caller says there is no picture.
      FSClose(ref);
      return false;
    }
    SInt32 count = length;
    err = FSRead(ref, &count, bytes.data());
    if (err == noErr && count != length) err = eofErr;
  }
  FSClose(ref);
  if (err != noErr) {
    ReportOSErr(err);
    return false;
  }
  return true;
}

PicHandle ReadPictFile(const FSSpec& spec) {
  std::vector<UInt8> bytes;
  if (!ReadPictFileBytes(spec, bytes)) return nullptr;
  ErrorText why;
  bool tooShort = false;
  PicHandle picture = FXPatternPictureFromFileBytes(bytes.data(), bytes.size(), why, tooShort);
  if (picture == nullptr && tooShort) Warn("Sorry, this pict file appears to be corrupt.");
  // No memory for the block has no message of its own.
  return picture;
}

// The movie's frame at time 0 in a new 'BGRA' port of its box; empty when there is none. The
// movie reads its samples through the open file, so the file closes only after the frame.
GrPortPtr ReadMoviePort(const FSSpec& spec) {
  SInt16 ref = 0;
  if (OpenMovieFile(&spec, &ref, fsRdPerm) != noErr) return GrPortPtr();
  Movie movie = nullptr;
  if (NewMovieFromFile(&movie, ref, nullptr, nullptr, 0, nullptr) != noErr || movie == nullptr) {
    CloseMovieFile(ref);
    return GrPortPtr();
  }
  GrPortPtr port;
  GWorldPtr world = nullptr;
  Rect box{0, 0, 0, 0};
  GetMovieBox(movie, &box);
  MacOffsetRect(&box, SInt16(-box.left), SInt16(-box.top));
  const SInt32 width = box.right, height = box.bottom;
  if (width >= 1 && height >= 1 && width <= kFXPatternMaxSide && height <= kFXPatternMaxSide &&
      QTNewGWorld(&world, k32BGRAPixelFormat, &box, nullptr, nullptr, 0) == noErr &&
      world != nullptr) {
    SetMovieGWorld(movie, world, nullptr);
    SetMovieTimeValue(movie, 0);
    MoviesTask(movie, 0);
    if (GetMoviesError() == noErr) {
      GraphicPort::NewOffscreen(port, box, kPixelFormatBGRA, 0, 1);
      if (!port.IsEmpty()) {
        PixMapHandle pm = GetGWorldPixMap(world);
        const UInt32 worldRowBytes = QTGetPixMapHandleRowBytes(pm);
        const UInt8* worldBase = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
        StLockPxls lock(port, kLockWrite, kLockWait);
        UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
        for (SInt32 v = 0; v < height; ++v)
          std::memcpy(base + ptrdiff_t(v) * port->GetRowBytes(),
                      worldBase + size_t(v) * worldRowBytes, size_t(width) * 4);
      }
    }
    SetMovieGWorld(movie, nullptr, nullptr);
  }
  DisposeMovie(movie);
  CloseMovieFile(ref);
  if (world != nullptr) DisposeGWorld(world);
  return port;
}

// The port ends in the engine, the button and the dialog's handle.
void TakePattern(int32_t end, PatternButton& button, GrPortPtr& pattern, const GrPortPtr& port) {
  SetFXBrushTipFromPort(end, port, GrPortHasAlpha(port));
  pattern = port;
  button.SetPattern(port);
  button.Refresh();
}

// Writes the bytes beside the target first, so a failed save leaves the old file as it was.
OSErr WritePictFile(const FSSpec& spec, PicHandle picture) {
  static const UInt8 kSuffix[] = "\x05.tmp~";
  if (spec.name[0] == 0 || spec.name[0] + kSuffix[0] > 255) return bdNamErr;
  FSSpec temporary = spec;
  PStrConcat(temporary.name, kSuffix);
  OSErr err = FSpDelete(&temporary);  // left by a save that was cut off
  if (err != noErr && err != fnfErr) return err;
  err = FSpCreate(&temporary, kProgramCreator, kPictType, kSystemScript);
  if (err != noErr) return err;
  SInt16 ref = 0;
  err = FSpOpenDF(&temporary, fsRdWrPerm, &ref);
  if (err == noErr) {
    static const UInt8 kHeader[kPictFileHeaderSize] = {};
    SInt32 count = SInt32(kPictFileHeaderSize);
    err = FSWrite(ref, &count, kHeader);
    if (err == noErr) {
      SInt32 size = GetHandleSize(reinterpret_cast<Handle>(picture));
      err = FSWrite(ref, &size, *reinterpret_cast<Handle>(picture));
    }
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
  }
  if (err == noErr) err = ReplaceFileWith(spec, temporary);
  if (err != noErr) FSpDelete(&temporary);
  return err;
}

}  // namespace

bool IsPICTFileFilter(const FSSpec& /*file*/, const FInfo& info) {
  return info.fdType != kPictType && info.fdType != kMovieType;
}

bool LoadOrSaveFXPattern(int32_t end, PatternButton& button, GrPortPtr& pattern) {
  if (!IsAltKeyDown()) return LoadFXPattern(end, button, pattern);
  SaveFXPattern(pattern);
  return false;
}

bool LoadFXPattern(int32_t end, PatternButton& button, GrPortPtr& pattern) {
  StandardFileReply reply;
  StandardGetFile(IsPICTFileFilter, 0, nullptr, &reply);
  if (!reply.sfGood) return false;
  FInfo info{};
  FSpGetFInfo(&reply.sfFile, &info);
  if (info.fdType == kMovieType) {
    const GrPortPtr port = ReadMoviePort(reply.sfFile);
    if (port.IsEmpty()) {
      WarnNoPicture();
      return false;
    }
    TakePattern(end, button, pattern, port);
    return true;
  }
  PicHandle picture = ReadPictFile(reply.sfFile);
  if (picture == nullptr) {
    WarnNoPicture();
    return false;
  }
  ErrorText why;
  GrPortPtr port;
  try {
    port = FXPatternPortFromPicture(picture, why);
  } catch (...) {
    KillPicture(picture);
    throw;
  }
  KillPicture(picture);
  if (port.IsEmpty()) {
    Warn(why.c_str());
    WarnNoPicture();
    return false;
  }
  TakePattern(end, button, pattern, port);
  return true;
}

void SaveFXPattern(const GrPortPtr& pattern) {
  if (pattern.IsEmpty()) return;
  StandardFileReply reply;
  static const UInt8 kPrompt[] = "\x10Save pattern as:";
  static const UInt8 kDefaultName[] = "\x0CPattern Pict";
  StandardPutFile(kPrompt, kDefaultName, &reply);
  if (!reply.sfGood) return;
  PicHandle picture = pattern->MakePicture();
  if (picture == nullptr) return;
  // Files are typed by their extension here: without it the open dialog would not list the file.
  static const UInt8 kPictExtension[] = "\x05.pict";
  FSSpec spec = reply.sfFile;
  EnsureSpecExtension(spec, kPictExtension);
  const OSErr err = WritePictFile(spec, picture);
  KillPicture(picture);
  if (err != noErr) ReportOSErr(err);
}
