// The memory frame cache: frames that composition nodes rendered, kept under their cache keys so
// that a second request for the same frame costs nothing. The cache does not measure memory; it
// tells the port system which frames may go. An entry's purge level sets its port's reuse
// priority, and a purgeable entry answers the port's discard question: under memory pressure a
// frame that only the cache holds is dropped rather than written to the scratch disk.
//
// An entry in the cache is held by exactly two of the cache's handles (its map value and its node
// in the list of its level); any further handle belongs to a user.
#pragma once

#include <list>
#include <map>
#include <set>

#include "clip/Clip.h"
#include "clip/cache/CacheID.h"
#include "graphics/GraphicPort.h"

class CacheEntryPtr;

class CacheEntry {
 public:
  CacheEntry(const CacheIDPtr& id, void* owner, const GrPortPtr& port, SInt32 level,
             bool purgeable);
  virtual ~CacheEntry();
  CacheEntry(const CacheEntry&) = delete;
  CacheEntry& operator=(const CacheEntry&) = delete;

  GrPortPtr GetPort() const { return mPort; }
  void SetPort(const GrPortPtr& port, bool purgeable);
  const CacheIDPtr& GetIDPtr() const { return mID; }
  void SetID(const CacheIDPtr& id) { mID = id; }
  double GetCost() const { return mCost; }
  void SetCost(double cost) { mCost = cost; }
  void MarkUsed() { mRendered = 1; }
  bool IsRendered() const { return mRendered != 0; }
  void* GetTag() const { return mOwner; }
  void SetTag(void* owner) { mOwner = owner; }
  void SetClipRef(Clip* clip) { mClip.SetClip(clip); }
  const ClipRef& GetClipRef() const { return mClip; }
  SInt32 GetLevel() const { return mLevel; }
  void SetLevel(SInt32 level);
  bool IsPurgeable() const { return mPurgeable != 0; }
  SInt32 GetCount() const { return mCount; }

  // The port's question before its pixels leave memory; value1 is the entry's registry number
  // (ports keep 32-bit values, never addresses). An entry that is gone answers false.
  static bool DiscardCallback(SInt32 value1, SInt32 value2);

 private:
  friend class CacheEntryPtr;
  void AddHandle(CacheEntryPtr* handle);
  void RemoveHandle(CacheEntryPtr* handle);
  void AttachCallback();
  void DetachCallback();

  std::set<CacheEntryPtr*> mHandles;
  SInt32 mCount = 0;
  double mCost = 1.0;
  UInt8 mRendered = 0;
  ClipRef mClip;
  GrPortPtr mPort;
  CacheIDPtr mID;
  void* mOwner = nullptr;
  SInt32 mLevel = 0;
  UInt8 mPurgeable = 0;
  SInt32 mRegistryNumber = 0;
};

class CacheEntryPtr {
 public:
  CacheEntryPtr(CacheEntry* entry = nullptr);  // NOLINT
  CacheEntryPtr(const CacheEntryPtr& other);
  virtual ~CacheEntryPtr();
  CacheEntryPtr& operator=(const CacheEntryPtr& other);
  static void* operator new(size_t) = delete;
  static void* operator new[](size_t) = delete;

  CacheEntry* Get() const { return mEntry; }
  CacheEntry* operator->() const;
  explicit operator bool() const { return mEntry != nullptr; }
  bool operator==(const CacheEntryPtr& other) const { return mEntry == other.mEntry; }
  bool operator!=(const CacheEntryPtr& other) const { return mEntry != other.mEntry; }

 private:
  void Set(CacheEntry* entry);
  CacheEntry* mEntry = nullptr;
};

constexpr SInt32 kCacheLevels = 5;

class CacheManager {
 public:
  static CacheManager& Instance();
  static void DeleteInstance();
  static bool HasInstance();
  virtual ~CacheManager();

  CacheEntryPtr Add(const CacheIDPtr& id, void* owner, const GrPortPtr& port, SInt32 level,
                    bool purgeable);
  CacheEntryPtr Find(const CacheIDPtr& id);
  void Forget(const CacheIDPtr& id);
  void UpdateEntry(const CacheIDPtr& from, const CacheIDPtr& to);
  void Release(const CacheIDPtr& id, SInt32 level);
  void PurgeOwner(bool timeChanged);
  bool Purge(SInt32 level);

  SInt32 GetEntryCount() const { return mEntryCount; }
  const std::list<CacheEntryPtr>& GetLevelList(SInt32 level) const {
    return mLevels[CheckLevel(level)];
  }

 private:
  CacheManager() = default;
  static SInt32 CheckLevel(SInt32 level);
  void Unlist(const CacheEntryPtr& entry);

  std::map<CacheIDPtr, CacheEntryPtr> mEntries;
  std::list<CacheEntryPtr> mLevels[kCacheLevels];
  SInt32 mEntryCount = 0;
};
