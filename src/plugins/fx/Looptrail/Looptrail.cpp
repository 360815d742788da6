// "Loop Trail": a camera filming its own monitor. Each render keeps a copy of its output in the
// sequence data, and the next one lays that copy, scaled, turned and moved, over the layer with a
// transfer mode and a fade, so trails and tunnels build up frame after frame. The copy is cleared
// at time 0, so the picture depends on frames being rendered in order from the start.
//
// The sequence data is a handle holding one effect world record. Its pixels cannot be flattened:
// FLATTEN disposes them, and whatever a record read back from a project holds, its pointer is
// followed only when this library made that image and has not disposed it.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Echocorridor/Corridor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace aelib;

enum { kScale = 1, kRotation, kOffset, kMode, kFade, kBlend, kParamCount };

// The pixels of the feedback images this library made and has not disposed.
std::vector<const void*>& LiveImages() {
  static std::vector<const void*> images;
  return images;
}
bool IsLive(const PF_EffectWorld& w) {
  const auto& live = LiveImages();
  return w.data && std::find(live.begin(), live.end(), w.data) != live.end();
}

// The record in a sequence handle, locked while this lives; null when the handle is too small to
// hold one (a project from a build whose record is of another size).
class Record {
 public:
  explicit Record(PF_Handle h) : mHandle(h) {
    if (!h || Utils()->host_get_handle_size(h) < PF_HandleSize(sizeof(PF_EffectWorld))) return;
    mWorld = static_cast<PF_EffectWorld*>(Utils()->host_lock_handle(h));
  }
  ~Record() {
    if (mWorld) Utils()->host_unlock_handle(mHandle);
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  PF_EffectWorld* World() const { return mWorld; }

  void DisposeImage() {
    if (!mWorld || !IsLive(*mWorld)) return;
    auto& live = LiveImages();
    live.erase(std::find(live.begin(), live.end(), mWorld->data));
    const PF_Err err = Utils()->dispose_world(InData()->effect_ref, mWorld);
    std::memset(mWorld, 0, sizeof *mWorld);
    ThrowIf(err);
  }

  // A new image of w x h, transparent.
  void MakeImage(int32_t w, int32_t h) {
    DisposeImage();
    std::memset(mWorld, 0, sizeof *mWorld);
    PF_EffectWorld made{};
    ThrowIf(Utils()->new_world(InData()->effect_ref, w, h, 0, &made));
    *mWorld = made;
    LiveImages().push_back(made.data);
    ThrowIf(Utils()->fill(InData()->effect_ref, nullptr, nullptr, mWorld));
  }

 private:
  PF_Handle mHandle;
  PF_EffectWorld* mWorld = nullptr;
};

class Looptrail : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    fx::AddCorridorParams(b, kScale, 0);
    b.Finish();
  }

  void SequenceSetup() override {
    PF_Handle h = Utils()->host_new_handle(PF_HandleSize(sizeof(PF_EffectWorld)));
    if (!h) Throw(kErrOutOfMemory);
    OutData()->sequence_data = h;
    InData()->sequence_data = h;
    Record(h).MakeImage(InData()->width, InData()->height);
  }

  void SequenceResetup() override { Ensure(InData()->width, InData()->height); }

  void SequenceFlatten() override {
    if (PF_Handle h = InData()->sequence_data) Record(h).DisposeImage();
  }

  void SequenceSetdown() override {
    if (PF_Handle h = InData()->sequence_data) Record(h).DisposeImage();
    AEPlugin::SequenceSetdown();
  }

  void Render() override {
    PF_InData* in = InData();
    if (!in->sequence_data) Throw(kErrFatal);
    {
      Record r(in->sequence_data);
      if (!r.World() || !IsLive(*r.World()) || r.World()->width != mWidth ||
          r.World()->height != mHeight)
        Ensure(mWidth, mHeight);
    }
    if (!in->sequence_data) Throw(kErrFatal);
    Record r(in->sequence_data);
    if (!r.World() || !IsLive(*r.World())) Throw(kErrFatal);
    FrameBuffer image(*r.World());
    if (in->current_time == 0) image.Clear();
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);

    const double fade = mParams[kFade]->u.fd.value / 65536.0;
    const PF_CompositeMode mode =
        fx::CorridorMode(mParams[kMode]->u.pd.value, in->current_time,
                         uint8_t(int32_t(std::floor((1.0 - fade) * 255.0))));
    // Scaled and turned about the centre, the centre put at the offset point.
    const double s = mParams[kScale]->u.fd.value / 65536.0;
    const double a = mParams[kRotation]->u.ad.value / 65536.0 * 3.14159265358979323846 / 180.0;
    const double c = in->utils->ansi.cos(a), n = in->utils->ansi.sin(a);
    const double cx = mWidth / 2.0, cy = mHeight / 2.0;
    const double dx = mParams[kOffset]->u.td.x_value / 65536.0 - cx;
    const double dy = mParams[kOffset]->u.td.y_value / 65536.0 - cy;
    const Matrix3x3 m =
        Matrix3x3::Affine(s * c, s * n, -s * n, s * c, cx + s * n * cy - s * c * cx + dx,
                          cy - s * (c * cy + n * cx) + dy);
    ThrowIf(fx::DrawCorridorCopy(image.World(), mode, m, mOutput));
    image.CopyFrom(mOutput, true);
  }

 private:
  // The image for w x h: a handle made when there is none (or one too small for a record), a
  // new transparent image when the record holds none of this library's or one of another size.
  void Ensure(int32_t w, int32_t h) {
    PF_Handle handle = InData()->sequence_data;
    if (handle && Utils()->host_get_handle_size(handle) < PF_HandleSize(sizeof(PF_EffectWorld))) {
      Utils()->host_dispose_handle(handle);
      InData()->sequence_data = OutData()->sequence_data = handle = nullptr;
    }
    if (!handle) {
      SequenceSetup();
      return;
    }
    Record r(handle);
    if (!IsLive(*r.World())) std::memset(r.World(), 0, sizeof(PF_EffectWorld));
    if (!r.World()->data || r.World()->width != w || r.World()->height != h) r.MakeImage(w, h);
    OutData()->sequence_data = handle;
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Looptrail>, cmd, in_data, out_data, params, output, extra);
}
