#include "imageops/composite/CompositeRecordStream.h"

#include <cstring>
#include <memory>

#include "anim/RawLittle.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "viewers/clip/ClipView.h"

namespace imageops {

namespace {

SInt32 Checked(SInt32 value, SInt32 low, SInt32 high, const char* field) {
  if (value < low || value > high)
    ThrowLException(kGenericError, "composite record: {} {}, {} to {} allowed", field, value, low,
                    high);
  return value;
}

}  // namespace

void CompositeRecordStream::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void CompositeRecordStream::WriteData(LStream& stream, StreamWriter& writer) const {
  writer.WriteObject(mMatteFilm);
  writer.WriteObject(mBackgroundFilm);
  writer.WriteObject(mThirdFilm);
  stream.WriteInt32(mRecord.matteSource);
  stream.WriteInt32(mRecord.opacityPercent);
  stream.WriteInt32(mRecord.mode);
  stream.WriteInt32(mRecord.reserved);
  stream.WriteRGBColor(mRecord.modeColor);
  stream.WriteRGBColor(mRecord.compColor);
  // The program's machine order is little-endian on every build: the bytes do not follow the
  // stream's order.
  WriteRawLittle(stream, UInt32(mRecord.compKind), 4);
  stream.WriteUInt8(mRecord.matteOn ? 1 : 0);
  stream.WriteUInt8(mRecord.matteInvert ? 1 : 0);
  stream.WriteInt32(mRecord.destination);
  for (SInt32 value : mRecord.furtherValues) stream.WriteInt32(value);
  stream.WriteInt32(mRecord.keyTolerance);
}

void CompositeRecordStream::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  CompositeRecord r = mRecord;
  FilmRef films[3];
  if (version == 1) {
    // That version's film words name nothing this program can find again.
    for (int i = 0; i < 3; ++i) stream.ReadInt32();
  } else {
    for (FilmRef& film : films) reader.ReadObject(film);
    r.matteSource = Checked(stream.ReadInt32(), 0, 3, "matte source");
  }
  r.opacityPercent = Checked(stream.ReadInt32(), 0, 100, "opacity");
  r.mode = Checked(stream.ReadInt32(), kCompositeBGColor, kCompositeDifference, "mode");
  r.reserved = stream.ReadInt32();
  r.modeColor = stream.ReadRGBColor();
  r.compColor = stream.ReadRGBColor();
  r.compKind = Checked(SInt32(ReadRawLittle(stream, 4)), kCompAgainstClip, kCompAgainstNone,
                       "background kind");
  r.matteOn = stream.ReadUInt8() != 0;
  r.matteInvert = stream.ReadUInt8() != 0;
  r.destination = Checked(stream.ReadInt32(), 0, 3, "destination");
  for (SInt32& value : r.furtherValues) value = stream.ReadInt32();
  r.keyTolerance = stream.ReadInt32();

  mRecord = r;
  mMatteFilm.SetFilm(films[0].GetFilm());
  mBackgroundFilm.SetFilm(films[1].GetFilm());
  mThirdFilm.SetFilm(films[2].GetFilm());
  if (!mMatteFilm.GetFilm() && mRecord.matteSource == kMatteFromFilm) {
    mRecord.matteSource = kMatteFilmMissing;
    mRecord.matteOn = false;
  }
  if (!mBackgroundFilm.GetFilm() && mRecord.compKind == kCompAgainstClip)
    mRecord.compKind = kCompAgainstNone;
}

namespace {

// The machine's order: the block never leaves the running program.
constexpr SInt32 kSettingsByteOrder = 2;

}  // namespace

RememberedCompositeSettings::~RememberedCompositeSettings() {
  if (mBlock) DisposeHandle(mBlock);
}

void RememberedCompositeSettings::Keep(const CompositeRecord& record, FilmClass* matte,
                                       FilmClass* comp) {
  CompositeRecordStream settings(record);
  if (matte && matte->HasClip()) settings.GetMatteFilm().SetFilm(matte);
  if (comp && comp->HasClip()) settings.GetBackgroundFilm().SetFilm(comp);
  MemoryWriter writer(NewHandle(0), kSettingsByteOrder);
  writer.WriteObject(settings);
  Handle block = writer.DetachDataHandle();
  if (mBlock) DisposeHandle(mBlock);
  mBlock = block;
}

bool RememberedCompositeSettings::Recall(CompositeRecord& record, FilmClass*& matte,
                                         FilmClass*& comp) const {
  if (!mBlock) return false;
  // The reader takes the block it reads: it gets a copy, so a failure cannot take the kept one.
  const Size size = GetHandleSize(mBlock);
  Handle copy = NewHandle(size);
  if (size > 0) std::memcpy(*copy, *mBlock, size_t(size));
  CompositeRecordStream settings;
  std::unique_ptr<MemoryReader> reader;
  try {
    reader = std::make_unique<MemoryReader>(copy, kSettingsByteOrder);
  } catch (...) {
    DisposeHandle(copy);
    throw;
  }
  reader->ReadObject(settings);
  const RGBColor back = record.backColor;
  record = settings.GetRecord();
  record.backColor = back;
  matte = settings.GetMatteFilm().GetFilm();
  comp = settings.GetBackgroundFilm().GetFilm();
  return true;
}

}  // namespace imageops
