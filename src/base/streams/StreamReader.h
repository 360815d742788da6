// Reads object frames, checking every one: its tags, the end of the stream, its size against the
// stream's length and against the bytes the object really read. Every damage fails the whole read
// with LException -1 (a read that runs off the end included); nothing is repaired or skipped.
#pragma once

#include <map>
#include <memory>

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacTypes.h"

class LStream;
class StreamableObject;
class StreamContext;
class StreamProgress;

class StreamReader {
 public:
  explicit StreamReader(LStream* stream);
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;
  virtual ~StreamReader();

  // One frame, the object created from its class tag through the stream class registry (an
  // unknown tag fails with -1; a creator that yields nothing with 'nilP'). The caller owns the
  // object and checks its class where it expects a particular one: ReadNewObjectOf does both.
  std::unique_ptr<StreamableObject> ReadNewObject();
  template <class T>
  std::unique_ptr<T> ReadNewObjectOf();

  // One frame into an object the caller holds; the frame's class tag is not compared with it.
  virtual void ReadObject(StreamableObject& object);
  // The stream version of a file's header; 0 for readers without one.
  virtual SInt32 GetStreamVersion() const;
  virtual bool GetFileSpec(FSSpec& spec) const;
  virtual void SetProgress(StreamProgress* check);
  // The two steps of reading a frame's start; ReadObjectBegin leaves the stream after 'begn'.
  virtual void ReadObjectBegin(StringPtr name, SInt32& bodySize, SInt32& bodyStart,
                               OSType& classTag);
  virtual void ReadObjectHeader(StringPtr name, SInt32& bodySize, OSType& classTag);

  // A shared table read from a memory block, or null.
  StreamableObject* FindTable(OSType key) const;

  // What is being read lends its services here (the reader does not own them); null: none.
  void SetContext(const StreamContext* context) { mContext = context; }
  const StreamContext* GetContext() const { return mContext; }

  SInt32 GetPosition() const { return mPosition; }
  UInt32 GetFramesRead() const { return mFramesRead; }

 protected:
  // For memory readers filling their tables; a key read twice is damage (-1).
  void AddTable(OSType key, std::unique_ptr<StreamableObject> table);

  LStream* mStream;
  SInt32 mPosition = 0;

 private:
  template <class Body>
  void ReadFrame(Body&& readBody);
  void FinishFrame(SInt32 bodyStart, SInt32 bodySize);

  UInt32 mFramesRead = 0;
  int mDepth = 0;
  std::map<OSType, std::unique_ptr<StreamableObject>> mTables;
  StreamProgress* mProgress = nullptr;
  const StreamContext* mContext = nullptr;
};

// Fails with -1, naming the class the stream held.
[[noreturn]] void ThrowWrongStreamClass(const StreamableObject& object);

template <class T>
std::unique_ptr<T> StreamReader::ReadNewObjectOf() {
  std::unique_ptr<StreamableObject> object = ReadNewObject();
  T* typed = dynamic_cast<T*>(object.get());
  if (typed == nullptr) ThrowWrongStreamClass(*object);
  object.release();
  return std::unique_ptr<T>(typed);
}
