// Image Compression Manager: compression of a pixel map rectangle into a caller's buffer, alone or
// as a sequence of frames (key and difference frames), with the image description that names the
// result, and decompression of such data into a pixel map.
//
// Codecs (Codecs.h): 'raw ' (uncompressed, depth 24, 32 or 40 grey), 'rle ' (Animation, 24 or 32,
// lossless), 'jpeg' (Photo JPEG, 24, 32 or 40), and through libavcodec 'apcn' (ProRes 422, 24),
// 'ap4h' (ProRes 4444, 24 or 32), 'AVdh' (DNxHR, 24) and 'png ' (PNG, 24 or 32). Any source pixel
// format is read through a CopyBits into a 32-bit ARGB world (an 8-bit grey one for depth 40), so
// the bytes written do not depend on the source's layout. Depth 0 means 32.
//
// The image description is an in-memory record (native field order); a movie writer serialises it
// field by field.
#pragma once

#include <cstddef>

#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/QuickDraw.h"

using CodecType = OSType;
using CodecQ = UInt32;
using CompressorComponent = void*;  // a codec instance; null (anyCodec) lets the manager choose

constexpr CodecType kRawCodecType = 0x72617720;         // 'raw '
constexpr CodecType kAnimationCodecType = 0x726C6520;   // 'rle '
constexpr CodecType kPhotoJpegCodecType = 0x6A706567;   // 'jpeg'
constexpr CodecType kProRes422CodecType = 0x6170636E;   // 'apcn'
constexpr CodecType kProRes4444CodecType = 0x61703468;  // 'ap4h'
constexpr CodecType kDnxhrCodecType = 0x41566468;       // 'AVdh'
constexpr CodecType kPngCodecType = 0x706E6720;         // 'png '
constexpr CompressorComponent anyCodec = nullptr;
using DecompressorComponent = void*;

using CodecFlags = UInt16;
enum : CodecFlags {
  codecFlagUpdatePrevious = 0x0004,  // keep this frame as the base of the next difference frame
  codecFlagForceKeyFrame = 0x0200,   // (our own use of a spare bit) make this frame a key frame
};
// A running compression or decompression sequence; 0 is none. A small number, not an address.
using ImageSequence = SInt32;

enum : CodecQ {
  codecMinQuality = 0x000,
  codecLowQuality = 0x100,
  codecNormalQuality = 0x200,
  codecHighQuality = 0x300,
  codecMaxQuality = 0x3FF,
  codecLosslessQuality = 0x400,
};

enum : OSErr {
  codecErr = -8960,
  noCodecErr = -8961,  // no codec for that type and depth
  codecSizeErr = -8962,
  codecBadDataErr = -8969,  // compressed data that does not decode
};

#pragma pack(push, 2)
struct ImageDescription {
  SInt32 idSize;  // 86: the record without trailing data
  CodecType cType;
  SInt32 resvd1;
  SInt16 resvd2;
  SInt16 dataRefIndex;
  SInt16 version;
  SInt16 revisionLevel;
  SInt32 vendor;  // 'vstl' for our codecs
  CodecQ temporalQuality;
  CodecQ spatialQuality;
  SInt16 width;
  SInt16 height;
  Fixed hRes;
  Fixed vRes;
  SInt32 dataSize;  // bytes of compressed data
  SInt16 frameCount;
  Str31 name;     // the codec's name, length-prefixed
  SInt16 depth;   // 24 or 32
  SInt16 clutID;  // -1: no colour table
};
#pragma pack(pop)
static_assert(sizeof(ImageDescription) == 86, "ImageDescription layout");
using ImageDescriptionPtr = ImageDescription*;
using ImageDescriptionHandle = ImageDescriptionPtr*;

// The largest number of bytes CompressImage can write for srcRect of src at that depth.
// paramErr for a null argument or an empty rectangle; noCodecErr for a codec type or depth without
// a codec.
OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, SInt16 colorDepth,
                            CodecQ quality, CodecType cType, CompressorComponent codec,
                            SInt32* size);

// The installed codecs, in the codec table's order (every one is shown: showAll is not needed).
struct CodecNameSpec {
  CompressorComponent codec;  // null: the codec is chosen by type
  CodecType cType;
  Str31 typeName;  // the codec's name, length-prefixed
};
struct CodecNameSpecList {
  SInt16 count;
  CodecNameSpec* list;
};
OSErr GetCodecNameList(CodecNameSpecList** list, SInt16 showAll);
OSErr DisposeCodecNameList(CodecNameSpecList* list);

