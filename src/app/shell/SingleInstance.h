// The single-instance rule, apart from the calls that carry it out.
//
// A start takes the named mutex (waiting at most 10 s), then looks for the frame window of a
// running instance. When there is one, it hands its command line's paths over, made absolute, with
// WM_COPYDATA (kind 'zaz ', byte count = length + 1, the text and its terminator) through a send
// that gives up after 10 s, so a busy first instance cannot hang it, and ends with 0. The first
// instance copies what arrives by its byte count and ends the copy itself (a sender's missing
// terminator cannot make it read on), queues the text, and opens its paths at the next idle time of
// its event loop, never inside a modal loop or playback.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/toolbox/MacTypes.h"

constexpr char kInstanceMutexName[] = "VISTREL_INIT_MUTEX";
constexpr char kFrameWindowClassName[] = "VistrelAppClass_666";
constexpr char kFrameWindowTitle[] = "Vistrel";
constexpr UInt32 kInstanceMutexWaitMs = 10000;
constexpr UInt32 kForwardSendTimeoutMs = 10000;
constexpr UInt32 kForwardDataKind = 0x7A617A20;  // 'zaz '

enum class MutexWaitResult { Acquired, Abandoned, TimedOut, Failed };

// Whether the start goes on after the mutex wait: only a time-out ends it (silently, with 0); an
// abandoned mutex, left by an instance that ended while holding it, counts as owned, and so does
// a wait that failed.
bool StartGoesOnAfterMutexWait(MutexWaitResult result);

// The bytes a second instance sends: its command line's paths made absolute against its own
// working folder (the first instance has a folder of its own), each in double quotes, one blank
// between them, and the terminator.
std::vector<char> MakeForwardedCommandLine(const char* commandLine);

// What the first instance takes from a WM_COPYDATA of kind 'zaz ': at most `size` bytes of
// `data`, up to the first zero byte among them.
std::string ReceiveForwardedCommandLine(const void* data, size_t size);

// Command lines waiting to be opened. Filled from the window procedure, emptied at idle time.
class PendingCommandLines {
 public:
  void Add(std::string commandLine) { mQueue.push_back(std::move(commandLine)); }
  bool IsEmpty() const { return mQueue.empty(); }
  size_t Count() const { return mQueue.size(); }
  // Takes everything queued so far, oldest first; what arrives while those are being opened
  // waits for the next idle time.
  std::vector<std::string> TakeAll();

 private:
  std::deque<std::string> mQueue;
};
