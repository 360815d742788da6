#include "app/shell/CommandLine.h"

const char* NextCommandLineToken(const char* text, char* token, SInt32 size) {
  while (*text == ' ') ++text;
  SInt32 stored = 0;
  auto keep = [&](char c) {
    if (size > 0 && stored < size - 1) token[stored++] = c;
  };
  bool quoted = false;
  for (; *text != '\0'; ++text) {
    if (*text == '"') {
      quoted = !quoted;
      continue;
    }
    if (*text == ' ' && !quoted) break;
    keep(*text);
  }
  if (size > 0) token[stored] = '\0';
  return text;
}

std::vector<std::string> SplitCommandLinePaths(const char* text) {
  std::vector<std::string> paths;
  if (text == nullptr) return paths;
  char token[260];
  for (;;) {
    text = NextCommandLineToken(text, token, sizeof token);
    if (token[0] == '\0') break;
    paths.emplace_back(token);
  }
  return paths;
}

#ifndef _WIN32
#include <unistd.h>

std::string MakeAbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char folder[4096];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}
#endif
