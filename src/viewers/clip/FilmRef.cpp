/*
 * Holds a film by pointer, clears the pointer when the film announces its end, and streams the
 * film as an index into a token table together with its clip's bounds.
 */
#include "viewers/clip/FilmRef.h"

#include "base/streams/FilmRefStreamingTable.h"
#include "platform/classlib/LStream.h"
#include "viewers/clip/ClipView.h"

FilmRef::~FilmRef() = default;

void FilmRef::SetFilm(FilmClass* film) {
  // Leaving the old film first means that setting the same film again does not register this
  // listener twice.
  if (mFilm != nullptr) mFilm->RemoveListener(this);
  mFilm = film;
  if (film == nullptr) return;
  film->AddListener(this);
  mClipBounds = film->GetClip().GetFrameBounds();
}

void FilmRef::ListenToMessage(MessageT message, void*) {
  // Only the pointer is cleared; the bounds of the last film stay readable.
  if (message == msg_FilmDied) mFilm = nullptr;
}

void FilmRef::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void FilmRef::WriteData(LStream& stream, StreamWriter& writer) const {
  stream.WriteInt32(FilmRefStreamingTable::IndexForWriting(
      writer, mFilm == nullptr ? kNoFilmToken : mFilm->GetFilmToken()));
  stream.WriteInt16(mClipBounds.top);
  stream.WriteInt16(mClipBounds.left);
  stream.WriteInt16(mClipBounds.bottom);
  stream.WriteInt16(mClipBounds.right);
}

void FilmRef::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  SInt32 index = stream.ReadInt32();
  // In versions 0 and 1 a stored 1 means none (-1) and a stored 2 means table entry 0.
  if (version <= 1) index -= 2;
  mFilm = index == -1
              ? nullptr
              : FilmClass::FindByToken(FilmRefStreamingTable::TokenForReading(reader, index));
  // An older stream carries no bounds, so the present ones stay.
  if (version >= 3) {
    mClipBounds.top = stream.ReadInt16();
    mClipBounds.left = stream.ReadInt16();
    mClipBounds.bottom = stream.ReadInt16();
    mClipBounds.right = stream.ReadInt16();
  }
}
