// The image-operation row family: lookup tables, complements and the write-back of processed pixels
// through a matte, one list (ImageOps.inc) giving the enum, the names and the dispatch table.
//
// Each operation has the scalar reference row (the rule a pixel at a time, the permanent
// definition) and, where the operation is hot, fast rows held to it byte for byte: SSE2 and, where
// the processor runs it, AVX2 registers for the complements, the write-back and the fill (one text
// over the lane types, ImageOpWideRows.h), whole words per pixel for the lookups (x86 has no byte
// gather narrower than a 32-bit one, which loses to three table reads). A fast row runs its
// whole-register body and finishes the row through the next narrower row and the reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/imageops/ImageOpRules.h"

namespace imageops {

enum class ImageOp : int {
#define IMAGE_OP(Name, Rule) k##Name,
#include "pixel/imageops/ImageOps.inc"
  kCount
};
constexpr int kImageOpCount = int(ImageOp::kCount);

// width counts pixels of the rule's shape (LookupBytes: bytes). source may be destination for the
// operations that change a port in place; matte is read only by rules that use one and steps by
// params.matteStep.
using ImageOpRowFn = void (*)(const uint8_t* source, uint8_t* destination, const uint8_t* matte,
                              int32_t width, const ImageOpParams& params);

const char* ImageOpName(ImageOp op);
ImageOpRowFn ImageOpReferenceRow(ImageOp op);
// The widest row of the operation within the row set in use; the reference where it has none.
ImageOpRowFn ImageOpRow(ImageOp op);
bool ImageOpHasFastRow(ImageOp op);

// The row sets, narrowest first. The test switch caps the set in use at a width (the processor
// caps it too); SetImageOpReferenceRows(true) is the cap at the reference, false lifts it.
enum class ImageOpRowSet { kReference, kSse2, kAvx2 };
void SetImageOpRowSet(ImageOpRowSet widest);
ImageOpRowSet ImageOpRowSetInUse();
ImageOpRowSet ImageOpWidestRowSet();
void SetImageOpReferenceRows(bool on);

// Rows first to first + count - 1 of a rectangle through the operation's row; strides in bytes.
struct ImageOpPlanes {
  const uint8_t* source = nullptr;
  ptrdiff_t sourceStride = 0;
  uint8_t* destination = nullptr;
  ptrdiff_t destinationStride = 0;
  const uint8_t* matte = nullptr;  // may stay null for operations without a matte
  ptrdiff_t matteStride = 0;
  int32_t width = 0;
};
void RunImageOpRows(ImageOp op, const ImageOpPlanes& planes, int32_t first, int32_t count,
                    const ImageOpParams& params);

}  // namespace imageops
