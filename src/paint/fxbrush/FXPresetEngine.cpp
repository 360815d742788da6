// The engine's preset operations: the current brush to and from a file, with error codes.
#include "paint/fxbrush/FXPreset.h"

#include <string>

#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXEngineState.h"
#include "paint/fxbrush/FXPresetFormat.h"

namespace {

std::string gLastError;

// Runs one operation and turns whatever it throws into a result code. The text is cleared first,
// so a success leaves it empty, and a preset or stream error keeps its own code.
template <typename F>
int32_t PresetResult(F&& operation) {
  gLastError.clear();
  try {
    operation();
    return kFXResultOk;
  } catch (const FXPresetError& e) {
    gLastError = e.message;
    return e.code;
  } catch (const FXStreamError& e) {
    gLastError = "FX-brush preset: file error " + std::to_string(e.code);
    return e.code;
  } catch (const CxMemoryException&) {
    gLastError = "FX-brush preset: out of memory";
  } catch (...) {
    gLastError = "FX-brush preset: unknown failure";
  }
  // Reached only from the last two handlers: running out of memory and an unknown exception share
  // this code, and only the stored text tells them apart.
  return kFXResultNoMemory;
}

}  // namespace

const std::string& FXEngineLastPresetError() { return gLastError; }

int32_t FXEngineSavePreset(const char* path, uint32_t, uint32_t) {
  FXEngineState& e = FXEngine();
  if (!e.brush) return kFXResultNoMemory;
  return PresetResult([&] {
    FXImage thumbnail;
    thumbnail.Resize(kFXThumbnailWidth, kFXThumbnailHeight);
    // The map borrows the image's own pixel memory, so drawing the sample fills the thumbnail
    // directly, with no copy. The image must stay alive and keep its size until the sample is
    // drawn and the preset written.
    FXPixelMap map;
    map.rowBytes = thumbnail.RowBytes();
    map.pixels = thumbnail.Pixels();
    map.alphaMode = 1;
    const FXRect area{0, 0, kFXThumbnailWidth, kFXThumbnailHeight};
    FXEngineDrawBrushSample(&map, &area, kFXThumbnailBackground);
    WriteFXBrushPreset(*e.brush, thumbnail, path);
  });
}

int32_t FXEngineLoadPreset(const char* path) {
  FXEngineState& e = FXEngine();
  if (!e.brush || !e.featherTable) return kFXResultNoMemory;
  const int32_t result = PresetResult([&] { ReadFXBrushPreset(*e.brush, path, true, true); });
  // Also after a failure: the brush was reset and partly read, and its table must follow it.
  BuildFXFeatherTable(e.brush->featherType, e.featherTable.get());
  return result;
}

bool FXEngineIsPresetFile(const char* path) { return RecognizeFXBrushPreset(path); }
