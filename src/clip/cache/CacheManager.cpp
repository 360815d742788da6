/*
 * Keeps entries, each tying a key to a port, in a map by key and in one list per level, with the
 * most recently used at the front. A listed entry thus has two handles, one in the map and one in
 * its list; a third means someone else is using it, and both ways of freeing, Purge and the port's
 * discard callback, test for that. Entries delete themselves with their last handle, so taking one
 * out of the cache never pulls it from under a user. Each change must keep map, lists and
 * mEntryCount in step.
 */
#include "clip/cache/CacheManager.h"

#include "platform/classlib/LException.h"

namespace {

CacheManager* gCache = nullptr;

// Entries by registry number: what a port's discard callback may reach.
struct EntryRegistry {
  // Ports are given a number instead of an entry's address, so a callback for an entry that is
  // gone finds nothing here and is refused.
  std::map<SInt32, CacheEntry*> entries;
  SInt32 next = 0;
};

EntryRegistry& Registry() {
  static EntryRegistry registry;
  return registry;
}

// Levels 0 and 1 give priority 0, level 2 gives 1, and 3 or more gives 2.
SInt32 PriorityForLevel(SInt32 level) { return level == 2 ? 1 : (level >= 3 ? 2 : 0); }

}  // namespace

// --- CacheEntry
// -------------------------------------------------------------------------------------

CacheEntry::CacheEntry(const CacheIDPtr& id, void* owner, const GrPortPtr& port, SInt32 level,
                       bool purgeable)
    : mPort(port), mID(id), mOwner(owner), mPurgeable(purgeable ? 1 : 0) {
  EntryRegistry& r = Registry();
  do {
    mRegistryNumber = ++r.next;
  } while (mRegistryNumber <= 0 || r.entries.count(mRegistryNumber));
  r.entries[mRegistryNumber] = this;
  if (mPurgeable) AttachCallback();
  SetLevel(level);
}

CacheEntry::~CacheEntry() {
  DetachCallback();
  Registry().entries.erase(mRegistryNumber);
}

void CacheEntry::AttachCallback() {
  if (mPort) mPort->SetDiscardCallback(&CacheEntry::DiscardCallback, mRegistryNumber, 0);
}

// A port that outlives its entry must not reach it: the entry withdraws its callback.
void CacheEntry::DetachCallback() {
  // Entries can be destroyed after the port system has shut down, when the port must not be
  // called.
  if (mPurgeable && mPort && IsPortSystemAlive()) mPort->SetDiscardCallback(nullptr, 0, 0);
}

void CacheEntry::SetPort(const GrPortPtr& port, bool purgeable) {
  // Comes first because it needs the old port and the old mPurgeable. With an empty new port the
  // flag keeps its value.
  DetachCallback();
  mPort = port;
  if (mPort) {
    mPurgeable = purgeable ? 1 : 0;
    if (mPurgeable) AttachCallback();
  }
}

// Changes the level but moves nothing between lists. A listed entry must be unlisted first,
// because Unlist searches the list of the entry's current level.
void CacheEntry::SetLevel(SInt32 level) {
  if (mPurgeable && mPort) mPort->SetReusePriority(PriorityForLevel(level));
  mLevel = level;
}

bool CacheEntry::DiscardCallback(SInt32 value1, SInt32) {
  auto it = Registry().entries.find(value1);
  if (it == Registry().entries.end()) return false;
  CacheEntry* entry = it->second;
  // Map and level list make two handles; a third is an outside user, whose pixels must stay.
  if (!entry->mPurgeable || entry->mCount >= 3) return false;
  if (CacheManager::HasInstance()) {
    CacheEntryPtr keep(entry);  // the forget may let the entry go; keep it through the answer
    // Drops the map's and the list's handles. Without other holders the entry is deleted when keep
    // ends, so it must not be used after this block.
    CacheManager::Instance().Forget(entry->mID);
  }
  return true;
}

void CacheEntry::AddHandle(CacheEntryPtr* handle) {
  mHandles.insert(handle);
  ++mCount;
}

void CacheEntry::RemoveHandle(CacheEntryPtr* handle) {
  if (--mCount < 0 || mHandles.erase(handle) == 0)
    ThrowLException(kGenericError, "cache entry: a handle removed that was not added ({} left)",
                    mCount);
  if (mCount == 0) delete this;
}

// --- CacheEntryPtr
// ------------------------------------------------------------------------------------

CacheEntryPtr::CacheEntryPtr(CacheEntry* entry) { Set(entry); }
CacheEntryPtr::CacheEntryPtr(const CacheEntryPtr& other) { Set(other.mEntry); }
CacheEntryPtr::~CacheEntryPtr() {
  try {
    Set(nullptr);
  } catch (...) {
  }
}
CacheEntryPtr& CacheEntryPtr::operator=(const CacheEntryPtr& other) {
  if (this != &other) Set(other.mEntry);
  return *this;
}
CacheEntry* CacheEntryPtr::operator->() const {
  if (mEntry == nullptr) ThrowLException(kNilPointerError);
  return mEntry;
}
void CacheEntryPtr::Set(CacheEntry* entry) {
  if (entry == mEntry) return;
  if (entry) entry->AddHandle(this);
  // The member is switched before the old entry is released, as that release may run its
  // destructor.
  CacheEntry* old = mEntry;
  mEntry = entry;
  if (old) old->RemoveHandle(this);
}

