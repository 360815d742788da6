// Pictures: recording QuickDraw calls into a PICT (version 2) and drawing them back.
//
// Layout of a picture (big-endian throughout, as in PICT files and 'PICT' resources): a 16-bit size
// (the low 16 bits of the whole length), the 8-byte frame (top, left, bottom, right), then opcodes
// each two bytes, data padded to an even length. The recorder writes the version opcode 0x0011
// 0x02FF, the extended header 0x0C00, and then: clip region 0x0001, pen size/mode/pattern
// 0x0007-0x0009, text font/face/mode/size 0x0003-0x0005/0x000D, colours 0x001A/0x001B, op colour
// 0x001F, lines 0x0020, text 0x0028, rect/round rect/oval/arc/polygon/region ops 0x0030-0x0084,
// pixel maps as BitsRect 0x0090, PackBitsRect 0x0098 (1 to 8 bits, indexed, with the colour table)
// and DirectBitsRect 0x009A (16 and 32 bits; 32-bit ARGB with alpha, 4 planes packed; 24-bit
// formats are stored as 32-bit), and a region mask variant of each (0x0091, 0x0099, 0x009B),
// comments 0x00A0/0x00A1, end 0x00FF. The reader takes those, plus the standard reserved opcodes
// whose lengths are fixed, and the version-1 opcodes of the same meaning; pixel patterns
// (0x0012-0x0014) and anything unknown end the picture with pictInfoBadErr.
//
// Every count, size and offset in picture bytes is checked against the bytes there before use; a
// malformed picture draws what came before the fault and reports the error.
#pragma once

#include <functional>

#include "platform/toolbox/QuickDraw.h"

enum : OSErr {
  pictInfoBadErr = -11000,  // our own: the picture bytes are malformed (QDError after DrawPicture)
  pictVersionErr = -11001,  // not a picture version this layer reads
};

#pragma pack(push, 2)
struct Picture {
  SInt16 picSize;  // big-endian in the handle's bytes, as the rest; use GetPictureFrame to read
  Rect picFrame;
};
#pragma pack(pop)
static_assert(sizeof(Picture) == 10, "Picture layout");

// The frame and size of a picture's bytes, read big-endian. paramErr when fewer than 10 bytes.
OSErr GetPictureFrame(PicHandle pic, Rect* frame);
// The picture's byte length: the handle size (the 16-bit size field is only its low bits).
SInt32 GetPictureByteSize(PicHandle pic);

// Starts recording the current port's drawing into a new picture with this frame. While recording,
// the port's drawing calls are recorded only (its pixels are not touched), and the bytes go through
// the port's putPicProc when grafProcs has one (the first ten bytes included: size 0 and the frame,
// patched in the handle by ClosePicture only when the handle holds the bytes); otherwise into the
// handle. Null with QDError when a picture is already open or memory is short.
PicHandle OpenPicture(const Rect* picFrame);
// Ends the recording started on the current port: writes the end opcode, the size and returns.
void ClosePicture();
void KillPicture(PicHandle pic);

// Draws the picture scaled from its frame into dstRect of the current port (nearest-neighbour
// scaling of pixel maps, coordinates mapped likewise). A custom getPicProc of the port reads
// the bytes instead of the handle (the handle then only needs its first ten bytes).
// QDError: noErr, pictInfoBadErr, pictVersionErr.
void DrawPicture(PicHandle pic, const Rect* dstRect);

// The 'PICT' resource's own handle (bytes untouched, big-endian), released with ReleaseResource as
// on the Mac. Null when missing.
PicHandle GetPicture(SInt16 picID);

// Picture bytes of a file or stream: a PICT file is a 512-byte header and then the picture.
// Makes a picture handle from bytes (checked only for the ten-byte header here; DrawPicture
// checks the rest). Null with QDError pictInfoBadErr when too short.
PicHandle NewPictureFromBytes(const void* bytes, size_t size);
PicHandle NewPictureFromPictFile(const void* fileBytes, size_t size);  // skips the 512-byte header
enum : UInt32 { kPictFileHeaderSize = 512 };

// Walks a picture without drawing, calling bitsProc for each pixel map and opcodeProc (when given)
// for every opcode: what a custom bottleneck table sees during DrawPicture, for scanning depths.
// The scan's callers keep what they learn in their own state, so the procedures may be closures.
// Returns noErr or the reader's error.
using PictureBitsScan =
    std::function<void(const BitMap*, const Rect*, const Rect*, SInt16, RgnHandle)>;
OSErr ScanPicture(PicHandle pic, const PictureBitsScan& bitsProc, QDOpcodeProcPtr opcodeProc);

// PackBits, as pictures use it (exposed for the image writers and tests). Unpack returns false when
// the packed bytes do not give exactly dstSize bytes within srcSize.
size_t PackBitsBound(size_t srcSize);
size_t PackBits(const UInt8* src, size_t srcSize, UInt8* dst);
bool UnpackBits(const UInt8* src, size_t srcSize, UInt8* dst, size_t dstSize, size_t* consumed);

// The words of the error the last picture call gave (DrawPicture's QDError, ScanPicture's result,
// NewPictureFromBytes and NewPictureFromPictFile): the check that failed, its field and value
// ("picture: pixel data of at least 2,000,000 bytes, 1,200 left"). Empty after a success.
const char* PictErrorText();
