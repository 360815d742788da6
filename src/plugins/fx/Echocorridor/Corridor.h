// What the two corridor effects share: their parameters after the first ones, the composite mode
// their transfer-mode popup names, and one copy drawn scaled and turned about the centre with
// the centre drawn towards the offset point.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/Matrix3x3.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <cstdint>

namespace fx {

// "Scale", "Rotation", "Offset", "Transfer Mode", "Fade" from id `first` on, then the blend.
void AddCorridorParams(aelib::ParamDefBuilder& b, int32_t first, int16_t blendPrecision);

// Popup items 1-3 are the host's codes 1-3 (Dancing Dissolve is Dissolve too), 5-17 are 4-16.
// Dancing Dissolve seeds with the current time, so its noise changes every frame.
PF_CompositeMode CorridorMode(int32_t item, int32_t currentTime, uint8_t opacity);

// Copy i of scale s: turned by i x the rotation about the centre (cx, cy), scaled by s, the
// centre landing at (cx, cy) + (1 - s) x (offset - centre). Sine and cosine come from the host.
aelib::Matrix3x3 CorridorMatrix(int32_t i, double degrees, double s, double cx, double cy,
                                double ox, double oy);

// The host's transform_world of the whole source into the whole destination, source to
// destination through one matrix.
PF_Err DrawCorridorCopy(const PF_EffectWorld* source, const PF_CompositeMode& mode,
                        const aelib::Matrix3x3& m, PF_EffectWorld* destination);

// The two corridor effects: "Repetitions" is row 1, the corridor rows follow from `first` on.
class CorridorEffect : public aelib::AEPlugin {
 public:
  using AEPlugin::AEPlugin;

 protected:
  struct Copies {
    double scale, degrees, fade, ox, oy;
    int32_t item;
  };

  // No repetitions leave nothing, whatever the blend.
  void KeepOriginal() override;
  // The repetitions, the output the input for the copies to go over and the progress counting
  // all but one; 0 with the output cleared and unblended.
  int32_t StartCopies();
  Copies ReadCopies(int32_t first) const;
  // Copy i of `source`, scale s, at the opacity (0..255) over the output.
  void DrawCopy(const PF_EffectWorld* source, const Copies& c, int32_t i, double s, double opacity,
                double cx, double cy);
};

}  // namespace fx
