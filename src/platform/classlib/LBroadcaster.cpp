/*
 * Connects broadcasters and listeners many to many, with each side holding raw pointers to the
 * other. AddListener and RemoveListener on the broadcaster update both lists, and the destructors
 * undo the links from whichever side dies first. The Forget methods change one side only, so
 * calling one alone leaves a half link.
 */
#include "platform/classlib/LBroadcaster.h"

#include <algorithm>

// Copies the on/off switch but no listeners: a copied list would name listeners that do not know
// the new broadcaster.
LBroadcaster::LBroadcaster(const LBroadcaster& other) : mIsBroadcasting(other.mIsBroadcasting) {}

// While broadcasting is stopped the death message is not delivered, but the links are still
// undone.
LBroadcaster::~LBroadcaster() {
  // Listeners hear of the death while they are still attached, so that they can
  // drop pointers.
  BroadcastMessage(msg_BroadcasterDied, this);
  std::vector<LListener*> listeners;
  listeners.swap(mListeners);
  for (LListener* listener : listeners) listener->ForgetBroadcaster(this);
}

void LBroadcaster::AddListener(LListener* listener) {
  if (listener == nullptr || HasListener(listener)) return;
  mListeners.push_back(listener);
  listener->AddBroadcaster(this);
}

void LBroadcaster::RemoveListener(LListener* listener) {
  if (!HasListener(listener)) return;
  ForgetListener(listener);
  listener->ForgetBroadcaster(this);
}

bool LBroadcaster::HasListener(const LListener* listener) const {
  return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

void LBroadcaster::BroadcastMessage(MessageT message, void* ioParam) {
  if (!mIsBroadcasting) return;
  // A listener may remove itself or others while it hears the message: deliver
  // from a snapshot, to those still attached.
  std::vector<LListener*> listeners = mListeners;
  for (LListener* listener : listeners) {
    // HasListener compares addresses only and must come first, since a listener in the snapshot
    // may have been deleted by an earlier one.
    if (HasListener(listener) && listener->IsListening())
      listener->ListenToMessage(message, ioParam);
  }
}

void LBroadcaster::ForgetListener(LListener* listener) {
  mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

LListener::LListener(const LListener& other) : mIsListening(other.mIsListening) {}

LListener::~LListener() {
  std::vector<LBroadcaster*> broadcasters;
  broadcasters.swap(mBroadcasters);
  // ForgetListener does not call back, so the listener's own list is left alone during the loop.
  for (LBroadcaster* broadcaster : broadcasters) broadcaster->ForgetListener(this);
}

bool LListener::HasBroadcaster(const LBroadcaster* broadcaster) const {
  return std::find(mBroadcasters.begin(), mBroadcasters.end(), broadcaster) != mBroadcasters.end();
}

void LListener::AddBroadcaster(LBroadcaster* broadcaster) {
  if (!HasBroadcaster(broadcaster)) mBroadcasters.push_back(broadcaster);
}

void LListener::ForgetBroadcaster(LBroadcaster* broadcaster) {
  mBroadcasters.erase(std::remove(mBroadcasters.begin(), mBroadcasters.end(), broadcaster),
                      mBroadcasters.end());
}

StStopBroadcasting::StStopBroadcasting(LBroadcaster* broadcaster)
    : mBroadcaster(broadcaster),
      mWasBroadcasting(broadcaster != nullptr && broadcaster->IsBroadcasting()) {
  if (mBroadcaster != nullptr) mBroadcaster->StopBroadcasting();
}

StStopBroadcasting::~StStopBroadcasting() {
  // When these objects nest, the inner one finds broadcasting already off and restarts nothing;
  // only the outer one turns it on again.
  if (mBroadcaster != nullptr && mWasBroadcasting) mBroadcaster->StartBroadcasting();
}
