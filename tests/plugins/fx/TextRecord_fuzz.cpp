// The text effects' stored records and text files as a project or a disk hands them back: any
// bytes of any size. Every read stays inside the bytes; a record that reads is written again and
// must give back the same bytes, and those read back to the same settings.
#include "plugins/fx/Crawltype/CrawlText.h"
#include "plugins/fx/Keystrike/KeyText.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool Same(const fx::TextSettings& a, const fx::TextSettings& b) {
  return a.face == b.face && a.style == b.style && a.alignment == b.alignment && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::vector<uint8_t> bytes(data, data + size);  // exactly size bytes, so reads past show
  std::string error;
  fx::TextSettings s;
  if (fx::ReadTextSettings(bytes.data(), bytes.size(), s, error)) {
    uint8_t again[fx::kTextRecordSize];
    fx::WriteTextSettings(s, again);
    fx::TextSettings back;
    if (!fx::ReadTextSettings(again, sizeof again, back, error) || !Same(s, back)) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  error.clear();
  if (fx::ReadCrawlSettings(bytes.data(), bytes.size(), s, error)) {
    const std::vector<uint8_t> again = fx::WriteCrawlSettings(s);
    fx::TextSettings back;
    if (!fx::ReadCrawlSettings(again.data(), again.size(), back, error) || !Same(s, back))
      std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  std::string text;
  if (fx::TextFromFile(bytes.data(), bytes.size(), text, error)) {
    if (text.find('\n') != std::string::npos || text.size() > size) std::abort();
    fx::TextSettings c{"", 0, 0, text};
    const std::vector<uint8_t> record = fx::WriteCrawlSettings(c);
    fx::TextSettings back;
    if (!fx::ReadCrawlSettings(record.data(), record.size(), back, error) || back.text != text)
      std::abort();
  }
  return 0;
}
