#include "app/tools/ToolOptions.h"

#include <algorithm>

#include "paint/brush/BrushRecord.h"
#include "platform/classlib/LControl.h"

namespace {

ToolOptionSlots gSlots;
GrPortPtr gTip;
SInt32 gTipSize = 0, gTipFeather = -1;

SInt32 ValueOr(const LControl* control, SInt32 fallback) {
  return control != nullptr ? control->GetValue() : fallback;
}

}  // namespace

void SetToolOptionSlots(const ToolOptionSlots& slots) {
  gSlots = slots;
  // The tip is made again for the new slots; emptied here it also goes before the ports do at
  // exit.
  gTip = GrPortPtr();
  gTipSize = 0;
}

SInt32 GetToolOpacity() { return std::clamp<SInt32>(ValueOr(gSlots.opacity, 100), 0, 100); }

void SetToolOpacity(SInt32 percent) {
  if (gSlots.opacity != nullptr) gSlots.opacity->SetValue(percent);
}

dab::BrushBlendMode GetBrushMode() {
  const SInt32 mode = ValueOr(gSlots.mode, dab::kBrushNormal);
  return dab::IsBrushBlendMode(mode) ? mode : dab::kBrushNormal;
}

SInt32 GetBrushSize() { return std::clamp<SInt32>(ValueOr(gSlots.size, 1), 1, 999); }
SInt32 GetBrushFeather() { return 1; }
SInt32 GetBrushSpacing() { return 1; }

SInt32 GetDabSpacing() { return std::max<SInt32>(GetBrushSize() * GetBrushSpacing() / 100, 1); }

GrPortPtr GetBrushTip() {
  const SInt32 size = GetBrushSize(), feather = GetBrushFeather();
  if (!gTip || size != gTipSize || feather != gTipFeather) {
    BrushRecord record;
    record.size = SInt16(size);
    record.hardness = SInt16(100 - feather);
    MakeTipFromRecord(record);
    gTip = record.tip;
    gTipSize = size;
    gTipFeather = feather;
  }
  return gTip;
}

BucketOptions GetBucketOptions() { return BucketOptions{}; }

bool IsGradientLinear() { return true; }