// Compresses srcRect of src into data (at least GetMaxCompressionSize bytes, at 32 bits: the
// description's depth) and resizes desc to an ImageDescription that describes it. The rectangle is
// clipped to the pixel map's bounds first. On failure desc and data are left as they were (data
// may be partly written). paramErr, noCodecErr, memFullErr.
OSErr CompressImage(PixMapHandle src, const Rect* srcRect, CodecQ quality, CodecType cType,
                    ImageDescriptionHandle desc, Ptr data);
// The same at a chosen depth (24 or 32; 0 means 32).
OSErr CompressImageAtDepth(PixMapHandle src, const Rect* srcRect, SInt16 colorDepth, CodecQ quality,
                           CodecType cType, ImageDescriptionHandle desc, Ptr data);

// The codec's display name ("None", "Animation", "Photo - JPEG"); false for a type without one.
bool GetCodecName(CodecType cType, Str255 name);

// Starts a compression sequence over srcRect of src (clipped to its bounds), which every frame must
// match in size. The key-frame rate is how many frames make one key frame (0 or 1: every frame).
// desc is resized to the sequence's image description. prev, prevRect and ctable are not used
// (the sequence keeps its own previous frame). paramErr, noCodecErr, memFullErr.
OSErr CompressSequenceBegin(ImageSequence* seqID, PixMapHandle src, PixMapHandle prev,
                            const Rect* srcRect, const Rect* prevRect, SInt16 colorDepth,
                            CodecType cType, CompressorComponent codec, CodecQ spatialQuality,
                            CodecQ temporalQuality, SInt32 keyFrameRate, CTabHandle ctable,
                            CodecFlags flags, ImageDescriptionHandle desc);
// Compresses one frame into data (at least GetMaxCompressionSize bytes). *similarity is 0 for a key
// frame and 1 to 255 for a difference frame (how much of the frame was unchanged). The completion
// routine is not supported: a non-null one is paramErr. The description's dataSize follows.
OSErr CompressSequenceFrame(ImageSequence seqID, PixMapHandle src, const Rect* srcRect,
                            CodecFlags flags, Ptr data, SInt32* dataSize, UInt8* similarity,
                            void* asyncCompletionProc);
// Ends a compression or decompression sequence; paramErr for one that is not running.
OSErr CDSequenceEnd(ImageSequence seqID);

// Decompresses one frame of data (dataSize bytes, described by desc) into dst: srcRect of the
// image (null: all of it) is copied scaled to dstRect of dst (null: dst's bounds) with the CopyBits
// mode, through the mask region when one is given. A difference frame of 'rle ' needs the frame
// before it, so this is for key frames. codecBadDataErr with MovieCodecErrorText set on damage.
OSErr DecompressImage(Ptr data, SInt32 dataSize, ImageDescriptionHandle desc, PixMapHandle dst,
                      const Rect* srcRect, const Rect* dstRect, SInt16 mode, RgnHandle mask);
// Why the last decompression failed ("Animation: line 3 runs to pixel 12, 10 wide").
const char* MovieCodecErrorText();

// Decompression sequences. A completion record's routine is never called from inside the call
// that hands a frame over, nor from another thread: the frame is decompressed at once and its
// completion waits in a queue that RunPendingCompletions empties on the main thread (the
// application calls it when idle and in its alertable waits). Ending a sequence keeps the
// completions of its frames queued, so each frame handed over is completed exactly once.
using ICMCompletionProcPtr = void (*)(OSErr result, SInt16 flags, SInt32 refcon);
struct ICMCompletionProcRecord {
  ICMCompletionProcPtr completionProc;
  SInt32 completionRefCon;
};
using ICMCompletionProcRecordPtr = ICMCompletionProcRecord*;
enum : SInt16 {
  codecCompletionSource = 1 << 0,  // the source data may be reused
  codecCompletionDest = 1 << 1,    // the destination holds the frame
};

// A sequence that draws frames described by desc into port: srcRect of the image (null: all of
// it) at the same coordinates of the port (no matrix is supported: a non-null one is paramErr),
// with the CopyBits mode and mask. accuracy and flags are not used.
OSErr DecompressSequenceBegin(ImageSequence* seqID, ImageDescriptionHandle desc, CGrafPtr port,
                              GDHandle gdh, const Rect* srcRect, const void* matrix, SInt16 mode,
                              RgnHandle mask, CodecFlags flags, CodecQ accuracy,
                              DecompressorComponent codec);
