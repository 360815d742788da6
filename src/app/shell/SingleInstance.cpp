/*
 * Turns a command line into bytes for another instance, reads such bytes back within their count,
 * and hands over the queued lines in one batch.
 */
#include "app/shell/SingleInstance.h"

#include <cstring>

#include "app/shell/CommandLine.h"

bool StartGoesOnAfterMutexWait(MutexWaitResult result) {
  return result != MutexWaitResult::TimedOut;
}

std::vector<char> MakeForwardedCommandLine(const char* commandLine) {
  std::string forwarded;
  for (const std::string& path : SplitCommandLinePaths(commandLine)) {
    if (!forwarded.empty()) forwarded += ' ';
    forwarded += '"' + MakeAbsolutePath(path) + '"';
  }
  std::vector<char> bytes(forwarded.begin(), forwarded.end());
  // With no paths, this zero is the whole message.
  bytes.push_back('\0');
  return bytes;
}

std::string ReceiveForwardedCommandLine(const void* data, size_t size) {
  if (data == nullptr) return std::string();
  const char* bytes = static_cast<const char*>(data);
  const void* zero = std::memchr(bytes, 0, size);
  const size_t length = zero != nullptr ? size_t(static_cast<const char*>(zero) - bytes) : size;
  return std::string(bytes, length);
}

std::vector<std::string> PendingCommandLines::TakeAll() {
  // The strings are copied out before the queue is cleared, so the caller's list is independent of
  // later Add calls.
  std::vector<std::string> taken(mQueue.begin(), mQueue.end());
  mQueue.clear();
  return taken;
}