// --- CacheManager
// ---------------------------------------------------------------------------------

CacheManager& CacheManager::Instance() {
  if (gCache == nullptr) gCache = new CacheManager;
  return *gCache;
}

bool CacheManager::HasInstance() { return gCache != nullptr; }

void CacheManager::DeleteInstance() {
  CacheManager* cache = gCache;
  delete cache;  // the destructor clears the singleton
}

CacheManager::~CacheManager() {
  while (Purge(3)) {
  }
  // Cleared before the lists are emptied, so a discard callback arriving meanwhile finds no
  // instance and does not enter containers being torn down.
  if (gCache == this) gCache = nullptr;
  for (auto& list : mLevels) list.clear();
  mEntries.clear();
}

SInt32 CacheManager::CheckLevel(SInt32 level) {
  if (level < 0 || level >= kCacheLevels)
    ThrowLException(kGenericError, "cache: level {}, 0 to {} allowed", level, kCacheLevels - 1);
  return level;
}

void CacheManager::Unlist(const CacheEntryPtr& entry) {
  CacheEntryPtr keep(entry);
  mLevels[CheckLevel(keep->GetLevel())].remove(keep);
}

CacheEntryPtr CacheManager::Add(const CacheIDPtr& id, void* owner, const GrPortPtr& port,
                                SInt32 level, bool purgeable) {
  // Checked before anything changes, so a bad level throws with the cache intact.
  CheckLevel(level);
  auto it = mEntries.find(id);
  if (it != mEntries.end()) {
    // An entry already under this key is replaced; outside holders keep the old one alive, but
    // Find no longer returns it.
    Unlist(it->second);
    mEntries.erase(it);
    --mEntryCount;
  }
  CacheEntryPtr entry(new CacheEntry(id, owner, port, level, purgeable));
  mEntries.emplace(id, entry);
  mLevels[level].push_front(entry);
  ++mEntryCount;
  return entry;
}

CacheEntryPtr CacheManager::Find(const CacheIDPtr& id) {
  auto it = mEntries.find(id);
  if (it == mEntries.end()) return CacheEntryPtr();
  CacheEntryPtr entry = it->second;
  // Unlisted in either case: a rendered entry returns to the front of its level as most recent, an
  // unrendered one leaves the cache and counts as a miss.
  Unlist(entry);
  if (entry->IsRendered()) {
    mLevels[entry->GetLevel()].push_front(entry);
    return entry;
  }
  // Its render was cut short.
  mEntries.erase(it);
  --mEntryCount;
  return CacheEntryPtr();
}

void CacheManager::Forget(const CacheIDPtr& id) {
  auto it = mEntries.find(id);
  if (it == mEntries.end()) return;
  CacheEntryPtr entry = it->second;
  Unlist(entry);
  mEntries.erase(it);
  --mEntryCount;
}

void CacheManager::UpdateEntry(const CacheIDPtr& from, const CacheIDPtr& to) {
  // Without this test, Forget(to) would drop the very entry being renamed.
  if (from == to) return;
  // The emplace below would not overwrite an entry already under the new key, so that one goes
  // first. The renamed entry keeps its level and its place in the list.
  Forget(to);
  auto it = mEntries.find(from);
  if (it == mEntries.end()) return;
  CacheEntryPtr entry = it->second;
  mEntries.erase(it);
  entry->SetID(to);
  mEntries.emplace(to, entry);
}

void CacheManager::Release(const CacheIDPtr& id, SInt32 level) {
  CheckLevel(level);
  auto it = mEntries.find(id);
  if (it == mEntries.end()) return;
  if (!it->second) ThrowLException(kGenericError, "cache: level {} holds an empty entry", level);
  CacheEntryPtr entry = it->second;
  if (entry->GetLevel() == level) return;
  // Must run before SetLevel, while the entry still names the list it is in.
  Unlist(entry);
  entry->SetLevel(level);
  mLevels[level].push_front(entry);
}

void CacheManager::PurgeOwner(bool) {
  for (SInt32 level = 0; level < kCacheLevels; ++level) {
    // Works on a copy because the loop body reorders and refills the lists. Nothing is freed:
    // entries of all levels end up in level 1, where Purge(1) or higher can reach them.
    std::list<CacheEntryPtr> visit(mLevels[level].begin(), mLevels[level].end());
    for (const CacheEntryPtr& entry : visit) {
      if (entry->GetLevel() == 1) {
        mLevels[1].remove(entry);
        mLevels[1].push_back(entry);
      } else {
        Release(entry->GetIDPtr(), 1);
      }
    }
  }
}

bool CacheManager::Purge(SInt32 level) {
  // Frees at most one entry per call, trying lower levels first and only the back entry of each.
  for (SInt32 l = 0; l <= level && l < kCacheLevels; ++l) {
    std::list<CacheEntryPtr>& list = mLevels[l];
    if (list.empty()) continue;
    CacheEntryPtr entry = list.back();
    list.pop_back();
    // Held by the map and by this purge only.
    if (entry->GetCount() == 2) {
      mEntries.erase(entry->GetIDPtr());
      --mEntryCount;
      return true;
    }
    // In use, so it moves to the front and the next call tries another. With A, B in a level and B
    // held, this call leaves B, A and goes on to the next level; a second call can free A.
    list.push_front(entry);
  }
  return false;
}
