// A reference from a model object to an open film that forgets the film when the film's canvas
// goes, and streams it by the canvas's token through the stream's shared film table ('filR'), so
// that references in one stream to one film write it once. A token is meaningful only in the run
// that wrote it: read in another run (or after the film closed) the reference is empty.
//
//   'filR' version 3: index (SInt32, -1 for none; versions 0 and 1 stored it plus 2), then from
//   version 3 the clip's frame bounds (four SInt16: top, left, bottom, right)
#pragma once

#include "base/streams/StreamableObject.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

class FilmClass;

class FilmRef : public LListener, public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'filR' };
  enum : UInt32 { kVersion = 3 };

  FilmRef() = default;
  ~FilmRef() override;

  // Listens to the film (null: none) and copies its clip's frame bounds; a film without a clip
  // throws 'nilP' after the reference took it.
  void SetFilm(FilmClass* film);
  FilmClass* GetFilm() const { return mFilm; }
  const Rect& GetClipBounds() const { return mClipBounds; }

  void ListenToMessage(MessageT message, void* ioParam) override;

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Reading does not listen: the owner calls SetFilm with the result to keep it up to date.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  FilmClass* mFilm = nullptr;
  Rect mClipBounds{0, 0, 0, 0};
};
