// FX-brush preset files: the whole current brush (both patterns, every parameter, the dynamics)
// and a small thumbnail. The layout is drawn in FXPresetFormat.h.
#pragma once

#include <cstdint>
#include <string>

#include "paint/fxbrush/FXBrush.h"
#include "paint/fxbrush/FXFileStream.h"
#include "paint/fxbrush/FXImage.h"
#include "paint/fxbrush/FXTypes.h"

// A damaged or foreign preset: the code the engine operations return and what was wrong.
struct FXPresetError {
  int32_t code = 0;
  std::string message;
};

// The tagged-record layer over one stream: records, big-endian numbers and the contents table.
class FXPresetFile {
 public:
  explicit FXPresetFile(FXFileStream& stream) : mStream(stream) {}

  void Open(const char* path, bool forWriting) { mStream.Open(path, forWriting); }
  void Close() { mStream.Close(); }
  void Read(void* buffer, int32_t count) { mStream.Read(buffer, count); }
  void Write(const void* buffer, int32_t count) { mStream.Write(buffer, count); }
  void Skip(int64_t count) { mStream.Seek(count, 1); }
  void Cut() { mStream.SetLength(mStream.Tell()); }
  int64_t Tell() { return mStream.Tell(); }
  int64_t Length() { return mStream.GetLength(); }

  void WriteTag(uint32_t tag, uint32_t length);
  void WriteU32(uint32_t value);
  void WriteFloat(double value);  // rounded to single precision
  // Reads a record head and checks that its payload lies inside the file.
  void ReadTag(uint32_t* tag, uint32_t* length);
  uint32_t ReadU32();
  double ReadFloat();
  void BeginContents(int32_t slots);
  void AddContentsEntry(uint32_t tag);

 private:
  FXFileStream& mStream;
  int64_t mContentsOffset = 0;
  int32_t mEntries = 0;
};

int32_t FXEngineSavePreset(const char* path, uint32_t fileType, uint32_t creator);
int32_t FXEngineLoadPreset(const char* path);
bool FXEngineIsPresetFile(const char* path);
// What the last failed save or load found ("" after a success).
const std::string& FXEngineLastPresetError();

// Throw FXStreamError, FXPresetError or CxMemoryException. Writing a path goes through a
// temporary file beside it that replaces the old file only once it is complete.
void WriteFXBrushPreset(const FXBrush& brush, const FXImage& thumbnail, const char* path);
void WriteFXBrushPreset(const FXBrush& brush, const FXImage& thumbnail, FXFileStream& stream);
void WriteFXBrushParameterTags(FXPresetFile& file, const FXBrush& brush);
void CompressFXBrushBlock(FXPresetFile& file, uint32_t tag, const FXImage& image, int32_t level);
void DecompressFXBrushBlock(FXPresetFile& file, FXImage& image, uint32_t length, uint32_t tag);
void WriteFXBrushThumbnail(FXPresetFile& file, const FXImage& thumbnail);
void ReadFXBrushPreset(FXBrush& brush, const char* path, bool takeColorA, bool takeColorB);
void ReadFXBrushPreset(FXBrush& brush, FXFileStream& stream, bool takeColorA, bool takeColorB);
void ReadFXBrushPresetRecords(FXPresetFile& file, FXBrush& brush, bool takeColorA, bool takeColorB);
void ReadFXBrushRawPattern(FXPresetFile& file, FXImage& image, uint32_t length, uint32_t tag);
bool RecognizeFXBrushPreset(const char* path);
// The file's size, low 32 bits; 0 when nothing is there.
uint32_t GetFileSizeByName(const char* path);
