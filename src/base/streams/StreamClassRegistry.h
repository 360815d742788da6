// The process-wide map from stream tag to creator, through which StreamReader::ReadNewObject
// makes saved objects. It is filled once at start-up (RegisterAppClasses, which the application
// composes from each module's registration) and only read after.
// A class that is read only into objects its reader made itself (Time, the project, the
// preferences) needs no entry.
#pragma once

#include <memory>
#include <new>

#include "platform/toolbox/MacTypes.h"

class LStream;
class StreamReader;
class StreamableObject;

// Builds the object from the stream (its stream constructor ends with StreamableObject::Read);
// yields null only when the allocation fails.
using StreamCreator = std::unique_ptr<StreamableObject> (*)(LStream& stream, StreamReader& reader);

// A tag registered again replaces the earlier creator.
void RegisterStreamClass(OSType tag, StreamCreator creator);
StreamCreator FindStreamCreator(OSType tag);
size_t CountStreamClasses();
// Empties the registry (at exit; and between tests).
void ClearStreamClassRegistry();

// The creator of a class with a stream constructor T(LStream&, StreamReader&).
template <class T>
std::unique_ptr<StreamableObject> CreateStreamable(LStream& stream, StreamReader& reader) {
  return std::unique_ptr<StreamableObject>(new (std::nothrow) T(stream, reader));
}
