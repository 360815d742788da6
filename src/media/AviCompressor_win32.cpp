// AVI codecs through Video for Windows: the system's compressor dialog (ICCompressorChoose) for
// the choice, and the installable-compressor calls for the frames of one export.
#include <windows.h>
// After windows.h, whose types it uses.
#include <vfw.h>

#include <cstring>

#include "media/AviCompressor.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/ErrorText.h"

namespace {

constexpr LRESULT kMaxFormatBytes = 1 << 20;
// What a compressed frame may take at most; the codec is told so with every frame.
constexpr LONG kMaxFrameBytes = 16 * 1024 * 1024;

// A handler code as Video for Windows keeps it (its first character in the lowest byte), and back.
DWORD FourccOf(OSType code) {
  return DWORD(code >> 24 | (code >> 8 & 0xFF00) | (code << 8 & 0xFF0000) | code << 24);
}
OSType CodeOf(DWORD fourcc) { return OSType(FourccOf(OSType(fourcc))); }

bool IsFullFrames(OSType handler) { return handler == kAviFullFrames || handler == 0; }

bool ChooseWithSystemDialog(AviCompressorChoice& choice) {
  COMPVARS vars{};
  vars.cbSize = sizeof vars;
  vars.dwFlags = ICMF_COMPVARS_VALID;
  vars.fccType = ICTYPE_VIDEO;
  vars.fccHandler = FourccOf(choice.handler);
  vars.lKey = choice.keyFrameInterval;
  vars.lDataRate = choice.dataRate;
  vars.lQ = choice.quality;
  HWND owner = GetActiveWindow();
  if (owner != nullptr) owner = GetLastActivePopup(owner);
  if (!ICCompressorChoose(owner,
                          ICMF_CHOOSE_KEYFRAME | ICMF_CHOOSE_DATARATE | ICMF_CHOOSE_ALLCOMPRESSORS,
                          nullptr, nullptr, &vars, nullptr))
    return false;
  // Full frames come back without a codec, whatever code the dialog leaves.
  choice.handler = vars.hic == nullptr ? kAviFullFrames : CodeOf(vars.fccHandler);
  choice.keyFrameInterval = vars.lKey;
  choice.dataRate = vars.lDataRate;
  choice.quality = vars.lQ;
  ICCompressorFree(&vars);
  return true;
}

class VfwCompressor : public AviCompressor {
 public:
  VfwCompressor(const AviCompressorChoice& choice, SInt32 width, SInt32 height)
      : mHandler(choice.handler) {
    mVars.cbSize = sizeof mVars;
    mVars.dwFlags = ICMF_COMPVARS_VALID;
    mVars.fccType = ICTYPE_VIDEO;
    mVars.fccHandler = FourccOf(choice.handler);
    mVars.lKey = choice.keyFrameInterval;
    mVars.lDataRate = choice.dataRate;
    mVars.lQ = choice.quality;
    mVars.hic = ICOpen(ICTYPE_VIDEO, mVars.fccHandler, ICMODE_COMPRESS);
    if (mVars.hic == nullptr)
      ThrowLException(paramErr, "AVI export: there is no compressor {}", TagText(mHandler));
    try {
      Start(width, height);
    } catch (...) {
      Release();
      throw;
    }
  }
  ~VfwCompressor() override { Release(); }

  OSType Handler() const override { return mHandler; }
  SInt32 InputBits() const override { return mInput.biBitCount; }
  const std::vector<UInt8>& Format() const override { return mFormat; }

