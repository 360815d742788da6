// An effect world seen by the framework: a host world bound for one RENDER (never disposed here)
// or a scratch world the effect allocates (disposed exactly once). Whole-world operations go
// through the host's callbacks; the pixel routines work on the bytes.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/Matrix3x3.h"

#include <cstdint>

namespace aelib {

class ChannelBuffer;

enum PlotMode : int32_t {
  kPlotReplace = 1,
  kPlotOver = 2,
  kPlotUnder = 3,
  kPlotStencil = 4,
  kPlotMultiplyAlpha = 5,
  kPlotErase = 6,
};

class FrameBuffer {
 public:
  FrameBuffer() = default;
  // A wrapper of a host world, not owned; unlike Bind it asserts nothing.
  explicit FrameBuffer(const PF_EffectWorld& world) : mWorld(world) {}
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  PF_EffectWorld* World() { return &mWorld; }
  const PF_EffectWorld* World() const { return &mWorld; }
  PF_Pixel* Data() const { return mWorld.data; }
  int32_t Width() const { return mWorld.width; }
  int32_t Height() const { return mWorld.height; }
  bool Owned() const { return mOwned; }
  PF_Pixel* Row(int32_t y) const {
    return reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(mWorld.data) +
                                       intptr_t(y) * mWorld.rowbytes);
  }

  void Allocate(int32_t width, int32_t height);
  void Release();
  void Bind(const PF_EffectWorld& world);

  void Clear();
  // The source centred (cropped to its centre when larger); whole maps all of it onto all of this.
  void CopyFrom(PF_EffectWorld* source, bool whole = false);
  // This becomes the mix of itself and other by a 16.16 ratio (0x10000 = other).
  void BlendWith(const PF_EffectWorld* other, PF_Fixed ratio);
  void Composite(const PF_EffectWorld* source, PF_XferMode mode, uint8_t opacity);
  void CompositeInside(const PF_EffectWorld* source, PF_XferMode mode, bool masked,
                       uint8_t opacity);
  void TransformFrom(const PF_EffectWorld* source, PF_XferMode mode, const Matrix3x3& a,
                     const Matrix3x3& b, uint8_t opacity);
  void MapChannel(const ChannelBuffer& channel, const PF_Pixel table[256], bool multiply);
  void PlotPixel(int32_t x, int32_t y, PF_Pixel colour, int32_t mode);

  // The host's fill with a colour, over a rectangle or (null) all of this.
  void Fill(PF_Pixel colour, const PF_Rect* rect = nullptr);
  void FillRGB(PF_Pixel colour);
  void CopyAlphaFrom(const PF_EffectWorld* other);
  void InvertAlpha();
  void MultiplyAlpha(const ChannelBuffer& channel);
  void CopyAlphaFromChannel(const ChannelBuffer& channel);
  void AddToRGB(int32_t amount);
  // Rows a to b fade from their alpha to transparent.
  void FadeRows(int32_t a, int32_t b);
  // The whole source with its top-left at (dx, dy) of this, cleared first (host copy).
  void CopyFromOffset(PF_EffectWorld* source, int32_t dx, int32_t dy);
  // This mixed with the source shifted by (dx, dy), by a 16.16 opacity.
  void BlendFromOffset(const PF_EffectWorld* source, PF_Fixed opacity, int32_t dx, int32_t dy);
  // A matte placed at (dx, dy) as coverage of a colour, by mode 1-6 ("Replace|Over|Under|On|Mask|
  // Stencil").
  void CompositeChannel(const ChannelBuffer& channel, PF_Pixel colour, int32_t dx, int32_t dy,
                        int32_t mode);

  // The source tent-blurred (BoxBlur: box-blurred) into this, by a 16.16 radius; both worlds of
  // this size. Progress advances per row and per column.
  void TentBlur(PF_Fixed radius, const PF_EffectWorld* source);
  void BoxBlur(PF_Fixed radius, const PF_EffectWorld* source);

 private:
  PF_EffectWorld mWorld{};
  bool mOwned = false;
};

// Keeps a host handle locked while it lives.
class HandleLock {
 public:
  explicit HandleLock(PF_Handle handle);
  ~HandleLock();
  HandleLock(const HandleLock&) = delete;
  HandleLock& operator=(const HandleLock&) = delete;

 private:
  PF_Handle mHandle;
};

inline const PF_Pixel* PixelIn(const PF_EffectWorld* w, int32_t x, int32_t y) {
  return reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const uint8_t*>(w->data) +
                                           intptr_t(y) * w->rowbytes) +
         x;
}

}  // namespace aelib
