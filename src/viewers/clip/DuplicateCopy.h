// Duplicate's copy: a channel, or the three colour channels together, of a run of frames of one
// film written into a run of the same length of another (or the same) film, frame k of one into
// frame k of the other, in increasing order, so that with overlapping runs of one film a frame
// written earlier is read again later.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clip/Clip.h"

// The channel menus' items: 1 RGB, 2 Red, 3 Green, 4 Blue, 5 Alpha.
enum : SInt32 {
  kDuplicateRGB = 1,
  kDuplicateRed = 2,
  kDuplicateGreen = 3,
  kDuplicateBlue = 4,
  kDuplicateAlpha = 5
};

// One row of 'BGRA' pixels, by the two items: a channel takes a channel; RGB takes RGB (alpha
// kept); a channel takes the truncated mean of the source's red, green and blue; RGB takes one
// source channel in all three (alpha kept). Other destination channels are kept.
void DuplicateCopyRow(const uint8_t* source, uint8_t* destination, size_t pixels, SInt32 sourceItem,
                      SInt32 destinationItem);

// Copies span + 1 frames (DuplicateCopySpan decides the span), announcing each written frame
// through the destination clip. The frames must be of one size ('nilP' without a port, -1 when
// the sizes differ). The count of frames copied.
SInt32 DuplicateFrames(Clip& source, SInt32 sourceStart, Clip& destination, SInt32 destinationStart,
                       SInt32 span, SInt32 sourceItem, SInt32 destinationItem);
