// The preset files' byte stream: a file through the Files layer, or bytes in memory for the
// readers' tests and fuzz target. Failures throw FXStreamError with the layer's error code.
#pragma once

#include <cstdint>
#include <vector>

struct FXStreamError {
  int32_t code = 0;
};

class FXFileStream {
 public:
  virtual ~FXFileStream();  // closes, swallowing any error
  // forWriting opens for reading and writing, making the file when it is missing; an existing
  // file is reused (the writer cuts it to length at the end).
  virtual void Open(const char* path, bool forWriting);
  virtual void CloseQuietly();
  virtual void Flush();
  virtual void Close();
  virtual int64_t Tell();
  // origin 0: from the start, 1: from the current position, 2: from the end.
  virtual void Seek(int64_t offset, int32_t origin);
  virtual void SetLength(int64_t length);  // also moves the position there
  virtual int64_t GetLength();
  // Reads all `count` bytes or throws (eofErr when the data ends first).
  virtual void Read(void* buffer, int32_t count);
  virtual void Write(const void* buffer, int32_t count);

  bool IsOpen() const { return mRefNum != 0; }

 private:
  int16_t mRefNum = 0;
};

// The same operations over a byte vector. Seeking past the end is refused as the file does.
class FXMemoryStream : public FXFileStream {
 public:
  FXMemoryStream() = default;
  explicit FXMemoryStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
  void Open(const char*, bool) override { mPosition = 0; }
  void CloseQuietly() override {}
  void Flush() override {}
  void Close() override {}
  int64_t Tell() override { return mPosition; }
  void Seek(int64_t offset, int32_t origin) override;
  void SetLength(int64_t length) override;
  int64_t GetLength() override { return int64_t(mBytes.size()); }
  void Read(void* buffer, int32_t count) override;
  void Write(const void* buffer, int32_t count) override;

  const std::vector<uint8_t>& Bytes() const { return mBytes; }

 private:
  std::vector<uint8_t> mBytes;
  int64_t mPosition = 0;
};
