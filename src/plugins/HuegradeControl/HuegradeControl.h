// The framework's gradient parameter: up to 32 colour keys on a ramp from 0 to 1, evaluated by a
// Catmull-Rom spline (ColorSpline) into a 256-entry lookup table, kept in an effect's sequence
// data through the streams and edited in the effect window (a bar to add and drag keys on, a
// swatch for the colour dialog, an eyedropper, an alpha bar, named presets and a "Save" link).
//
// The control has no value in the host's parameter list: the effect declares a row without data,
// loads the control from its sequence data before every render and event, and writes it back
// after every event. The drag state lives in the event block between a click and its drags:
// continue_refcon = (key or flag, grab offset, click y, drag kind).
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/AEPopupMenu.h"
#include "plugins/AELib/ColorSpline.h"

#include <cstdint>

namespace aelib {

class HandleReadStream;
class HandleWriteStream;

struct GradientKey {
  uint8_t used = 0;  // the slot holds a key
  int32_t id = 0;    // the slot index, always
  PF_Pixel colour{};
  double position = 0;
  uint8_t keep = 1;  // 0 while dragged off the bar: left out of the table, deleted at release
};

class HuegradeControl {
 public:
  static constexpr int32_t kKeys = 32;
  static constexpr int32_t kEndMark = 0x0BEEBABE;

  HuegradeControl();

  void Reset();
  void SetFireGradient();
  void SetSpectrumGradient();
  void SetPresetName(const char* name);

  // The slot the key went into (selected), or -1 when all are used. The table is not rebuilt.
  int32_t AddKey(double position, PF_Pixel colour);
  void RemoveKey(const GradientKey& key);
  void StoreKey(const GradientKey& key);
  bool GetKeyBySlot(int32_t slot, GradientKey& key) const;
  bool GetSortedKey(int32_t n, GradientKey& key);
  int32_t CountUsedKeys() const;
  void SelectKey(const GradientKey& key) { mSelected = key.id; }
  bool IsSelected(const GradientKey& key) const { return mSelected == key.id; }
  GradientKey GetSelectedKey();
  int32_t SelectFirstKey();
  int32_t Selected() const { return mSelected; }

  const PF_Pixel* GetLut();
  PF_Pixel LutEntry(int32_t index);
  bool TableValid() const { return mTableValid != 0; }

  // Asserts that the preset exists.
  void ApplyPreset(int32_t index);

  void WriteToStream(HandleWriteStream& w) const;
  // Every stored index and count is checked; a record that does not hold is an assertion.
  void ReadFromStream(HandleReadStream& r);

  // The effect window's events over the parameter's control frame; click and drag answer whether
  // the gradient changed (the host then renders again) and flag the event handled.
  void OnDraw(PF_EventExtra* event);
  bool OnClick(PF_EventExtra* event);
  bool OnDrag(PF_EventExtra* event);

  const PString& Name() const { return mName; }
  const GradientKey* Keys() const { return mKeys; }

 private:
  struct Layout;
  void SortKeys();
  void BuildLut();
  Layout LayoutFor(const PF_Rect& frame) const;
  int32_t MarkerX(const Layout& l, const GradientKey& key) const;
  void Draw(const PF_Rect& frame);
  void PickScreenColour(const Layout& l);
  void ChooseKeyColour();
  void SavePreset();

  int32_t mSelected = -1;
  GradientKey mKeys[kKeys];
  int32_t mOrder[kKeys];
  uint8_t mSorted = 1;
  uint8_t mTableValid = 0;
  PF_Pixel mTable[256] = {};
  PString mName = {};
  AEPopupMenu mPresets;
  PF_Rect mSaveRect{};
  SplinePoint mPoints[kKeys];
};

}  // namespace aelib
