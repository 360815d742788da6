// The FX brush's pattern pictures as ports: the engine's brush tip of each end copied into and out
// of 'BGRA' ports, and the PICT files and pictures that patterns are loaded from.
//
// A PICT file is a 512-byte header (ignored) and then a QuickDraw picture: a 2-byte size word, the
// frame (top, left, bottom, right, signed 16-bit big-endian) and the drawing. A pattern port takes
// the picture's frame as its bounds, which need not start at (0, 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/GraphicPort.h"
#include "graphics/StLockPxls.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/MacTypes.h"

// A brush tip is stamped whole for every dab; a side longer than this is damage, not a brush.
constexpr SInt32 kFXPatternMaxSide = 4096;
// The header and the picture's size word and frame.
constexpr size_t kFXPatternLeastFileSize = 522;

// A locked port's pixels as an engine map (the port's rows, its base as the lock gives it).
FXPixelMap FXPixelMapOfPort(StLockPxls& lock, const GrPortPtr& port, int32_t alphaMode);

// Copies the port's pixels into the engine's tip of that end (0 A, else B), resizing the tip to
// the port. The tip's alpha is the port's with useAlpha, else 255. The port must be 32 bits deep
// with bytes blue, green, red, alpha ('BGRA'), else LException -1.
void SetFXBrushTipFromPort(int32_t end, const GrPortPtr& port, bool useAlpha);
// A new 'BGRA' port of the tip's size holding its pixels and alpha. out must be empty (else
// LException -1); no port: LException 'nilP'.
void GetFXBrushTipPort(int32_t end, GrPortPtr& out);

// The picture of a PICT file's bytes (the header skipped): a new handle the caller disposes of.
// Null with the words in why when fewer than kFXPatternLeastFileSize bytes are there (tooShort
// set) or no memory is left for the block (tooShort clear).
PicHandle FXPatternPictureFromFileBytes(const UInt8* bytes, size_t size, ErrorText& why,
                                        bool& tooShort);
// A new 'BGRA' port whose bounds are the picture's frame, cleared to 0 (alpha too) and with the
// picture drawn at its frame. Empty with the words in why for a frame that is empty or longer
// than kFXPatternMaxSide a side, or a drawing that is malformed; LException 'nilP' when the port
// cannot be had.
GrPortPtr FXPatternPortFromPicture(PicHandle picture, ErrorText& why);
