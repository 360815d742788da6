/*
 * Builds keys by escaped appends and lets equal ones share a single numbered object. Handles count
 * their key, and the last handle to go deletes it. Interning enters the key in a process-wide
 * table of bare pointers that add nothing to the count, so a dying key takes its own entry out.
 * The table is sorted by the bytes behind those pointers, so all appends must be done before
 * Intern.
 */
#include "clip/cache/CacheID.h"

#include <cstring>

#include "platform/classlib/LException.h"

namespace {

struct KeyLess {
  bool operator()(const CacheID* a, const CacheID* b) const {
    const std::string &x = a->GetBytes(), &y = b->GetBytes();
    // std::string compares chars; unsigned order is what keys use.
    const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    return c != 0 ? c < 0 : x.size() < y.size();
  }
};

struct InternTable {
  std::map<const CacheID*, SInt32, KeyLess> numbers;
  SInt32 counter = 0;
};

InternTable& Table() {
  static InternTable table;
  return table;
}

}  // namespace

size_t CountInternedCacheIDs() { return Table().numbers.size(); }
SInt32 GetLastCacheIDNumber() { return Table().counter; }

void CacheID::AppendByte(UInt8 value) {
  if (value == 0) {
    mBytes += "00";
  } else if (value == '0') {
    mBytes += "01";
  } else {
    mBytes += char(value);
  }
}

void CacheID::AppendRaw(UInt64 value, int bytes) {
  // Low byte first on every machine, each byte escaped by itself: AppendShort(0x0030) appends
  // 0x30, then 0, which gives "0100".
  for (int i = 0; i < bytes; ++i) AppendByte(UInt8(value >> (8 * i)));
}

void CacheID::AppendShort(UInt16 value) { AppendRaw(value, 2); }
void CacheID::AppendLong(UInt32 value) { AppendRaw(value, 4); }
void CacheID::AppendInt64(SInt64 value) { AppendRaw(UInt64(value), 8); }

void CacheID::AppendDouble(double value) {
  UInt64 bits = 0;
  // The bit pattern is the key, so 0.0 and -0.0 give different keys.
  std::memcpy(&bits, &value, sizeof bits);
  AppendRaw(bits, 8);
}

void CacheID::AppendWordPair(const UInt32 (&words)[2]) {
  AppendLong(words[0]);
  AppendLong(words[1]);
}

void CacheID::AppendString(const std::string& bytes) {
  for (char c : bytes) AppendByte(UInt8(c));
  // AppendByte never yields "02", so the end is unambiguous: "a", "b" gives "a02b02", while "ab",
  // "" gives "ab0202".
  mBytes += "02";
}

SInt32 CacheID::GetNumber() const {
  auto it = Table().numbers.find(this);
  return it == Table().numbers.end() ? 0 : it->second;
}

void CacheID::AddHandle(CacheIDPtr* handle) {
  mHandles.insert(handle);
  ++mCount;
}

void CacheID::RemoveHandle(CacheIDPtr* handle) {
  if (--mCount < 0 || mHandles.erase(handle) == 0)
    ThrowLException(kGenericError, "cache id: a handle removed that was not added ({} left)",
                    mCount);
  if (mCount == 0) {
    if (mInterned) {
      // Must precede the delete, since later lookups read bytes through the table's pointers.
      auto it = Table().numbers.find(this);
      if (it != Table().numbers.end() && it->first == this) Table().numbers.erase(it);
    }
    delete this;
  }
}

CacheIDPtr::CacheIDPtr(CacheID* id) { Set(id ? id : new CacheID); }
CacheIDPtr::CacheIDPtr(const CacheIDPtr& other) { Set(other.mID); }
CacheIDPtr::~CacheIDPtr() {
  try {
    Set(nullptr);
  } catch (...) {
  }
}
CacheIDPtr& CacheIDPtr::operator=(const CacheIDPtr& other) {
  if (this != &other) Set(other.mID);
  return *this;
}
CacheIDPtr& CacheIDPtr::operator=(CacheID* id) {
  Set(id ? id : new CacheID);
  return *this;
}

void CacheIDPtr::Set(CacheID* id) {
  if (id == mID) return;
  if (id) id->AddHandle(this);
  CacheID* old = mID;
  mID = id;
  if (old) old->RemoveHandle(this);
}

bool CacheIDPtr::operator<(const CacheIDPtr& other) const { return KeyLess()(mID, other.mID); }

void CacheIDPtr::Intern() {
  InternTable& t = Table();
  auto it = t.numbers.find(mID);
  if (it != t.numbers.end()) {
    // This can delete the key held until now, so a raw pointer taken earlier with Get may dangle
    // after Intern.
    if (it->first != mID) Set(const_cast<CacheID*>(it->first));
    return;
  }
  t.numbers.emplace(mID, ++t.counter);
  mID->mInterned = 1;
}
