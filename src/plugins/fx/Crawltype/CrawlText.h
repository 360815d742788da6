// Crawl Type's stored record and its text file: a 259 + L byte record (font name as in Key
// Strike's, style byte 256, alignment byte 257, the L text characters from byte 258 and a 0),
// and a file's bytes taken as its text.
#pragma once

#include "plugins/fx/Keystrike/KeyText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fx {

constexpr size_t kCrawlHeader = 259;
constexpr size_t kMaxCrawlText = 32767;

// Every length and value checked; on a fault error says which field and value and false returns.
bool ReadCrawlSettings(const uint8_t* bytes, size_t size, TextSettings& out, std::string& error);
// The record's bytes; the text must be shorter than 32768 characters (the caller asserts it).
std::vector<uint8_t> WriteCrawlSettings(const TextSettings& s);

// A text file's bytes as the record keeps them: 1 to 32767 bytes, line feeds and zero bytes
// dropped (CR LF becomes CR; UTF-16 text keeps its 8-bit characters). False for an empty file or
// one of 32768 bytes and more.
bool TextFromFile(const uint8_t* bytes, size_t size, std::string& text, std::string& error);
// At most 32768 bytes of a file, so a file of any size is read only that far; false with the
// failure's words when it cannot be opened or read.
bool ReadTextFile(const char* path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace fx
