// The pattern matcher of the built-in tracking method: a normalised reference pattern taken from
// one frame, found again in a later frame by normalised cross-correlation inside a search
// rectangle, then optionally refined to a fraction of a pixel by bilinear resampling.
//
// Memory: each tracker hands the set-up one arena (CorrelationArenaSize + 16 bytes). The set-up
// aligns it so that block data starts on 16-byte boundaries and carves the reference grid from it;
// every search carves one temporary grid and gives it back by restoring the used counter, so no
// heap allocation happens while tracking. Blocks carry guard words, the arena an end marker, and
// every check that fails throws 'nilP'.
//
//   arena:  [block][block]...............[ 'r' 's' . . ]   (end marker in the last 4 bytes)
//   block:  u32 1 | u32 RoundUp16(size) | data ... | u32 2 | 4 free bytes
//   grid:   header block of 8 u32 (tag 201, offsets of the real and imaginary arrays from the
//           arena base, log2 width, log2 height, width, height, count), then the two float arrays
//
// The grid header holds offsets rather than addresses, so that its 32-bit words never carry a
// pointer on 64-bit builds.
//
// Arithmetic: grid values are floats; sums and products are formed in double; window means are
// rounded to float before they are subtracted. With SSE maths on every build (no x87, no fused
// multiply-add) every build finds the same positions and scores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/GraphicPort.h"
#include "platform/toolbox/MacTypes.h"

enum : SInt32 {
  kCorrelationRectTag = 111,
  kCorrelationMatchTag = 112,
  kTrackerCorrelatorTag = 114,
  kGridBufferTag = 201,
};

// Inclusive pixel bounds: width = right - left + 1.
struct CorrelationRect {
  SInt32 tag = kCorrelationRectTag;
  SInt32 left = 0;
  SInt32 right = 0;
  SInt32 top = 0;
  SInt32 bottom = 0;

  // In 64 bits and clamped, so that a damaged rectangle gives a size the checks refuse rather
  // than an overflow.
  SInt32 Width() const { return Span(left, right); }
  SInt32 Height() const { return Span(top, bottom); }
  static SInt32 Span(SInt32 low, SInt32 high) {
    const int64_t n = int64_t(high) - int64_t(low) + 1;
    return SInt32(n > (int64_t(1) << 30) ? (int64_t(1) << 30)
                                         : (n < -(int64_t(1) << 30) ? -(int64_t(1) << 30) : n));
  }
};

// After a search: the pattern centre in frame pixels and the correlation coefficient.
struct CorrelationMatch {
  SInt32 tag = kCorrelationMatchTag;
  float x = -1.0f;
  float y = -1.0f;
  float score = -1.0f;
};

inline CorrelationMatch CorrelationFailureMatch() { return CorrelationMatch{}; }

enum TrackChannel : SInt32 { kTrackLuminance = 0, kTrackSaturation = 1 };

// A view of a grid carved from an arena (the header's offsets resolved).
struct GridBuffer {
  float* real = nullptr;
  float* imaginary = nullptr;
  SInt32 log2Width = 0;
  SInt32 log2Height = 0;
  SInt32 width = 0;
  SInt32 height = 0;
  SInt32 count = 0;
  uint8_t* header = nullptr;
};

// One per tracker, embedded in it.
struct TrackerCorrelator {
  SInt32 tag = 0;
  uint8_t* referenceGrid = nullptr;  // header block of the reference grid, or null before set-up
  CorrelationRect pattern;
  SInt32 patternWidth = 0;
  SInt32 patternHeight = 0;
  SInt32 patternArea = 0;
  SInt32 rowStride = 0;
  float step = 1.0f;
  TrackChannel channel = kTrackLuminance;
  uint8_t* arenaBase = nullptr;
  SInt32 arenaUsed = 0;
  SInt32 arenaSize = 0;
};

// The pixels a search reads: 32-bit pixels, the bytes of blue, green and red at the offsets the
// port's format gives. Pixel (x, y) lies at base + (y - bounds.top) * rowBytes +
// 4 * (x - bounds.left); pixels outside 0 .. width - 1, 0 .. height - 1 read as 0.0.
struct CorrelationSurface {
  const uint8_t* base = nullptr;
  SInt32 rowBytes = 0;
  Rect bounds{0, 0, 0, 0};
  int blue = 0, green = 1, red = 2;  // byte offsets inside a pixel
};

struct CorrelationSetupParams {
  CorrelationRect pattern;
  CorrelationRect search;
  float step = 1.0f;
  SInt32 spectrumFlag = 0;
  void* arena = nullptr;  // CorrelationArenaSize(search, spectrumFlag) + 16 bytes
  SInt32 channel = kTrackLuminance;
};

// Bytes of arena for a search rectangle: room for the reference grid, one temporary grid and the
// end marker. 'nilP' when the grid would exceed the search's limit (a damaged or absurd rectangle).
SInt32 CorrelationArenaSize(const CorrelationRect& search, SInt32 spectrumFlag);

// Takes the pattern from the reference pixels. Does nothing while the error state is pending; a
// search rectangle less than 3 pixels wider and taller than the pattern sets it.
void CorrelationSearchSetup(TrackerCorrelator& c, const CorrelationSurface& reference,
                            const CorrelationSetupParams& params);
void CorrelationSearchSetup(TrackerCorrelator& c, const GrPortPtr& referencePort,
                            const CorrelationSetupParams& params);

// The best match of the last set-up's pattern inside `search` (same size as at the set-up); the
// failure match while the error state is pending.
CorrelationMatch CorrelationSearchRun(TrackerCorrelator& c, const CorrelationRect& search,
                                      const CorrelationSurface& frame);
CorrelationMatch CorrelationSearchRun(TrackerCorrelator& c, const CorrelationRect& search,
                                      const GrPortPtr& framePort);

// The process-wide error state shared by every correlator.
bool CorrelationErrorPending();
const char* CorrelationErrorMessage();  // null when none
void ClearCorrelationError();

// The integer search's window loop: the scalar reference, or SSE2 over two neighbouring windows
// at once (and the refinement over two neighbouring offsets), or AVX2 over four windows, each lane
// doing the reference's operations in the reference's order (so all agree bit for bit). The widest
// the processor runs is the default; the switch (for tests and benchmarks) never goes wider than
// that.
enum class CorrelationRowSet { kReference, kSse2, kAvx2 };
void SetCorrelationRowSet(CorrelationRowSet set);
CorrelationRowSet CorrelationWidestRowSet();
CorrelationRowSet CorrelationRowSetInUse();
// The score of every window of the integer search, row-major ((W - w + 1) x (H - h + 1)), -2
// where a window has no energy: for tests that compare the row sets finer than the best match.
std::vector<double> CorrelationWindowScores(TrackerCorrelator& c, const CorrelationRect& search,
                                            const CorrelationSurface& frame);
// Likewise the score of every offset of the refinement around integer position (x, y), in scan
// order (rows of offsets top first).
std::vector<double> CorrelationRefinementScores(TrackerCorrelator& c, const CorrelationRect& search,
                                                const CorrelationSurface& frame, SInt32 x,
                                                SInt32 y);

// Exposed for tests and the arena checks of the owner.
SInt32 RoundUp16(SInt32 n);
uintptr_t AlignUp16Plus8(uintptr_t p);
bool IsAligned16(uintptr_t p);
bool IsAligned16Plus8(uintptr_t p);
void CorrelationCheckArena(const TrackerCorrelator& c);
GridBuffer GridView(const TrackerCorrelator& c, uint8_t* header);
