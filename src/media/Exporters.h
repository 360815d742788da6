// Exporters: one class per written format, made by MakeExporter from the file-type row chosen in
// the save dialog. The save driver (SaveJob.h) calls Begin once with the first frame, WriteFrame
// through ExportFrame for every frame, Finish after the last one when nothing failed, and Close
// only after a failure or a stop of a format that is not a sequence, so that the exporter removes
// what it started. An exporter never changes the frame it is handed: PrepareFrame gives the port
// with the chosen channels, a copy unless every channel is written.
//
// Movies ('MooV', QuickTimeIO) are written into a temporary file of the cache folder and moved
// over the target in one step at Finish; saving a clip back over its own movie (save kind 105)
// copies the movie there first and replaces only the frames handed to it, so the footage file is
// never written in place and a failure anywhere leaves it byte for byte as it was. Still-image
// sequences (ExportQTImage) write each frame into the file the driver names for it.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "clip/Clip.h"
#include "graphics/GraphicPort.h"
#include "media/AviCompressor.h"
#include "media/FileTypes.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/Movies.h"
#include "platform/toolbox/Files.h"

// Save kinds: a clip written back over its own footage, a clip written to a new file that becomes
// its footage, a new file that changes no clip.
enum : SInt32 { kSaveKindInPlace = 105, kSaveKindNewFootage = 106, kSaveKindCopy = 118 };

// Channels written: RGBA, RGB (alpha 0), Alpha (as grey), Red, Green, Blue (as grey, alpha kept).
enum : SInt32 {
  kChannelsRGBA = 0,
  kChannelsRGB = 1,
  kChannelsAlpha = 2,
  kChannelsRed = 3,
  kChannelsGreen = 4,
  kChannelsBlue = 5
};

// The compression a movie is written with.
struct ExportCompression {
  CodecType codecType = kAnimationCodecType;
  SInt16 depth = 32;
  CodecQ spatialQuality = codecLosslessQuality;
  CodecQ temporalQuality = 0;
  Fixed framesPerSecond = 30 << 16;
  SInt32 keyFrameInterval = 0;  // kept, not used: a movie gets one key frame a second
};
// A clip's compression settings as a movie is written with them, and back (the compressor
// component is not carried: any of the type is used).
ExportCompression ExportCompressionOf(const QTSettings& settings);
QTSettings QTSettingsOf(const ExportCompression& compression);
// The clip's rate as 16.16 frames a second (30 when it has none).
Fixed ClipFramesPerSecond(const Clip& clip);
// A movie's time scale for a rate: (fps + 0.005) x 100, truncated (29.97 gives 2997).
TimeScale MovieTimeScaleForRate(Fixed framesPerSecond);

class IOClass {
 public:
  IOClass(const IOType& row, SInt32 saveKind, const FSSpec& target, SInt32 channelMode,
          const ClipRef& clip, const Rect& outputRect);
  virtual ~IOClass() = default;
  IOClass(const IOClass&) = delete;
  IOClass& operator=(const IOClass&) = delete;

  virtual SInt16 Begin(const GrPortPtr& /*firstFrame*/) { return 0; }
  // frameSpec: the frame's own file for a sequence row, null for others.
  virtual SInt16 WriteFrame(const GrPortPtr& port, SInt32 frame, const FSSpec* frameSpec) = 0;
  virtual SInt16 Finish() { return 0; }
  // True when what was started is gone again.
  virtual bool Close() { return true; }
  // The port to write: the given one for RGBA, a converted copy for the other modes; empty for a
  // mode outside 0 to 5.
  GrPortPtr PrepareFrame(const GrPortPtr& port) const;

  const IOType& GetIOType() const { return mIOType; }
  SInt32 GetSaveKind() const { return mSaveKind; }
  const FSSpec& GetTarget() const { return mTarget; }

 protected:
  Rect mOutputRect;
  IOType mIOType;
  ClipRef mClip;
  SInt32 mSaveKind;
  FSSpec mTarget;
  SInt32 mChannelMode;
};

// The exporter of the row, or null for a row without one (the save job fails with -108). An AVI
// row's asks `avi` for its compressor.
std::unique_ptr<IOClass> MakeExporter(const IOType& row, SInt32 saveKind, const FSSpec& target,
                                      SInt32 channelMode, const ClipRef& clip,
                                      const Rect& outputRect, const ExportCompression& compression,
                                      const AviCompressorQuestion& avi);
// Where MakeExporter's answer comes from; null puts the program's own back (tests install a fake).
using ExporterMaker =
    std::function<std::unique_ptr<IOClass>(const IOType&, SInt32, const FSSpec&, SInt32,
                                           const ClipRef&, const Rect&, const ExportCompression&)>;
void SetExporterMakerForTesting(ExporterMaker maker);

// Writes one frame: a sequence row needs the frame's file ('nilP' without), any other row is given
// none. A non-zero result of the exporter is thrown as LException with that code.
void ExportFrame(IOClass& exporter, const GrPortPtr& port, SInt32 frame, const FSSpec* frameSpec);
// What an exception out of a save's frame loop ends the save with: an LException's code; -128
// (a stop, said by the disk warning already) for a nearly full disk; -36 for anything else.
SInt16 FrameLoopErrorCode(std::exception_ptr thrown);

// --- Files of a save -------------------------------------------------------------------------
// A new empty file in the cache folder ("VistrelCache" on the scratch disk) named "VistrelTemp",
// the time in seconds and a counter; created exclusively, so no second save can take the name.
OSErr MakeSaveTempFile(FSSpec* out);
// Moves `source` over `target` in one step; on failure the target is as it was and the source is
// kept. When the two lie on different volumes the source is first copied beside the target.
OSErr MoveFileOver(const FSSpec& source, const FSSpec& target);
bool SaveFileExists(const FSSpec& spec);
bool SaveFileIsReadOnly(const FSSpec& spec);
