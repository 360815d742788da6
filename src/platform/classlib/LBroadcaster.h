// Broadcasters and listeners: a broadcaster sends numbered messages, with one
// pointer argument, to the listeners that asked for them. Either side may go
// away first: a dying broadcaster tells its listeners (msg_BroadcasterDied) and
// lets go of them, a dying listener leaves every broadcaster it listens to. A
// listener may leave, or be deleted, while a broadcast is delivered to it.
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

using MessageT = SInt32;

enum : MessageT {
  msg_Nothing = 0,
  // Sent by a broadcaster's destructor; the argument is the broadcaster.
  msg_BroadcasterDied = -1,
};

class LListener;

class LBroadcaster {
 public:
  LBroadcaster() = default;
  // A copy starts with no listeners: listening is a relation with one object,
  // not its value.
  LBroadcaster(const LBroadcaster& other);
  LBroadcaster& operator=(const LBroadcaster&) { return *this; }
  virtual ~LBroadcaster();

  // A listener added twice is kept once.
  void AddListener(LListener* listener);
  void RemoveListener(LListener* listener);
  bool HasListener(const LListener* listener) const;
  size_t CountListeners() const { return mListeners.size(); }

  // To every listener that is listening, in the order they were added, while
  // broadcasting is on.
  virtual void BroadcastMessage(MessageT message, void* ioParam = nullptr);

  void StartBroadcasting() { mIsBroadcasting = true; }
  void StopBroadcasting() { mIsBroadcasting = false; }
  bool IsBroadcasting() const { return mIsBroadcasting; }

 private:
  friend class LListener;
  void ForgetListener(LListener* listener);

  std::vector<LListener*> mListeners;
  bool mIsBroadcasting = true;
};

class LListener {
 public:
  LListener() = default;
  // A copy listens to nothing.
  LListener(const LListener& other);
  LListener& operator=(const LListener&) { return *this; }
  virtual ~LListener();

  virtual void ListenToMessage(MessageT message, void* ioParam) = 0;

  void StartListening() { mIsListening = true; }
  void StopListening() { mIsListening = false; }
  bool IsListening() const { return mIsListening; }
  bool HasBroadcaster(const LBroadcaster* broadcaster) const;

 private:
  friend class LBroadcaster;
  void AddBroadcaster(LBroadcaster* broadcaster);
  void ForgetBroadcaster(LBroadcaster* broadcaster);

  std::vector<LBroadcaster*> mBroadcasters;
  bool mIsListening = true;
};

// Holds a broadcaster silent for one scope and puts its previous state back.
class StStopBroadcasting {
 public:
  explicit StStopBroadcasting(LBroadcaster* broadcaster);
  ~StStopBroadcasting();
  StStopBroadcasting(const StStopBroadcasting&) = delete;
  StStopBroadcasting& operator=(const StStopBroadcasting&) = delete;

 private:
  LBroadcaster* mBroadcaster;
  bool mWasBroadcasting;
};
