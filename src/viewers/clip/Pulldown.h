// 3:2 pulldown: film at 24 frames a second to video at 30 and back. Inserting turns four film
// frames A B C D into five video frames A, A|B, B|C, C, D, the middle two mixed from fields of
// neighbouring film frames (in a mixed frame the rows of parity `field` come from the earlier
// frame, the others from the later one); removing rebuilds A B C D from the five. The phase (0-4)
// says where in that five-frame cycle the clip starts.
//
// The frame loops take their frames through two accessors (source and destination frame number
// to port), so that they run over any frame store; a destination port is written in place.
#pragma once

#include <functional>

#include "graphics/GraphicPort.h"

using PulldownFrameAccess = std::function<GrPortPtr(SInt32 frame)>;
// Called once per destination frame written; true stops the loop (a cancelled progress dialog).
using PulldownProgress = std::function<bool()>;

struct PulldownRange {
  SInt32 first = 1;
  SInt32 last = 1;
  SInt32 Length() const { return last - first + 1; }
};

// Frames of the converted clip for a source of `length` frames. Inserting: 30/24 of the length
// rounded, one less when the source was itself made by removal (pulldownMode 2) at phase 1-3, at
// least 1. Removing: 24/30 rounded, one more at phase 1-3.
SInt32 InsertedFrameCount(SInt32 length, SInt32 phase, SInt32 pulldownMode);
SInt32 RemovedFrameCount(SInt32 length, SInt32 phase);

// Sum over every other row (y = 0, 2, 4 ... within b's height, a's rows from pa, b's from pb) of
// the absolute differences of the three colour bytes (1-3) of each pixel of b's width. Both ports
// 32-bit. A parity above 1 throws LException -1.
UInt32 FieldDifference(const GrPortPtr& a, const GrPortPtr& b, SInt32 pa, SInt32 pb);
// Copies rows ps, ps + 2 ... of source onto rows pd, pd + 2 ... of destination: every row of
// parity pd of the destination that the source has a row for, never a row past either port's
// last. Row length: the shorter of the two. Parities above 1 throw LException -1.
void CopyField(const GrPortPtr& source, const GrPortPtr& destination, SInt32 ps, SInt32 pd);
// The field display's two ways to show one field (parity 0 or 1) of source in destination (same
// size): copied into its own rows, the other rows black; or each field row written to two rows.
void CopyFieldRows(const GrPortPtr& destination, const GrPortPtr& source, SInt32 parity);
void DoubleFieldRows(const GrPortPtr& destination, const GrPortPtr& source, SInt32 parity);

// The phase and leading field from the ten field differences of the first five frame pairs
// (d[2i] even rows, d[2i + 1] odd rows of pair i): the two smallest name the repeated fields.
// False, phase and field unchanged, for a pattern that is not a pulldown.
bool AnalyzePulldownDifferences(const UInt32 (&d)[10], SInt32* phase, SInt32* field);
// The same over the first five pairs of a clip's loaded frames; false with fewer than six frames.
bool AnalyzePulldown(const PulldownFrameAccess& source, const PulldownRange& loaded, SInt32* phase,
                     SInt32* field);

// Fill the destination's frames from the source's. The destination frames already exist (of the
// source's size); source frames are read only.
void InsertPulldownFrames(const PulldownFrameAccess& source, const PulldownRange& sourceRange,
                          const PulldownFrameAccess& destination,
                          const PulldownRange& destinationRange, SInt32 phase, SInt32 field,
                          const PulldownProgress& cancelled = nullptr);
void RemovePulldownFrames(const PulldownFrameAccess& source, const PulldownRange& sourceRange,
                          const PulldownFrameAccess& destination,
                          const PulldownRange& destinationRange, SInt32 phase, SInt32 field,
                          const PulldownProgress& cancelled = nullptr);
