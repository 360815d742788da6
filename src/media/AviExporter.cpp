/*
 * Exports frames to a temporary AVI file and moves it over the target at the end. Begin settles
 * the codec and opens compressor and writer, WriteFrame takes one picture per call, Finish
 * completes the file and replaces the target, and Close removes a temporary file that is still
 * there. An engaged mWriter is the sign that Begin succeeded and Finish has not yet run through; a
 * null mCompressor means uncompressed 32-bit frames. Codec failures are shown to the user here,
 * and the caller gets a code.
 */
#include <optional>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "graphics/StLockPxls.h"
#include "media/AviCompressor.h"
#include "media/AviFile.h"
#include "media/Exporters.h"
#include "platform/classlib/LException.h"

namespace {

constexpr SInt16 kAviCodecError = -8960;
constexpr SInt16 kAviNoCodec = -8961;  // the compressor dialog was cancelled

// The message of a failed start, with the failure's words below it.
void ShowCodecError(const LException& e) {
  Str255 message;
  StdStringToPStr("Sorry, Could not compress using selected format.", message);
  if (ConstStringPtr why = e.GetErrorString(); why != nullptr && why[0] != 0) {
    // A Pascal string: the length byte 2, then two carriage returns, which leave a blank line
    // before the reason.
    const unsigned char kBreak[] = {2, '\r', '\r'};
    PStrConcat(message, kBreak);
    PStrConcat(message, why);
  }
  ShowAlertOnce(message);
}

std::string PathOf(const FSSpec& spec) {
  char path[1024];
  FSSpecToPath(&spec, path, sizeof path);
  return path;
}

class AviExporter : public IOClass {
 public:
  AviExporter(const IOType& row, SInt32 saveKind, const FSSpec& target, SInt32 channelMode,
              const ClipRef& clip, const Rect& outputRect, AviCompressorQuestion question)
      : IOClass(row, saveKind, target, channelMode, clip, outputRect),
        mQuestion(std::move(question)) {}
  ~AviExporter() override { Release(); }

  // A cancelled dialog returns before a file or codec is opened and leaves the remembered choice
  // as it was. A later LException is shown in words and undone through Release, so a failed start
  // leaves mWriter empty.
  SInt16 Begin(const GrPortPtr&) override {
    // The choice, asked for where there is a dialog; kept for the next export either way.
    AviCompressorChoice choice =
        mQuestion.remembered != nullptr ? *mQuestion.remembered : AviCompressorChoice{};
    if (mQuestion.dialog) {
      if (!mQuestion.dialog(choice)) return kAviNoCodec;
      if (mQuestion.remembered != nullptr) *mQuestion.remembered = choice;
    }
    const SInt32 width = SInt32(mOutputRect.right) - mOutputRect.left;
    const SInt32 height = SInt32(mOutputRect.bottom) - mOutputRect.top;
    // Rate divided by scale is the frame rate. A time scale of 30000 with a frame duration of 1001
    // gives about 29.97; without a usable clip it stays at 30.
    UInt32 rate = 30, scale = 1;
    if (const Clip* clip = mClip.GetClipOrNull();
        clip != nullptr && clip->GetTimeScale() > 0 && clip->GetFrameDuration() > 0) {
      rate = UInt32(clip->GetTimeScale());
      scale = UInt32(clip->GetFrameDuration());
    }
    try {
      mCompressor = OpenAviCompressor(mQuestion, choice, width, height);
      if (MakeSaveTempFile(&mTemp) != noErr)
        ThrowLException(ioErr, "AVI export: no temporary file for \"{}\"",
                        PStrToStdString(mTarget.name));
      // Set only once the file exists, because Release deletes mTemp on the strength of this flag.
      mHaveTemp = true;
      const std::string name = PStrToStdString(mTarget.name);
      if (mCompressor) {
        if (mCompressor->InputBits() != 32 && mCompressor->InputBits() != 24)
          ThrowLException(paramErr, "AVI export: compressor {} takes {}-bit frames, 32 or 24 here",
                          TagText(mCompressor->Handler()), mCompressor->InputBits());
        // The codec's output format goes into the file header, so the compressor has to be open
        // before the writer.
        mWriter.emplace(PathOf(mTemp), name, width, height, mCompressor->Format(),
                        mCompressor->Handler(), rate, scale);
        mFrame.resize(size_t(AviRowBytes(width, mCompressor->InputBits())) * size_t(height));
      } else {
        mWriter.emplace(PathOf(mTemp), name, width, height, 32, rate, scale);
      }
    } catch (const LException& e) {
      ShowCodecError(e);
      Release();
      return kAviCodecError;
    }
    return 0;
  }

