// The AVX2 build of every mode's rows, from the text of the SSE2 rows. This file alone is
// compiled with AVX2 enabled (every x86 build; MinGW's with unaligned vector moves, see
// CMakeLists.txt), and its rows are called only where the processor runs them. Nothing of the
// scalar rules is used here, so no function compiled for the wider instructions can stand in for a
// plain one (the vector text has internal linkage).
#include "pixel/xfer/BasicModes.h"
#include "pixel/xfer/ComparisonModes.h"
#include "pixel/xfer/ComponentModes.h"
#include "pixel/xfer/DodgeBurnModes.h"
#include "pixel/xfer/InternalOps.h"
#include "pixel/xfer/LightModes.h"
#include "pixel/xfer/MatteOps.h"
#include "pixel/xfer/StencilModes.h"
#include "pixel/xfer/XferBlendRows.h"
#include "pixel/xfer/XferRowsWide.h"

#if defined(__AVX2__)
namespace xfer {

namespace {

template <int kCode>
struct OpRule;
#define XFER_OP(code, name, rule) \
  template <>                     \
  struct OpRule<code> {           \
    using Type = rule;            \
  };
#include "pixel/xfer/CompositeOps.inc"

}  // namespace

template <int kCode, class Src, class Dst>
int32_t XferRowsAvx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  return wide::Rows<pixel::lanes::Avx2, typename OpRule<kCode>::Type, Src, Dst>(s, d, width, p);
}

#define XFER_OP(code, name, rule)                                                        \
  template int32_t XferRowsAvx2<code, Argb32, Argb32>(const uint8_t*, uint8_t*, int32_t, \
                                                      const XferParams&);                \
  template int32_t XferRowsAvx2<code, Argb32, Bgra32>(const uint8_t*, uint8_t*, int32_t, \
                                                      const XferParams&);                \
  template int32_t XferRowsAvx2<code, Bgra32, Argb32>(const uint8_t*, uint8_t*, int32_t, \
                                                      const XferParams&);                \
  template int32_t XferRowsAvx2<code, Bgra32, Bgra32>(const uint8_t*, uint8_t*, int32_t, \
                                                      const XferParams&);
#include "pixel/xfer/CompositeOps.inc"

}  // namespace xfer
#endif
