// Small saved classes for the stream tests, each showing one behaviour of the frame format.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anim/Time.h"
#include "app/core/AppClasses.h"
#include "base/PStrings.h"
#include "base/streams/FilmRefStreamingTable.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "base/streams/StreamableObject.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

// A Time that can be created by tag: the program reads Times only into objects it holds, so the
// tag is registered in tests alone.
class CreatableTime : public Time {
 public:
  using Time::Time;
  CreatableTime(LStream& stream, StreamReader& reader) { Read(stream, reader); }
};

// Two film references, written through the block's 'filR' table as film references are.
class FilmRefPair : public StreamableObject {
 public:
  enum : OSType { kTag = 'tFRf' };
  FilmRefPair(FilmToken a, FilmToken b) : first(a), second(b) {}
  FilmRefPair(LStream& stream, StreamReader& reader) { Read(stream, reader); }
  OSType GetStreamTag() const override { return kTag; }
  void Write(LStream& s, StreamWriter& w) const override {
    s.WriteUInt32(1);
    WriteData(s, w);
  }
  void WriteData(LStream& s, StreamWriter& w) const override {
    s.WriteInt32(FilmRefStreamingTable::IndexForWriting(w, first));
    s.WriteInt32(FilmRefStreamingTable::IndexForWriting(w, second));
  }
  void ReadData(LStream& s, UInt32, StreamReader& r) override {
    first = FilmRefStreamingTable::TokenForReading(r, s.ReadInt32());
    second = FilmRefStreamingTable::TokenForReading(r, s.ReadInt32());
  }
  FilmToken first = kNoFilmToken;
  FilmToken second = kNoFilmToken;
};

// A number and a nested Time member: the member's frame lies inside the body.
class Nesting : public StreamableObject {
 public:
  enum : OSType { kTag = 'tNst' };
  Nesting() = default;
  Nesting(LStream& stream, StreamReader& reader) { Read(stream, reader); }
  OSType GetStreamTag() const override { return kTag; }
  void Write(LStream& s, StreamWriter& w) const override {
    s.WriteUInt32(3);
    WriteData(s, w);
  }
  void WriteData(LStream& s, StreamWriter& w) const override {
    s.WriteInt32(number);
    w.WriteObject(member);
  }
  void ReadData(LStream& s, UInt32 v, StreamReader& r) override {
    version = v;
    number = s.ReadInt32();
    r.ReadObject(member);
  }
  SInt32 number = 0;
  Time member;
  UInt32 version = 0;
};

// A counted string and a handle block: the readers of counts.
class Texts : public StreamableObject {
 public:
  enum : OSType { kTag = 'tTxt' };
  Texts() = default;
  Texts(LStream& stream, StreamReader& reader) { Read(stream, reader); }
  OSType GetStreamTag() const override { return kTag; }
  void Write(LStream& s, StreamWriter& w) const override {
    s.WriteUInt32(1);
    WriteData(s, w);
  }
  void WriteData(LStream& s, StreamWriter&) const override {
    WriteStdString(s, text);
    WriteHandleBlock(s, block.get());
  }
  void ReadData(LStream& s, UInt32, StreamReader&) override {
    ReadStdString(s, text);
    block.reset(ReadHandleBlock(s));
  }
  std::string text;
  OwnedHandle block;
};

// Reads back less than it wrote, as a class whose reader fell behind its writer would.
class ShortReader : public StreamableObject {
 public:
  enum : OSType { kTag = 'tShr' };
  ShortReader() = default;
  ShortReader(LStream& stream, StreamReader& reader) { Read(stream, reader); }
  OSType GetStreamTag() const override { return kTag; }
  void Write(LStream& s, StreamWriter& w) const override {
    s.WriteUInt32(1);
    WriteData(s, w);
  }
  void WriteData(LStream& s, StreamWriter&) const override {
    s.WriteInt32(1);
    s.WriteInt32(2);
  }
  void ReadData(LStream& s, UInt32, StreamReader&) override { s.ReadInt32(); }
};

// A chain of objects each owning the next: saved trees nest, and a damaged file can claim to.
class Chain : public StreamableObject {
 public:
  enum : OSType { kTag = 'tChn' };
  Chain() = default;
  Chain(LStream& stream, StreamReader& reader) { Read(stream, reader); }
  static std::unique_ptr<Chain> Make(int length) {
    auto head = std::make_unique<Chain>();
    Chain* last = head.get();
    for (int i = 1; i < length; ++i) {
      auto link = std::make_unique<Chain>();
      Chain* raw = link.get();
      last->next = std::move(link);
      last = raw;
    }
    return head;
  }
  ~Chain() override {
    // Unlinked one by one, so that a long chain does not recurse in its destructor.
    std::unique_ptr<StreamableObject> rest = std::move(next);
    while (rest) {
      auto* link = static_cast<Chain*>(rest.get());
      std::unique_ptr<StreamableObject> after = std::move(link->next);
      rest = std::move(after);
    }
  }
  OSType GetStreamTag() const override { return kTag; }
  void Write(LStream& s, StreamWriter& w) const override {
    s.WriteUInt32(1);
    WriteData(s, w);
  }
  void WriteData(LStream& s, StreamWriter& w) const override {
    s.WriteBoolean(next != nullptr);
    if (next) w.WriteObject(*next);
  }
  void ReadData(LStream& s, UInt32, StreamReader& r) override {
    if (s.ReadBoolean()) next = r.ReadNewObjectOf<Chain>();
  }
  std::unique_ptr<StreamableObject> next;
};

// A tag whose creator yields nothing, as a failed allocation would.
constexpr OSType kNullCreatorTag = 'tNul';
inline std::unique_ptr<StreamableObject> CreateNothing(LStream&, StreamReader&) { return nullptr; }

// The program's registrations plus the test classes above ('Time' stays unregistered, as in the
// program).
inline void RegisterTestClasses() {
  ClearStreamClassRegistry();
  RegisterAppClasses();
  RegisterStreamClass(FilmRefPair::kTag, CreateStreamable<FilmRefPair>);
  RegisterStreamClass(Nesting::kTag, CreateStreamable<Nesting>);
  RegisterStreamClass(Texts::kTag, CreateStreamable<Texts>);
  RegisterStreamClass(ShortReader::kTag, CreateStreamable<ShortReader>);
  RegisterStreamClass(Chain::kTag, CreateStreamable<Chain>);
  RegisterStreamClass(kNullCreatorTag, CreateNothing);
}
