// What a stream is read into or written from lends the objects in it the services they need: a
// project lends its clip sources; a test its fakes. An object that is read takes its service from
// the reader (StreamReader::GetContext), never from a global, so two projects, a test and a render
// process can each read with their own.
#pragma once

#include "platform/classlib/ServiceSet.h"

class StreamContext : public ServiceSet {
 public:
  StreamContext() = default;
  // A context lent for part of a read (a composition's layers within a project): what it does
  // not lend itself, the outer one (not owned) answers.
  explicit StreamContext(const StreamContext* outer) : mOuter(outer) {}
  const StreamContext* GetOuter() const { return mOuter; }

 private:
  const StreamContext* mOuter = nullptr;
};

// Finds a service in the context of a stream, which may have none, or in the contexts it lies in.
template <class Service>
Service* FindInContext(const StreamContext* context) {
  for (; context != nullptr; context = context->GetOuter())
    if (Service* service = context->Find<Service>()) return service;
  return nullptr;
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
