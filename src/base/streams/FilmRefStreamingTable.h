// The shared table through which objects in a memory block name films of the running program.
// A film reference written into a block enters its film's token here and writes the index it
// gets; reading turns the index back into the token. Tokens are indices into the process's film
// token registry, never addresses, so a block holds no pointer and a stale token finds nothing.
#pragma once

#include <map>
#include <vector>

#include "base/streams/StreamableObject.h"

using FilmToken = UInt32;
constexpr FilmToken kNoFilmToken = 0;

// The process's films by token. A film takes a token when it is made and gives it back when it is
// destroyed; tokens are not reused within a run, so a snapshot never finds another film.
FilmToken RegisterFilmToken(void* film);
void RevokeFilmToken(FilmToken token);
void* FindFilmByToken(FilmToken token);  // null for a revoked or unknown token

class FilmRefStreamingTable : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'frSt', kTableKey = 'filR' };
  enum : UInt32 { kVersion = 1 };

  FilmRefStreamingTable() = default;
  FilmRefStreamingTable(LStream& stream, StreamReader& reader);

  // Writing: the film's index, a new one (the count so far) when it is first entered.
  SInt32 EnterFilm(FilmToken token);
  // Reading: the token at an index, kNoFilmToken outside the table.
  FilmToken GetFilmToken(SInt32 index) const;
  UInt32 GetCount() const { return UInt32(mTokens.size()); }

  // What a film reference writes: -1 for no film (no table is made for it), else the index in the
  // writer's 'filR' table, which is made and registered on first use.
  static SInt32 IndexForWriting(StreamWriter& writer, FilmToken token);
  // What a film reference reads back: kNoFilmToken for -1, an index outside the table, or a block
  // without the table.
  static FilmToken TokenForReading(const StreamReader& reader, SInt32 index);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  std::vector<FilmToken> mTokens;        // by index
  std::map<FilmToken, SInt32> mIndexOf;  // writing only
};
