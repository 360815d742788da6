// Reads arbitrary bytes as an FX-brush preset: every length, size and stream is hostile. What
// reads whole must write, read back and write again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "paint/fxbrush/FXPreset.h"
#include "paint/fxbrush/FXPresetFormat.h"

namespace {

bool Read(const std::vector<uint8_t>& bytes, FXBrush& brush) {
  FXMemoryStream stream(bytes);
  try {
    ReadFXBrushPreset(brush, stream, true, true);
  } catch (const FXPresetError&) {
    return false;
  } catch (const FXStreamError&) {
    return false;
  } catch (const CxMemoryException&) {
    return false;
  }
  return true;
}

std::vector<uint8_t> Write(const FXBrush& brush) {
  FXImage thumbnail;
  thumbnail.Resize(kFXThumbnailWidth, kFXThumbnailHeight);
  FXMemoryStream stream;
  WriteFXBrushPreset(brush, thumbnail, stream);
  return stream.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FXBrush brush;
  if (!Read(std::vector<uint8_t>(data, data + size), brush)) return 0;
  const std::vector<uint8_t> once = Write(brush);
  FXBrush again;
  if (!Read(once, again)) std::abort();
  if (Write(again) != once) std::abort();
  return 0;
}
