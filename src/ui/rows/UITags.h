// A small saved dictionary of user-interface state that travels with a model object (every
// composition node and layer owns one): four-character keys with 32-bit values, in the order they
// were first set. The timeline keeps which rows were expanded in it ('itmE', 'prpE', 'matE',
// 'eftE': 1 expanded).
//
// Stream form: version 1, then the entry count and each entry's key and value (32 bits each).
#pragma once

#include <vector>

#include "base/streams/StreamableObject.h"

class UITags : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'UItg' };
  enum : UInt32 { kVersion = 1 };

  UITags() = default;
  UITags(LStream& stream, StreamReader& reader);

  // Replaces the value of an existing key, else appends the pair.
  virtual void SetTag(OSType key, SInt32 value);
  // False (and 0) for a key that is not there.
  virtual bool GetTag(OSType key, SInt32& outValue) const;
  size_t CountTags() const { return mEntries.size(); }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Reads the pairs as they stand (a count of 0 or below: none); a count the bytes cannot hold
  // throws.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  struct Entry {
    OSType key;
    SInt32 value;
  };
  std::vector<Entry> mEntries;
};

// Registers 'UItg' with the stream class registry.
void RegisterUITagsClass();
