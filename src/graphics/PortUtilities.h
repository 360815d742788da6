// Free functions over port handles that the rest of the program uses instead of repeating the same
// few steps: whole-port and rectangle copies, erases and fills, size queries, ports shaped like
// others, single-channel copies, pictures, text labels and frame numbers, and byte buffers.
// Copies and erases set the destination to black on white first, so values move unchanged.
#pragma once

#include "graphics/GraphicPort.h"

SInt32 GrPortRowBytes(const GrPortPtr& port);
SInt32 GrPortPixelSize(const GrPortPtr& port);
void GetGrPortBounds(const GrPortPtr& port, Rect* bounds);
SInt32 GrPortWidth(const GrPortPtr& port);
SInt32 GrPortHeight(const GrPortPtr& port);
// True for a 32-bit port with any pixel whose fourth byte is not 0.
bool GrPortHasAlpha(const GrPortPtr& port);
// format 0: the port's own.
GrPortPtr NewGrPortLike(const GrPortPtr& port, PixelFormat format = 0);

void CopyGrPort(const GrPortPtr& src, const GrPortPtr& dst);
// Scales the alpha of 32-bit ports separately when the rectangles differ in size.
void CopyGrPortRect(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                    const Rect& dstRect);
void CopyGrPortRectNoAlpha(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                           const Rect& dstRect);
void EraseGrPort(const GrPortPtr& port);
void FillGrPort(const GrPortPtr& port, const RGBColor& color);
void FillGrPortRect(const GrPortPtr& port, const Rect& r, const RGBColor& color);
void FillGrPortRgn(const GrPortPtr& port, RgnHandle rgn, const RGBColor& color);

// Channel copies. Channels 0-3 are alpha, red, green, blue of 32-bit ports (through the port's
// offsets); a grey port has channel 0 only. Modes: 0 copy, 1 maximum, 2 inverted (255 - source),
// 3 destination scaled by the source's inverse.
enum : SInt32 { kChannelCopy = 0, kChannelMax = 1, kChannelInvert = 2, kChannelScaleByInverse = 3 };
void CopyPortChannel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 srcChannel,
                     SInt32 dstChannel, SInt32 mode, const Rect* srcRect = nullptr,
                     const Rect* dstRect = nullptr);
void CopyChannelFrom(const GrPortPtr& src, const GrPortPtr& dst, SInt32 channel);
void CopyChannelTo(const GrPortPtr& src, const GrPortPtr& dst, SInt32 channel);
void MaxIntoChannel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 channel);
void CopyChannel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 srcChannel, SInt32 dstChannel);
GrPortPtr NewGreyPortFromChannel(const GrPortPtr& port, SInt32 channel);
void CopyChannelToGreyRect(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                           const Rect& dstRect, SInt32 byteOffset);

void DrawPictureResource(PicHandle picture, const GrPortPtr& port);
void DrawPictureInGrPort(PicHandle picture, const GrPortPtr& port, const Rect* rect = nullptr);
// The fields of an import record (the importers' InputRecord) that reading a picture file acts on,
// named as there.
struct PictureImportInfo {
  SInt32 scalePercent = 100;
  Rect bounds = {0, 0, 0, 0};        // the frame
  Rect sourceBounds = {0, 0, 0, 0};  // where the frame goes (and, with useSourceRect, what of it)
  SInt32 depth = 0;                  // of the footage
  SInt32 workingDepth = 0;           // of the clip
  bool grey = false;                 // the footage is grey
  bool useSourceRect = false;
};
// A picture file (512-byte header, then the picture). Without a record, or with one at 100 percent,
// a working depth of 32 and no source rectangle, the port's bounds are erased and the picture drawn
// over them; otherwise the picture is drawn at the footage's depth into a port of the record's
// frame, which is then copied into the port (CopyGrPortRect) from the frame, or from the source
// rectangle when useSourceRect is set, onto the source rectangle moved to the origin. File Manager
// errors are returned (the length and position errors also reported), not thrown.
OSErr ReadPictureFileIntoPort(const FSSpec& file, const PictureImportInfo* record,
                              const GrPortPtr& port);
inline OSErr ReadPictureFileIntoPort(const FSSpec& file, const GrPortPtr& port) {
  return ReadPictureFileIntoPort(file, nullptr, port);
}
void DrawLabelText(const GrPortPtr& port, Point pt, ConstStr255Param text, SInt16 font, SInt16 size,
                   const RGBColor& color);
void DrawFrameNumber(const GrPortPtr& port, const Point* pt, SInt32 number, SInt16 font,
                     SInt16 size, const RGBColor& color);
void ClearBytes(void* buffer, SInt32 count);
void CopyBytes(const void* src, void* dst, SInt32 count);