  void Compress(const UInt8* frame, const UInt8*& data, UInt32& size, bool& key) override {
    BOOL isKey = FALSE;
    LONG bytes = kMaxFrameBytes;
    // The codec takes the frame as it is; Video for Windows declares it writable only.
    const void* out = ICSeqCompressFrame(&mVars, 0, const_cast<UInt8*>(frame), &isKey, &bytes);
    if (out == nullptr)
      ThrowLException(ioErr, "AVI export: compressor {} failed on frame {}", TagText(mHandler),
                      mFrames + 1);
    if (bytes < 0 || bytes > kMaxFrameBytes)
      ThrowLException(ioErr, "AVI export: compressor {} made frame {} of {} bytes, 0 to {} allowed",
                      TagText(mHandler), mFrames + 1, bytes, kMaxFrameBytes);
    // A sequence's first frame is always asked for as a key frame. Wine reports a key frame
    // only from the flags it asked with, never from the codec's answer, so it says none is.
    key = isKey != FALSE || mFrames == 0;
    ++mFrames;
    data = static_cast<const UInt8*>(out);
    size = UInt32(bytes);
  }

 private:
  void Start(SInt32 width, SInt32 height) {
    // 32-bit frames first; a codec that takes no alpha gets 24-bit ones.
    for (WORD bits : {WORD(32), WORD(24)}) {
      mInput = BITMAPINFOHEADER{};
      mInput.biSize = sizeof mInput;
      mInput.biWidth = width;
      mInput.biHeight = height;
      mInput.biPlanes = 1;
      mInput.biBitCount = bits;
      mInput.biCompression = BI_RGB;
      mInput.biSizeImage = (UInt32(width) * bits + 31) / 32 * 4 * UInt32(height);
      if (ICCompressQuery(mVars.hic, &mInput, nullptr) == ICERR_OK) break;
      mInput.biBitCount = 0;
    }
    if (mInput.biBitCount == 0)
      ThrowLException(
          paramErr, "AVI export: compressor {} refused the frame format (32 and 24 bits, {} x {})",
          TagText(mHandler), width, height);
    const LRESULT formatBytes = ICCompressGetFormatSize(mVars.hic, &mInput);
    if (formatBytes < LRESULT(sizeof(BITMAPINFOHEADER)) || formatBytes > kMaxFormatBytes)
      ThrowLException(paramErr, "AVI export: compressor {} gives a format of {} bytes, 40 to {}",
                      TagText(mHandler), SInt32(formatBytes), SInt32(kMaxFormatBytes));
    mFormat.assign(size_t(formatBytes), 0);
    std::memcpy(mFormat.data(), &mInput, sizeof mInput);
    const LRESULT got = ICCompressGetFormat(mVars.hic, &mInput, mFormat.data());
    if (got != ICERR_OK)
      ThrowLException(paramErr, "AVI export: compressor {} gives no output format (error {})",
                      TagText(mHandler), SInt32(got));
    BITMAPINFOHEADER output;
    std::memcpy(&output, mFormat.data(), sizeof output);
    if (output.biWidth != width || output.biHeight != height)
      ThrowLException(paramErr, "AVI export: compressor {} writes {} x {} for frames of {} x {}",
                      TagText(mHandler), SInt32(output.biWidth), SInt32(output.biHeight), width,
                      height);
    BITMAPINFO input{};
    input.bmiHeader = mInput;
    if (!ICSeqCompressFrameStart(&mVars, &input))
      ThrowLException(paramErr, "AVI export: compressor {} does not start on {}-bit frames",
                      TagText(mHandler), SInt32(mInput.biBitCount));
    mStarted = true;
  }

  void Release() {
    if (mStarted) ICSeqCompressFrameEnd(&mVars);
    mStarted = false;
    // Closes the codec too.
    ICCompressorFree(&mVars);
    mVars.hic = nullptr;
  }

  OSType mHandler;
  COMPVARS mVars{};
  BITMAPINFOHEADER mInput{};
  std::vector<UInt8> mFormat;
  bool mStarted = false;
  SInt32 mFrames = 0;
};

}  // namespace

AviCompressorDialog SystemAviCompressorDialog() { return ChooseWithSystemDialog; }

std::unique_ptr<AviCompressor> OpenSystemAviCompressor(const AviCompressorChoice& choice,
                                                       SInt32 width, SInt32 height) {
  if (IsFullFrames(choice.handler)) return nullptr;
  return std::make_unique<VfwCompressor>(choice, width, height);
}
