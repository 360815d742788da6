#include "base/streams/FilmRefStreamingTable.h"

#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// Slot n holds the film of token n + 1; a revoked slot stays null for the rest of the run.
std::vector<void*>& FilmSlots() {
  static std::vector<void*> slots;
  return slots;
}

}  // namespace

FilmToken RegisterFilmToken(void* film) {
  ThrowIfNil(film);
  std::vector<void*>& slots = FilmSlots();
  if (slots.size() >= 0xFFFFFFFEu)
    ThrowLException(kGenericError, "film tokens: all {} in use", slots.size());
  slots.push_back(film);
  return FilmToken(slots.size());
}

void RevokeFilmToken(FilmToken token) {
  std::vector<void*>& slots = FilmSlots();
  if (token != kNoFilmToken && token <= slots.size()) slots[token - 1] = nullptr;
}

void* FindFilmByToken(FilmToken token) {
  const std::vector<void*>& slots = FilmSlots();
  if (token == kNoFilmToken || token > slots.size()) return nullptr;
  return slots[token - 1];
}

FilmRefStreamingTable::FilmRefStreamingTable(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

SInt32 FilmRefStreamingTable::EnterFilm(FilmToken token) {
  auto it = mIndexOf.find(token);
  if (it != mIndexOf.end()) return it->second;
  SInt32 index = SInt32(mTokens.size());
  mTokens.push_back(token);
  mIndexOf.emplace(token, index);
  return index;
}

FilmToken FilmRefStreamingTable::GetFilmToken(SInt32 index) const {
  if (index < 0 || size_t(index) >= mTokens.size()) return kNoFilmToken;
  return mTokens[size_t(index)];
}

SInt32 FilmRefStreamingTable::IndexForWriting(StreamWriter& writer, FilmToken token) {
  if (token == kNoFilmToken) return -1;
  auto* table = dynamic_cast<FilmRefStreamingTable*>(writer.FindTable(kTableKey));
  if (table == nullptr) {
    if (writer.FindTable(kTableKey) != nullptr)
      ThrowLException(kGenericError, "object stream: table {} is not a film table",
                      TagText(kTableKey));
    auto made = std::make_unique<FilmRefStreamingTable>();
    table = made.get();
    writer.AddTable(kTableKey, std::move(made));
  }
  return table->EnterFilm(token);
}

FilmToken FilmRefStreamingTable::TokenForReading(const StreamReader& reader, SInt32 index) {
  auto* table = dynamic_cast<FilmRefStreamingTable*>(reader.FindTable(kTableKey));
  return table == nullptr ? kNoFilmToken : table->GetFilmToken(index);
}

void FilmRefStreamingTable::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void FilmRefStreamingTable::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteUInt32(UInt32(mTokens.size()));
  for (FilmToken token : mTokens) stream.WriteUInt32(token);
}

void FilmRefStreamingTable::ReadData(LStream& stream, UInt32, StreamReader&) {
  mTokens.clear();
  mIndexOf.clear();
  UInt32 count = stream.ReadUInt32();
  if (count > UInt32(stream.GetBytesRemaining()) / 4)
    ThrowLException(kGenericError, "film table: {} films in {} bytes", count,
                    stream.GetBytesRemaining());
  mTokens.resize(count);
  for (FilmToken& token : mTokens) token = stream.ReadUInt32();
}
