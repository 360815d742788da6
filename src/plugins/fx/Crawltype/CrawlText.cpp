#include "plugins/fx/Crawltype/CrawlText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fx {

bool ReadCrawlSettings(const uint8_t* bytes, size_t size, TextSettings& out, std::string& error) {
  if (size < kCrawlHeader) {
    error = "crawl record: size " + std::to_string(size) + ", at least 259 expected";
    return false;
  }
  const size_t length = size - kCrawlHeader;
  if (length > kMaxCrawlText) {
    error = "crawl record: text length " + std::to_string(length) + ", at most 32767 allowed";
    return false;
  }
  if (bytes[0] > 31) {
    error = "crawl record: font name length " + std::to_string(bytes[0]) + ", 0-31 allowed";
    return false;
  }
  if (bytes[257] > 2) {
    error = "crawl record: alignment " + std::to_string(bytes[257]) + ", 0-2 allowed";
    return false;
  }
  if (bytes[258 + length] != 0) {
    error = "crawl record: text of " + std::to_string(length) + " characters without its ending 0";
    return false;
  }
  const char* text = reinterpret_cast<const char*>(bytes + 258);
  out.face.assign(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
  out.style = bytes[256];
  out.alignment = bytes[257];
  out.text.assign(text, strnlen(text, length));
  return true;
}

std::vector<uint8_t> WriteCrawlSettings(const TextSettings& s) {
  std::vector<uint8_t> out(kCrawlHeader + s.text.size(), 0);
  const size_t n = std::min<size_t>(s.face.size(), 31);
  out[0] = uint8_t(n);
  std::memcpy(out.data() + 1, s.face.data(), n);
  out[256] = s.style;
  out[257] = s.alignment;
  std::memcpy(out.data() + 258, s.text.data(), s.text.size());
  return out;
}

bool TextFromFile(const uint8_t* bytes, size_t size, std::string& text, std::string& error) {
  if (size == 0 || size > kMaxCrawlText) {
    error = "text file: size " + std::to_string(size) + " bytes, 1 to 32767 allowed";
    return false;
  }
  text.clear();
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != '\n' && bytes[i] != 0) text += char(bytes[i]);
  return true;
}

bool ReadTextFile(const char* path, std::vector<uint8_t>& bytes, std::string& error) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    error = std::string("text file: \"") + path + "\" cannot be opened: " + std::strerror(errno);
    return false;
  }
  bytes.assign(kMaxCrawlText + 1, 0);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = std::string("text file: \"") + path + "\" cannot be read";
    return false;
  }
  bytes.resize(got);
  return true;
}

}  // namespace fx
