// The base of every class the program saves or copies through the object-stream format. A class
// names itself by a four-character stream tag, writes its version and then its fields, and reads
// them back by version. After a tree of objects has been read or copied, its holder calls
// ResolveTree on the root: each object re-links itself to its parent and, when renewIDs is set
// (paste, duplicate), drops its object id for a fresh one from the container it is in or joins;
// containers pass the call on to what they own.
#pragma once

#include "platform/toolbox/MacTypes.h"

class LStream;
class StreamReader;
class StreamWriter;

class StreamableObject {
 public:
  virtual ~StreamableObject();

  // Calls Resolve on the object itself; containers call the base, then ResolveTree(this, ...) on
  // each object they own.
  virtual void ResolveTree(StreamableObject* parent, bool renewIDs);
  virtual void Resolve(StreamableObject* parent, bool renewIDs);
  virtual OSType GetStreamTag() const = 0;
  // The version as one 32-bit integer, then the fields (WriteData).
  virtual void Write(LStream& stream, StreamWriter& writer) const = 0;
  virtual void WriteData(LStream& stream, StreamWriter& writer) const = 0;
  // The fields of the given version; the class decides what an unknown version means.
  virtual void ReadData(LStream& stream, UInt32 version, StreamReader& reader) = 0;

  // The version, then ReadData. Stream constructors end with it.
  void Read(LStream& stream, StreamReader& reader);

 protected:
  StreamableObject() = default;
  StreamableObject(const StreamableObject&) = default;
  StreamableObject& operator=(const StreamableObject&) = default;
};