  // The port must match the output rectangle exactly, since the buffers and the file header were
  // sized from it in Begin.
  SInt16 WriteFrame(const GrPortPtr& port, SInt32, const FSSpec*) override {
    if (!mWriter) return paramErr;
    const SInt32 width = SInt32(mOutputRect.right) - mOutputRect.left;
    const SInt32 height = SInt32(mOutputRect.bottom) - mOutputRect.top;
    const ChannelOffsets* o = port->GetChannelOffsets();
    if (port->GetWidth() != width || port->GetHeight() != height || port->GetPixelDepth() != 32 ||
        o == nullptr)
      return paramErr;
    if (mCompressor) return CompressFrame(*port, width, height, *o);
    // Rows go in from top to bottom without padding; the writer turns them over itself.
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
    // An empty mWriter makes a further WriteFrame or Finish return paramErr.
    mWriter.reset();
    mCompressor.reset();
    // The clip may be reading the very file that is replaced (its importer keeps it open): it
    // lets go for the move.
    Clip* clip = mClip.GetClipOrNull();
    const bool reading =
        clip != nullptr && clip->HasImporter() && PathOf(clip->GetFootageSpec()) == PathOf(mTarget);
    if (reading) clip->OpenFootage(false);
    // If the move fails, mHaveTemp stays set and Close deletes the temporary file.
    const OSErr err = MoveFileOver(mTemp, mTarget);
    if (reading) {
      // Failing to reopen the footage does not change the result: the move has already been
      // decided, and its error is what the caller gets.
      try {
        clip->OpenFootage(true);
      } catch (...) {
      }
    }
    if (err == noErr) mHaveTemp = false;
    return err;
  }

  // False means that the temporary file could not be deleted.
  bool Close() override {
    Release();
    return !mHaveTemp;
  }

 private:
  // The frame as the codec takes it: bottom-up rows padded to 4 bytes, alpha dropped at 24 bits.
  SInt16 CompressFrame(GraphicPort& port, SInt32 width, SInt32 height, const ChannelOffsets& o) {
    const size_t pixelBytes = size_t(mCompressor->InputBits() / 8);
    const size_t rowBytes = AviRowBytes(width, mCompressor->InputBits());
    {
      StLockPxls lock(&port, kLockRead, kLockWait);
      const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
      for (SInt32 v = 0; v < height; ++v) {
        const UInt8* s = base + ptrdiff_t(v) * port.GetRowBytes();
        // Turns the picture over: with a height of 3, row 0 of the port lands in row 2 of the
        // buffer.
        UInt8* d = mFrame.data() + size_t(height - 1 - v) * rowBytes;
        for (SInt32 h = 0; h < width; ++h, s += 4, d += pixelBytes) {
          d[0] = s[o.blue];
          d[1] = s[o.green];
          d[2] = s[o.red];
          if (pixelBytes == 4) d[3] = s[o.alpha];
        }
      }
    }
    const UInt8* data = nullptr;
    UInt32 size = 0;
    bool key = false;
    try {
      mCompressor->Compress(mFrame.data(), data, size, key);
    } catch (const LException& e) {
      // The words of the failure in place of a bare number.
      Str255 message;
      PStrCopy(message, e.GetErrorString());
      ShowAlertOnce(message);
      return kVistrelAlreadyReported;
    }
    mWriter->WriteCompressed(data, size, key);  // a failed write throws dskFulErr
    return 0;
  }

  // The writer goes first so that its stream is closed before the file is deleted. It can run
  // repeatedly: Close and the destructor both call it, and a failed deletion keeps the flag for
  // another try.
  void Release() {
    mWriter.reset();
    mCompressor.reset();
    if (mHaveTemp && FSpDelete(&mTemp) == noErr) mHaveTemp = false;
  }

  std::optional<AviWriter> mWriter;
  std::unique_ptr<AviCompressor> mCompressor;
  std::vector<UInt8> mFrame;  // the codec's input, reused for every frame
  FSSpec mTemp{};
  bool mHaveTemp = false;
  AviCompressorQuestion mQuestion;
};

}  // namespace

std::unique_ptr<IOClass> MakeAviExporter(const IOType& row, SInt32 saveKind, const FSSpec& target,
                                         SInt32 channelMode, const ClipRef& clip,
                                         const Rect& outputRect,
                                         const AviCompressorQuestion& question) {
  return std::make_unique<AviExporter>(row, saveKind, target, channelMode, clip, outputRect,
                                       question);
}
