// Takes arbitrary bytes as the WM_COPYDATA block a second start forwards, and splits what the
// first instance copies from it into the paths it opens, with the token reader's cut to a small
// buffer too. The paths are checked against the splitter's own rules.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/CommandLine.h"
#include "app/shell/SingleInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string text = ReceiveForwardedCommandLine(data, size);
  if (text.size() > size || std::memchr(text.data(), 0, text.size()) != nullptr) __builtin_trap();
  for (const std::string& path : SplitCommandLinePaths(text.c_str())) {
    if (path.empty() || path.size() > 259) __builtin_trap();
    volatile size_t sink = MakeAbsolutePath(path).size();
    (void)sink;
  }
  // The sender forwards each path made absolute and quoted: the receiver splits out the same paths.
  const std::vector<std::string> paths = SplitCommandLinePaths(text.c_str());
  const std::vector<char> forwarded = MakeForwardedCommandLine(text.c_str());
  const std::vector<std::string> received = SplitCommandLinePaths(
      ReceiveForwardedCommandLine(forwarded.data(), forwarded.size()).c_str());
  if (received.size() != paths.size()) __builtin_trap();
  // A path is at most 259 characters (the Windows limit the splitter keeps): only absolute forms
  // that fit come back whole.
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string absolute = MakeAbsolutePath(paths[i]);
    if (absolute.size() <= 259 && received[i] != absolute) __builtin_trap();
  }
  // Tokens cut to buffers of 0 to 7 bytes, the size taken from the first byte.
  char token[8];
  const SInt32 tokenSize = size ? SInt32(data[0] % 8) : 0;
  const char* rest = text.c_str();
  for (int i = 0; i < 64 && *rest != '\0'; ++i) {
    const char* next = NextCommandLineToken(rest, token, tokenSize);
    if (tokenSize > 0 && std::strlen(token) >= size_t(tokenSize)) __builtin_trap();
    if (next == rest) break;
    rest = next;
  }
  return 0;
}
