#include <optional>

#include "app/base/Alerts.h"
#include "app/base/PStrings.h"
#include "graphics/StLockPxls.h"
#include "media/AviFile.h"
#include "media/Exporters.h"
#include "platform/classlib/LException.h"

namespace {

constexpr SInt16 kAviCodecError = -8960;

std::string PathOf(const FSSpec& spec) {
  char path[1024];
  FSSpecToPath(&spec, path, sizeof path);
  return path;
}

class AviExporter : public IOClass {
 public:
  using IOClass::IOClass;
  ~AviExporter() override { Release(); }

  SInt16 Begin(const GrPortPtr&) override {
    const SInt32 width = SInt32(mOutputRect.right) - mOutputRect.left;
    const SInt32 height = SInt32(mOutputRect.bottom) - mOutputRect.top;
    UInt32 rate = 30, scale = 1;
    if (const Clip* clip = mClip.GetClipOrNull();
        clip != nullptr && clip->GetTimeScale() > 0 && clip->GetFrameDuration() > 0) {
      rate = UInt32(clip->GetTimeScale());
      scale = UInt32(clip->GetFrameDuration());
    }
    try {
      if (MakeSaveTempFile(&mTemp) != noErr) throw LException(ioErr);
      mHaveTemp = true;
      mWriter.emplace(PathOf(mTemp), PStrToStdString(mTarget.name), width, height, 32, rate, scale);
    } catch (const LException&) {
      Str255 message;
      StdStringToPStr("Sorry, Could not compress using selected format.", message);
      ShowAlertOnce(message);
      Release();
      return kAviCodecError;
    }
    return 0;
  }

  SInt16 WriteFrame(const GrPortPtr& port, SInt32, const FSSpec*) override {
    if (!mWriter) return paramErr;
    const SInt32 width = SInt32(mOutputRect.right) - mOutputRect.left;
    const SInt32 height = SInt32(mOutputRect.bottom) - mOutputRect.top;
    const ChannelOffsets* o = port->GetChannelOffsets();
    if (port->GetWidth() != width || port->GetHeight() != height || port->GetPixelDepth() != 32 ||
        o == nullptr)
      return paramErr;
    std::vector<UInt8> bgra(size_t(width) * size_t(height) * 4);
    {
      StLockPxls lock(port, kLockRead, kLockWait);
      const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
      UInt8* d = bgra.data();
      for (SInt32 v = 0; v < height; ++v) {
        const UInt8* row = base + ptrdiff_t(v) * port->GetRowBytes();
        for (SInt32 h = 0; h < width; ++h, d += 4) {
          const UInt8* s = row + ptrdiff_t(h) * 4;
          d[0] = s[o->blue];
          d[1] = s[o->green];
          d[2] = s[o->red];
          d[3] = s[o->alpha];
        }
      }
    }
    mWriter->WriteFrame(bgra.data(), size_t(width) * 4);  // a failed write throws dskFulErr
    return 0;
  }

  SInt16 Finish() override {
    if (!mWriter) return paramErr;
    mWriter->Finish();
    mWriter.reset();
    const OSErr err = MoveFileOver(mTemp, mTarget);
    if (err == noErr) mHaveTemp = false;
    return err;
  }

  bool Close() override {
    Release();
    return !mHaveTemp;
  }

 private:
  void Release() {
    mWriter.reset();
    if (mHaveTemp && FSpDelete(&mTemp) == noErr) mHaveTemp = false;
  }

  std::optional<AviWriter> mWriter;
  FSSpec mTemp{};
  bool mHaveTemp = false;
};

}  // namespace

std::unique_ptr<IOClass> MakeAviExporter(const IOType& row, SInt32 saveKind, const FSSpec& target,
                                         SInt32 channelMode, const ClipRef& clip,
                                         const Rect& outputRect) {
  return std::make_unique<AviExporter>(row, saveKind, target, channelMode, clip, outputRect);
}
