/*
 * Supplies the defaults: resolving a tree reaches just the object itself and changes nothing, and
 * reading hands the stored version to ReadData.
 */
#include "base/streams/StreamableObject.h"

#include "platform/classlib/LStream.h"

StreamableObject::~StreamableObject() = default;

void StreamableObject::ResolveTree(StreamableObject* parent, bool renewIDs) {
  Resolve(parent, renewIDs);
}

void StreamableObject::Resolve(StreamableObject*, bool) {}

void StreamableObject::Read(LStream& stream, StreamReader& reader) {
  UInt32 version = stream.ReadUInt32();
  ReadData(stream, version, reader);
}
