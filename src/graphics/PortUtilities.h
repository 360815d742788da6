// Free functions over port handles that the rest of the program uses instead of repeating the same
// few steps: whole-port and rectangle copies, erases and fills, size queries, ports shaped like
// others, single-channel copies, pictures, text labels and frame numbers, and byte buffers.
// Copies and erases set the destination to black on white first, so values move unchanged.
#pragma once

#include "GraphicPort.h"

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
void CopyGrPortRect(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect, const Rect& dstRect);
void CopyGrPortRectNoAlpha(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect, const Rect& dstRect);
void EraseGrPort(const GrPortPtr& port);
void FillGrPort(const GrPortPtr& port, const RGBColor& color);
void FillGrPortRect(const GrPortPtr& port, const Rect& r, const RGBColor& color);
void FillGrPortRgn(const GrPortPtr& port, RgnHandle rgn, const RGBColor& color);

// Channel copies. Channels 0-3 are alpha, red, green, blue of 32-bit ports (through the port's
// offsets); a grey port has channel 0 only. Modes: 0 copy, 1 maximum, 2 inverted (255 - source),
// 3 destination scaled by the source's inverse.
enum : SInt32 { kChannelCopy = 0, kChannelMax = 1, kChannelInvert = 2, kChannelScaleByInverse = 3 };
void CopyPortChannel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 srcChannel, SInt32 dstChannel, SInt32 mode,
                     const Rect* srcRect = nullptr, const Rect* dstRect = nullptr);
void CopyChannelFrom(const GrPortPtr& src, const GrPortPtr& dst, SInt32 channel);
void CopyChannelTo(const GrPortPtr& src, const GrPortPtr& dst, SInt32 channel);
void MaxIntoChannel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 channel);
void CopyChannel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 srcChannel, SInt32 dstChannel);
GrPortPtr NewGreyPortFromChannel(const GrPortPtr& port, SInt32 channel);
void CopyChannelToGreyRect(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect, const Rect& dstRect,
                           SInt32 byteOffset);

void DrawPictureResource(PicHandle picture, const GrPortPtr& port);
void DrawPictureInGrPort(PicHandle picture, const GrPortPtr& port, const Rect* rect = nullptr);
// A picture file (512-byte header, then the picture) erased into and drawn over the port's bounds.
OSErr ReadPictureFileIntoPort(const FSSpec& spec, const GrPortPtr& port);
void DrawLabelText(const GrPortPtr& port, Point pt, ConstStr255Param text, SInt16 font, SInt16 size,
                   const RGBColor& color);
void DrawFrameNumber(const GrPortPtr& port, const Point* pt, SInt32 number, SInt16 font, SInt16 size,
                     const RGBColor& color);
// Puts the colour behind a 32-bit port's pixels (the transform-blit engine's operation 223).
void CompositeWithColor(const GrPortPtr& port, const RGBColor& color);
void ClearBytes(void* buffer, SInt32 count);
void CopyBytes(const void* src, void* dst, SInt32 count);
