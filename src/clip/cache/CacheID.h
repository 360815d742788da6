// Cache identifiers: the byte-string keys under which the frame cache keeps rendered frames. A
// node builds one from everything its output depends on; two frames are the same frame exactly
// when their keys hold the same bytes. Keys are interned: the first key with given bytes gets a
// number (1, 2, 3 ...; never reused in a run) and later equal keys are replaced by it, so that a
// downstream key holds an upstream one as its four-byte number.
//
// Encoding. Every append is self-delimiting, so no two different sequences of appended values give
// the same key: a byte is written unchanged unless it is 0 or '0' (the escape), which become "00"
// and "01"; a string is its bytes under the same rule followed by "02".
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/toolbox/MacTypes.h"

class CacheIDPtr;

class CacheID {
 public:
  CacheID() { mBytes.reserve(512); }
  CacheID(const CacheID&) = delete;
  CacheID& operator=(const CacheID&) = delete;

  void AppendBool(bool value) { AppendByte(UInt8(value ? '1' : '0')); }
  void AppendByte(UInt8 value);
  void AppendShort(UInt16 value);
  void AppendLong(UInt32 value);
  void AppendDouble(double value);
  void AppendInt64(SInt64 value);
  void AppendWordPair(const UInt32 (&words)[2]);
  void AppendString(const std::string& bytes);

  // The number of the interned key with these bytes; 0 when none (nothing is entered).
  SInt32 GetNumber() const;
  const std::string& GetBytes() const { return mBytes; }
  SInt32 GetCount() const { return mCount; }
  bool IsInterned() const { return mInterned != 0; }

 private:
  friend class CacheIDPtr;
  void AddHandle(CacheIDPtr* handle);
  void RemoveHandle(CacheIDPtr* handle);
  void AppendRaw(UInt64 value, int bytes);

  std::string mBytes;
  std::set<CacheIDPtr*> mHandles;
  SInt32 mCount = 0;
  UInt8 mInterned = 0;
};

// Counted handle; always refers to a key (a null pointer makes a new empty one). Values only.
class CacheIDPtr {
 public:
  CacheIDPtr(CacheID* id = nullptr);  // NOLINT: keys convert to handles
  CacheIDPtr(const CacheIDPtr& other);
  virtual ~CacheIDPtr();
  CacheIDPtr& operator=(const CacheIDPtr& other);
  CacheIDPtr& operator=(CacheID* id);
  static void* operator new(size_t) = delete;
  static void* operator new[](size_t) = delete;

  CacheID* operator->() const { return mID; }
  CacheID* Get() const { return mID; }
  bool operator==(const CacheIDPtr& other) const { return mID->mBytes == other.mID->mBytes; }
  bool operator!=(const CacheIDPtr& other) const { return !(*this == other); }
  // Unsigned byte-wise; a string that is a prefix of another is less.
  bool operator<(const CacheIDPtr& other) const;
  // Replaces this handle's key by the interned one with the same bytes, or interns it.
  void Intern();

 private:
  void Set(CacheID* id);
  CacheID* mID = nullptr;
};

// Intern table size (tests) and the last number handed out.
size_t CountInternedCacheIDs();
SInt32 GetLastCacheIDNumber();
