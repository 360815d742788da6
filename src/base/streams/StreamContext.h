// What a stream is read into or written from lends the objects in it the services they need: a
// project lends its clip sources; a test its fakes. An object that is read takes its service from
// the reader (StreamReader::GetContext), never from a global, so two projects, a test and a render
// process can each read with their own.
#pragma once

#include "platform/classlib/ServiceSet.h"

class StreamContext : public ServiceSet {};

// Finds a service in the context of a stream, which may have none.
template <class Service>
Service* FindInContext(const StreamContext* context) {
  return context != nullptr ? context->Find<Service>() : nullptr;
}

// Lends a reader or writer a context while an object reads or writes its members, and gives the
// one it had back however that ends.
template <class Stream>
class StreamContextScope {
 public:
  StreamContextScope(Stream& stream, const StreamContext* context)
      : mStream(stream), mOuter(stream.GetContext()) {
    mStream.SetContext(context);
  }
  StreamContextScope(const StreamContextScope&) = delete;
  StreamContextScope& operator=(const StreamContextScope&) = delete;
  ~StreamContextScope() { mStream.SetContext(mOuter); }

 private:
  Stream& mStream;
  const StreamContext* mOuter;
};