// The same, then the first frame from data (as the sequence of effects starts).
OSErr DecompressSequenceBeginS(ImageSequence* seqID, ImageDescriptionHandle desc, Ptr data,
                               SInt32 dataSize, CGrafPtr port, GDHandle gdh, const Rect* srcRect,
                               const void* matrix, SInt16 mode, RgnHandle mask, CodecFlags flags,
                               CodecQ accuracy, DecompressorComponent codec);
// Draws one frame (a difference frame onto the one before). With a completion record the
// routine is queued (see above). frameTime (an ICMFrameTimeRecord) matters to effects only:
// frames are drawn at once. An effect's failures are paramErr (a source missing or not usable)
// or codecBadDataErr (its description), with MovieCodecErrorText set.
OSErr DecompressSequenceFrameWhen(ImageSequence seqID, Ptr data, SInt32 dataSize,
                                  CodecFlags inFlags, CodecFlags* outFlags,
                                  ICMCompletionProcRecordPtr asyncCompletionProc,
                                  const void* frameTime);
// When a frame belongs (an effect's progress, Effects.h): value in scale, of duration; with
// icmFrameTimeHasVirtualStartTimeAndDuration the progress is measured from virtualStartTime over
// virtualDuration instead. recordSize, base, rate and frameNumber are not used.
struct ICMFrameTimeRecord {
  SInt64 value;
  SInt32 scale;
  void* base;
  SInt32 duration;
  Fixed rate;
  SInt32 recordSize;
  SInt32 frameNumber;
  SInt32 flags;
  SInt64 virtualStartTime;
  SInt32 virtualDuration;
};
constexpr SInt32 icmFrameTimeHasVirtualStartTimeAndDuration = 1 << 0;

// Data sources: frames a sequence takes beside its frame data (an effect's sources, Effects.h),
// each with its type, input number and image description, made once per sequence and given new
// data per frame. A second data source of the same type and input number on one sequence is
// paramErr, as is one on a compression sequence or one that is not running. transferProc and
// refCon are not used. The description is copied; the data is not: it must stay until the frame
// that uses it is drawn.
using ImageSequenceDataSource = SInt32;  // 0 is none; a small number, not an address
OSErr CDSequenceNewDataSource(ImageSequence seqID, ImageSequenceDataSource* sourceID,
                              OSType sourceType, SInt16 sourceInputNumber, Handle dataDescription,
                              void* transferProc, void* refCon);
// paramErr for a source that does not exist (its sequence ended) or a negative size.
OSErr CDSequenceSetSourceData(ImageSequenceDataSource sourceID, void* data, SInt32 dataSize);

OSErr DecompressSequenceFrameS(ImageSequence seqID, Ptr data, SInt32 dataSize, CodecFlags inFlags,
                               CodecFlags* outFlags,
                               ICMCompletionProcRecordPtr asyncCompletionProc);
// Calls the queued completion routines in the order their frames were handed over; the number
// called. Only for the main thread.
SInt32 RunPendingCompletions();

// Time bases: a clock of a value in a time scale, moving at a rate (0: stopped). Sequences draw
// their frames at once, so a sequence's time base only records when its frames belong.
struct TimeBaseRecord;
using TimeBase = TimeBaseRecord*;
TimeBase NewTimeBase();
void DisposeTimeBase(TimeBase tb);
void SetTimeBaseRate(TimeBase tb, Fixed r);
Fixed GetTimeBaseRate(TimeBase tb);
void SetTimeBaseValue(TimeBase tb, SInt32 t, SInt32 scale);
// The value in another scale (rounded down).
SInt32 GetTimeBaseTime(TimeBase tb, SInt32 scale, void* unused);
OSErr CDSequenceSetTimeBase(ImageSequence seqID, TimeBase base);

// An image description for the pixels of pm as they are: 'raw ' at the pixel map's depth (40 for
// 8-bit grey), its size and resolution; a 'BGRA' map as type 'BGRA' with dataSize the map's bytes
// (row bytes x height), so that the map's base address is a frame a sequence of it decompresses.
OSErr MakeImageDescriptionForPixMap(PixMapHandle pm, ImageDescriptionHandle* idh);

// The stored form of an image description: its 86 bytes big-endian, field by field.
void WriteImageDescription(const ImageDescription& d, UInt8 out[86]);
// false when fewer than 86 bytes are there.
bool ReadImageDescription(const UInt8* bytes, size_t size, ImageDescription& d);
