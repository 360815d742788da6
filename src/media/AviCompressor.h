// The codec an AVI is written with. The user chooses it when an AVI export begins, in the
// system's compressor dialog on Windows; the choice is remembered (the general preferences keep
// it) and presets the next dialog. Windows drives the codec through Video for Windows
// (AviCompressor_win32.cpp); elsewhere there is no codec and AVIs are written as full frames.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/toolbox/MacTypes.h"

// The handler code of full frames: no codec, uncompressed 32-bit frames.
constexpr OSType kAviFullFrames = 'DIB ';

struct AviCompressorChoice {
  OSType handler = kAviFullFrames;  // the codec's code in file order ('msvc')
  SInt32 keyFrameInterval = 15;     // a key frame every so many frames
  SInt32 dataRate = 300;            // kilobytes a second
  SInt32 quality = 10000;           // 0 to 10000
  bool operator==(const AviCompressorChoice& o) const {
    return handler == o.handler && keyFrameInterval == o.keyFrameInterval &&
           dataRate == o.dataRate && quality == o.quality;
  }
};

// The dialog in which the user chooses, preset with the remembered choice; false when cancelled.
using AviCompressorDialog = std::function<bool(AviCompressorChoice&)>;
// The system's compressor dialog (Windows); null where there is none.
AviCompressorDialog SystemAviCompressorDialog();

// What an AVI export asks before it starts, handed with its save job by whoever makes it (the
// program: the system's dialog and the preferences' record). Without a dialog (no user interface)
// the export takes the remembered choice; without a record it starts from full frames and
// remembers nothing. The maker opens the chosen codec; unset, the system's (tests hand a fake).
class AviCompressor;
using AviCompressorMaker = std::function<std::unique_ptr<AviCompressor>(
    const AviCompressorChoice&, SInt32 width, SInt32 height)>;
struct AviCompressorQuestion {
  AviCompressorDialog dialog;
  AviCompressorChoice* remembered = nullptr;
  AviCompressorMaker maker;
};

// A codec made ready for one run of frames of one size.
class AviCompressor {
 public:
  virtual ~AviCompressor() = default;
  // The code written into the stream's header.
  virtual OSType Handler() const = 0;
  // 32 or 24: the frames Compress takes, as bottom-up rows padded to 4 bytes (blue, green, red
  // and at 32 bits alpha).
  virtual SInt32 InputBits() const = 0;
  // The stream's format: a BITMAPINFOHEADER (little-endian) and what the codec puts after it.
  virtual const std::vector<UInt8>& Format() const = 0;
  // Compresses the next frame. The data stays valid until the next call. Throws LException
  // naming the compressor when it fails.
  virtual void Compress(const UInt8* frame, const UInt8*& data, UInt32& size, bool& key) = 0;
};

// The codec of the choice, ready for frames of width x height, from the question's maker; null
// for full frames and where there are no codecs. Throws LException naming the compressor and
// what it refused.
std::unique_ptr<AviCompressor> OpenAviCompressor(const AviCompressorQuestion& question,
                                                 const AviCompressorChoice& choice, SInt32 width,
                                                 SInt32 height);
// The system's codec, what OpenAviCompressor gives without a maker.
std::unique_ptr<AviCompressor> OpenSystemAviCompressor(const AviCompressorChoice& choice,
                                                       SInt32 width, SInt32 height);
