// What the effects with gradient rows share: their sequence data (version 1, then each gradient's
// stream record) and the effect window's events over a gradient row.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/HuegradeControl/HuegradeControl.h"

#include <cstdint>

namespace aelib {

// Whether the handle's first 32-bit value reads 1.
bool HoldsGradientVersion(PF_Handle h);
// Loads the gradients from the handle; another version is an assertion naming unit.
void ReadGradients(PF_Handle h, HuegradeControl* const* controls, int32_t count, const char* unit);
// Writes them into the out-data's sequence handle (the in-data's when the out-data holds none),
// which becomes the out-data's sequence data; answers the bytes written.
int32_t WriteGradients(HuegradeControl* const* controls, int32_t count);
// Disposes of sequence data of another version and makes a handle of `bytes` in its place;
// false when the in-data's data is current and stays in use.
bool ReplaceStaleSequenceData(PF_HandleSize bytes);

// A draw, click or drag of the effect window's control area on parameter `row`, handled by the
// control; false for another window, area or row. changed: whether a click or drag edited it.
bool GradientRowEvent(PF_EventExtra* event, int32_t row, HuegradeControl& control, bool& changed);

// What an effect with one gradient row shares: sequence data of 4280 bytes holding the gradient,
// made with the effect's default gradient; the row's draws, clicks and drags, after which the
// blend's row is marked changed (so the host renders again: the gradient has no value of its
// own); the whole input kept at 100 %.
struct OneGradient {
  const char* unit;  // named by a wrong version's assertion
  HuegradeControl* control;
  int32_t row, blendRow;
  bool markEveryEdit;  // the blend's row marked after every click and drag, edit or not
  bool flatSize;       // the sequence data's size given as its flat size too
  void (*makeDefault)(HuegradeControl& control);
};

class OneGradientEffect : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;

  void SequenceSetup() override;
  void HandleEvent() override;
  void OnDraw() override { GradientEvent(); }
  void OnClick() override { GradientEvent(); }
  void OnDrag() override { GradientEvent(); }

 protected:
  virtual const OneGradient& Gradient() const = 0;
  void KeepOriginal() override;
  // The gradient from the sequence data, at every render.
  void LoadGradient();

 private:
  void WriteSequence();
  void GradientEvent();
};

}  // namespace aelib
