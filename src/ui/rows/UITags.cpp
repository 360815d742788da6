/*
 * Keeps key and value pairs in a vector, searched from the front, and moves them to and from a
 * stream. Write puts the version ahead of what WriteData writes, and ReadData takes up after that
 * version.
 */
#include "ui/rows/UITags.h"

#include "base/streams/StreamClassRegistry.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

UITags::UITags(LStream& stream, StreamReader& reader) { Read(stream, reader); }

void UITags::SetTag(OSType key, SInt32 value) {
  for (Entry& entry : mEntries)
    if (entry.key == key) {
      entry.value = value;
      return;
    }
  mEntries.push_back({key, value});
}

bool UITags::GetTag(OSType key, SInt32& outValue) const {
  outValue = 0;
  for (const Entry& entry : mEntries)
    if (entry.key == key) {
      outValue = entry.value;
      return true;
    }
  return false;
}

void UITags::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void UITags::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteInt32(SInt32(mEntries.size()));
  for (const Entry& entry : mEntries) {
    stream.WriteUInt32(entry.key);
    stream.WriteInt32(entry.value);
  }
}

void UITags::ReadData(LStream& stream, UInt32, StreamReader&) {
  mEntries.clear();
  const SInt32 count = stream.ReadInt32();
  if (count < 1) return;
  // Checked before the reserve, so that a damaged count cannot ask for a huge block: with 20 bytes
  // left, 2 entries pass and 3 throw.
  if (count > stream.GetBytesRemaining() / 8)
    ThrowLException(kGenericError, "UI tags: {} entries in {} bytes, 8 bytes each", count,
                    stream.GetBytesRemaining());
  mEntries.reserve(size_t(count));
  for (SInt32 i = 0; i < count; ++i) {
    const OSType key = stream.ReadUInt32();
    const SInt32 value = stream.ReadInt32();
    // Pairs are appended without a search, so a repeated key stays in the list and lookups meet
    // its first entry.
    mEntries.push_back({key, value});
  }
}

void RegisterUITagsClass() { RegisterStreamClass(UITags::kStreamTag, CreateStreamable<UITags>); }
