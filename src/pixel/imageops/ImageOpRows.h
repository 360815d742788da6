// The image-operation row family: lookup tables, complements and the write-back of processed pixels
// through a matte, one list (ImageOps.inc) giving the enum, the names and the dispatch table.
//
// Each operation has the scalar reference row (ImageOpRow<Rule>, the permanent definition) and,
// where the operation is hot, a fast row held to it byte for byte: SSE2 registers for the
// complements and the write-back (a byte register is four pixels), whole words per pixel for the
// lookups (x86 has no byte gather narrower than a 32-bit one, which loses to three table reads).
// The fast rows run a whole-register body and finish the row through the reference.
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
// The fast row of the operation, the reference where it has none or the test switch is set.
ImageOpRowFn ImageOpRow(ImageOp op);
bool ImageOpHasFastRow(ImageOp op);
// The test switch: true makes ImageOpRow answer the reference rows.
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
