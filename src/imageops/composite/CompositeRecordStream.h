// The stream form of the Composite dialog's settings ('ComR', version 2): the record with the
// three films it names (matte, background, a third one the composite does not use), as memory
// blocks and project files hold it. Not registered: it is read into a record the caller holds.
//
//   version (32-bit), then the matte, background and third films as 'filR' frames; matte source,
//   opacity, mode, reserved value (32-bit each); matte colour and background colour, red, green,
//   blue (16-bit each); background kind as four raw little-endian bytes, whatever the stream's
//   byte order (the machine's own order on every build of the program); matte on and invert (a
//   byte each); destination, the four further values, tolerance (32-bit each).
//   Version 1 holds three 32-bit words in place of the films and no matte source.
#pragma once

#include "base/streams/StreamableObject.h"
#include "imageops/composite/CompositeBlend.h"
#include "viewers/clip/FilmRef.h"

namespace imageops {

class CompositeRecordStream : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'ComR' };
  enum : UInt32 { kVersion = 2 };
  // The matte source that stands for a film, and the one a missing film falls back to.
  static constexpr SInt32 kMatteFromFilm = 3, kMatteFilmMissing = 2;

  CompositeRecordStream() = default;
  explicit CompositeRecordStream(const CompositeRecord& record) : mRecord(record) {}

  CompositeRecord& GetRecord() { return mRecord; }
  const CompositeRecord& GetRecord() const { return mRecord; }
  FilmRef& GetMatteFilm() { return mMatteFilm; }
  FilmRef& GetBackgroundFilm() { return mBackgroundFilm; }
  FilmRef& GetThirdFilm() { return mThirdFilm; }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // -1 naming the field for a matte source outside 0 to 3, an opacity outside 0 to 100, a mode
  // outside 1 to 12, a background kind outside 0 to 2 or a destination outside 0 to 3; the record
  // is unchanged then. A film matte source without its film becomes 2 with the matte off, a film
  // background without its film no background film. The films read listen to their films again.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  CompositeRecord mRecord;
  FilmRef mMatteFilm, mBackgroundFilm, mThirdFilm;
};

// The Composite command's last accepted settings and the films they chose (matte, comp-against),
// kept as the record's stream form in a memory block, so that a film closed since comes back as
// none (with the record's repairs) and is never reached through a pointer kept meanwhile.
class RememberedCompositeSettings {
 public:
  RememberedCompositeSettings() = default;
  ~RememberedCompositeSettings();
  RememberedCompositeSettings(const RememberedCompositeSettings&) = delete;
  RememberedCompositeSettings& operator=(const RememberedCompositeSettings&) = delete;

  // A film without a clip is kept as none.
  void Keep(const CompositeRecord& record, FilmClass* matte, FilmClass* comp);
  // False, nothing changed, before anything was kept. The application's background colour is
  // not part of the settings: the record keeps its own.
  bool Recall(CompositeRecord& record, FilmClass*& matte, FilmClass*& comp) const;

 private:
  Handle mBlock = nullptr;
};

}  // namespace imageops
