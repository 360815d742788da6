#include "plugins/HuegradeControl/HuegradeControl.h"

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"
#include "plugins/AELib/UIDraw.h"
#include "plugins/HuegradeControl/HuegradePlatform.h"
#include "plugins/HuegradeControl/HuegradePresets.h"

#include <algorithm>
#include <cstring>

namespace aelib {

namespace {
constexpr const char* kUnit = "HuegradeControl/HuegradeControl";
constexpr int32_t kCommandModifier = 0x100;
enum DragKind : int32_t { kDragKey = 1, kDragAlpha = 2, kDragSave = 3 };

// The colour dialog's custom colours, shared by every control of the plug-in file.
CustomColors& SharedCustomColors() {
  static CustomColors colours;
  return colours;
}

bool Inside(int32_t x, int32_t y, const PF_Rect& r) {
  return y >= r.top && y < r.bottom && x >= r.left && x < r.right;
}

constexpr uint8_t kFire[16][4] = {
    {255, 255, 240, 230}, {255, 252, 235, 210}, {255, 250, 209, 115}, {255, 248, 186, 57},
    {255, 244, 161, 11},  {255, 237, 127, 0},   {255, 231, 90, 0},    {255, 210, 59, 0},
    {255, 188, 30, 0},    {255, 166, 5, 0},     {255, 135, 0, 0},     {255, 108, 0, 0},
    {255, 81, 0, 0},      {255, 54, 0, 0},      {51, 27, 0, 0},       {0, 0, 0, 0},
};
}  // namespace

struct HuegradeControl::Layout {
  PF_Rect frame, bar, swatch, eyedropper, alpha;
  int32_t w;  // the bar's width
};

HuegradeControl::HuegradeControl() {
  for (int32_t k = 0; k < kKeys; ++k) mKeys[k].id = k, mOrder[k] = k;
  SetPString(mPresets.label, "Presets");
  mPresets.area = PF_Rect{0, 0, 14, 160};
}

void HuegradeControl::Reset() {
  for (int32_t k = 0; k < kKeys; ++k) {
    mKeys[k].used = 0;
    mKeys[k].id = k;
    mKeys[k].keep = 1;
    mOrder[k] = k;
  }
  mSorted = 1;
  mTableValid = 0;
  mSelected = -1;
  EnsurePresetsScanned(false);
}

void HuegradeControl::SetFireGradient() {
  Reset();
  for (int32_t i = 0; i < 16; ++i)
    AddKey(1.0 - i / 15.0, PF_Pixel{kFire[i][0], kFire[i][1], kFire[i][2], kFire[i][3]});
  SetPresetName("Fire");
}

void HuegradeControl::SetSpectrumGradient() {
  Reset();
  const PF_Pixel colours[5] = {
      {255, 255, 0, 0}, {255, 255, 255, 0}, {255, 0, 255, 0}, {255, 0, 255, 255}, {255, 0, 0, 255}};
  for (int32_t k = 0; k < 5; ++k) {
    mKeys[k].used = 1;
    mKeys[k].colour = colours[k];
    mKeys[k].position = k * 0.25;
  }
  mSorted = 0;
  SetPresetName("Spectrum");
}

void HuegradeControl::SetPresetName(const char* name) {
  SetPString(mName, name);
  std::memcpy(mPresets.current, mName, sizeof(PString));
}

int32_t HuegradeControl::AddKey(double position, PF_Pixel colour) {
  for (int32_t k = 0; k < kKeys; ++k) {
    GradientKey& key = mKeys[k];
    if (key.used) continue;
    key.used = 1;
    key.keep = 1;
    key.position = position;
    key.colour = colour;
    mSelected = k;
    mSorted = 0;
    return k;
  }
  return -1;
}

void HuegradeControl::RemoveKey(const GradientKey& key) {
  FrameworkAssert(key.id >= 0 && key.id < kKeys, __LINE__, kUnit);
  mKeys[key.id].used = 0;
  mSorted = 0;
  if (mSelected == key.id) SelectFirstKey();
}

void HuegradeControl::StoreKey(const GradientKey& key) {
  FrameworkAssert(key.id >= 0 && key.id < kKeys, __LINE__, kUnit);
  mKeys[key.id] = key;
  mSorted = 0;
  mTableValid = 0;
}

bool HuegradeControl::GetKeyBySlot(int32_t slot, GradientKey& key) const {
  if (slot < 0 || slot >= kKeys) return false;
  key = mKeys[slot];
  return key.used != 0;
}

bool HuegradeControl::GetSortedKey(int32_t n, GradientKey& key) {
  if (n < 0 || n >= kKeys) return false;
  SortKeys();
  key = mKeys[mOrder[n]];
  return key.used != 0;
}

int32_t HuegradeControl::CountUsedKeys() const {
  int32_t n = 0;
  for (const GradientKey& k : mKeys) n += k.used ? 1 : 0;
  return n;
}

GradientKey HuegradeControl::GetSelectedKey() {
  if (mSelected < 0) SelectFirstKey();
  return mKeys[mSelected];
}

int32_t HuegradeControl::SelectFirstKey() {
  SortKeys();
  return mSelected = mOrder[0];
}

void HuegradeControl::SortKeys() {
  if (mSorted) return;
  // Used keys first by position, then unused ones by id. An insertion sort of 32 entries: the
  // order of keys at equal positions is the same on every build.
  auto before = [this](int32_t a, int32_t b) {
    const GradientKey &p = mKeys[a], &q = mKeys[b];
    if (p.used != q.used) return p.used > q.used;
    if (p.used) return p.position < q.position;
    return p.id < q.id;
  };
  for (int32_t i = 1; i < kKeys; ++i) {
    const int32_t v = mOrder[i];
    int32_t j = i;
    for (; j > 0 && before(v, mOrder[j - 1]); --j) mOrder[j] = mOrder[j - 1];
    mOrder[j] = v;
  }
  mSorted = 1;
}

void HuegradeControl::BuildLut() {
  SortKeys();
  int32_t n = 0;
  for (int32_t k = 0; k < kKeys && mKeys[mOrder[k]].used; ++k) {
    const GradientKey& key = mKeys[mOrder[k]];
    if (!key.keep) continue;
    constexpr double kByte = 0.00392156862745098;
    mPoints[n++] = SplinePoint{key.position, key.colour.alpha * kByte, key.colour.red * kByte,
                               key.colour.green * kByte, key.colour.blue * kByte};
  }
  ColorSpline spline;
  spline.Build(n, mPoints);
  for (int32_t i = 0; i < 256; ++i) mTable[i] = spline.Evaluate(i / 255.0);
  mTableValid = 1;
}

const PF_Pixel* HuegradeControl::GetLut() {
  if (!mTableValid) BuildLut();
  return mTable;
}

PF_Pixel HuegradeControl::LutEntry(int32_t index) { return GetLut()[std::clamp(index, 0, 255)]; }

void HuegradeControl::ApplyPreset(int32_t index) {
  PresetTable& t = Presets();
  FrameworkAssert(index >= 0 && index < t.count, __LINE__, kUnit);
  mSorted = 0;
  mTableValid = 0;
  std::memcpy(static_cast<void*>(mKeys), t.keys[index], sizeof mKeys);
  SelectFirstKey();
}

void HuegradeControl::WriteToStream(HandleWriteStream& w) const {
  w.WriteLong(mSelected);
  for (const GradientKey& k : mKeys) {
    while (w.Length() % 4) w.WriteByte(0);
    w.WriteBool(k.used != 0);
    w.WriteLong(k.id);
    w.WritePixel(k.colour);
    w.WriteDouble(k.position);
    w.WriteBool(k.keep != 0);
  }
  for (int32_t o : mOrder) w.WriteLong(o);
  w.WriteBool(mSorted != 0);
  w.WriteBool(mTableValid != 0);
  for (const PF_Pixel& p : mTable) w.WritePixel(p);
  uint8_t name[33] = {};
  name[0] = std::min<uint8_t>(mName[0], 32);
  std::memcpy(name + 1, mName + 1, name[0]);
  w.WriteBytes(name, 33);
  w.WriteByte(0);
  mPresets.Write(w);
  w.WriteRect(PF_Rect{0, 0, 0, 0});
  for (const SplinePoint& p : mPoints) {
    w.WriteDouble(p.position);
    w.WriteDouble(p.alpha);
    w.WriteDouble(p.red);
    w.WriteDouble(p.green);
    w.WriteDouble(p.blue);
  }
  w.WriteLong(kEndMark);
}

void HuegradeControl::ReadFromStream(HandleReadStream& r) {
  // Sequence data comes back from project files: every index is checked before it is followed.
  const int32_t selected = r.ReadLong();
  FrameworkAssert(selected >= -1 && selected < kKeys, __LINE__, kUnit);
  GradientKey keys[kKeys];
  for (int32_t k = 0; k < kKeys; ++k) {
    while (r.Position() % 4) r.ReadByte();
    GradientKey& key = keys[k];
    key.used = r.ReadBool() ? 1 : 0;
    key.id = r.ReadLong();
    FrameworkAssert(key.id == k, __LINE__, kUnit);
    key.colour = r.ReadPixel();
    key.position = r.ReadDouble();
    key.keep = r.ReadBool() ? 1 : 0;
  }
  int32_t order[kKeys];
  uint32_t seen = 0;
  for (int32_t& o : order) {
    o = r.ReadLong();
    FrameworkAssert(o >= 0 && o < kKeys && !(seen >> o & 1), __LINE__, kUnit);
    seen |= 1u << o;
  }
  const bool sorted = r.ReadBool(), tableValid = r.ReadBool();
  PF_Pixel table[256];
  for (PF_Pixel& p : table) p = r.ReadPixel();
  uint8_t name[33];
  r.ReadBytes(name, 33);
  FrameworkAssert(name[0] <= 32, __LINE__, kUnit);
  r.ReadByte();
  AEPopupMenu popup;
  popup.Read(r);
  PF_Rect skipped;
  r.ReadRect(skipped);
  SplinePoint points[kKeys];
  for (SplinePoint& p : points) {
    p.position = r.ReadDouble();
    p.alpha = r.ReadDouble();
    p.red = r.ReadDouble();
    p.green = r.ReadDouble();
    p.blue = r.ReadDouble();
  }
  FrameworkAssert(r.ReadLong() == kEndMark, __LINE__, kUnit);

  mSelected = selected;
  std::memcpy(static_cast<void*>(mKeys), keys, sizeof mKeys);
  std::memcpy(mOrder, order, sizeof mOrder);
  mSorted = sorted ? 1 : 0;
  mTableValid = tableValid ? 1 : 0;
  std::memcpy(mTable, table, sizeof mTable);
  mName[0] = name[0];
  std::memcpy(mName + 1, name + 1, name[0]);
  mName[name[0] + 1] = 0;
  mPresets = popup;
  std::memcpy(static_cast<void*>(mPoints), points, sizeof mPoints);
  if (mSelected == -1 || !mKeys[mSelected].used) SelectFirstKey();
}

// ---- Events -------------------------------------------------------------------------------------

HuegradeControl::Layout HuegradeControl::LayoutFor(const PF_Rect& f) const {
  Layout l;
  l.frame = f;
  l.bar =
      PF_Rect{int16_t(f.top + 2), int16_t(f.left + 6), int16_t(f.top + 16), int16_t(f.right - 6)};
  l.w = l.bar.right - l.bar.left;
  l.swatch =
      PF_Rect{int16_t(f.top + 36), int16_t(f.left + 5), int16_t(f.top + 50), int16_t(f.left + 27)};
  l.eyedropper =
      PF_Rect{int16_t(f.top + 36), int16_t(f.left + 31), int16_t(f.top + 50), int16_t(f.left + 53)};
  l.alpha =
      PF_Rect{int16_t(f.top + 36), int16_t(f.left + 57), int16_t(f.top + 44), int16_t(f.right - 5)};
  return l;
}

int32_t HuegradeControl::MarkerX(const Layout& l, const GradientKey& key) const {
  return int32_t((l.w - 1) * key.position + l.bar.left);
}

namespace {
// Clicks and drags use a frame one pixel shorter under hosts of interface version below 12.
PF_Rect EventFrame(const PF_EventExtra* e) {
  PF_Rect f = e->effect_win.current_frame;
  if (InData()->version_major < 12) f.bottom = int16_t(f.bottom - 1);
  return f;
}
}  // namespace

void HuegradeControl::OnDraw(PF_EventExtra* event) { Draw(event->effect_win.current_frame); }

bool HuegradeControl::OnClick(PF_EventExtra* event) {
  PF_DoClickEventInfo& c = event->u.do_click;
  const PF_Rect frame = EventFrame(event);
  const Layout l = LayoutFor(frame);
  const int32_t x = c.screen_point.h, y = c.screen_point.v;
  bool changed = false;
  event->evt_out_flags |= PF_EO_HANDLED_EVENT;

  PF_Rect alphaHit = l.alpha;
  InsetMacRect(alphaHit, 1, 1);
  const PF_Rect alphaInner = alphaHit;
  alphaHit.bottom = int16_t(alphaHit.bottom + 4);
  PF_Rect popupArea{int16_t(frame.top + 49), int16_t(mSaveRect.right + 8),
                    int16_t(frame.bottom - 4), int16_t(frame.right - 7)};

  if (Inside(x, y, l.bar)) {
    const double t = double(x - l.bar.left) / double(l.w - 1);
    if (AddKey(t, LutEntry(int32_t(t * 255))) < 0) WarningBeep();
    Draw(frame);
  } else if (y > l.bar.bottom && y <= l.bar.bottom + 12) {
    int32_t taken = -1;
    if (mSelected >= 0 && mKeys[mSelected].used &&
        std::abs(x - MarkerX(l, mKeys[mSelected])) <= 4) {
      taken = mSelected;
    } else {
      SortKeys();
      for (int32_t n = kKeys - 1; n >= 0 && taken < 0; --n) {
        const GradientKey& k = mKeys[mOrder[n]];
        if (!k.used || k.id == mSelected) continue;
        if (std::abs(x - MarkerX(l, k)) <= 4) taken = k.id;
      }
    }
    if (taken >= 0) {
      if (c.modifiers & kCommandModifier) {
        const int32_t copy = AddKey(mKeys[taken].position, mKeys[taken].colour);
        if (copy >= 0) taken = copy;
      }
      c.continue_refcon[0] = taken;
      c.continue_refcon[1] = x - MarkerX(l, mKeys[taken]);
      c.continue_refcon[2] = y;
      c.continue_refcon[3] = kDragKey;
      c.send_drag = 1;
      mSelected = taken;
      Draw(frame);
    }
  } else if (Inside(x, y, mSaveRect)) {
    c.continue_refcon[0] = 1;
    c.continue_refcon[3] = kDragSave;
    InvertMacRect(mSaveRect);
    c.send_drag = 1;
  } else if (Inside(x, y, l.eyedropper)) {
    PickScreenColour(l);
    changed = true;
    Draw(frame);
  } else if (Inside(x, y, popupArea)) {
    mPresets.owner = DialogParentWindow();
    ScanHuegradePresets(true);
    const int32_t k = mPresets.Track(Presets().names);
    if (k > 0) {
      std::memcpy(mName, mPresets.current, sizeof(PString));
      ApplyPreset(k - 1);
    }
    changed = true;
    Draw(frame);
  } else if (Inside(x, y, l.swatch)) {
    ChooseKeyColour();
    changed = true;
    Draw(frame);
  } else if (Inside(x, y, alphaHit)) {
    GradientKey key = GetSelectedKey();
    key.colour.alpha = uint8_t(
        std::clamp((x - alphaInner.left) * 255 / (alphaInner.right - alphaInner.left), 0, 255));
    StoreKey(key);
    c.continue_refcon[0] = key.id;
    c.continue_refcon[3] = kDragAlpha;
    c.send_drag = 1;
    changed = true;
    Draw(frame);
  }
  return changed;
}

bool HuegradeControl::OnDrag(PF_EventExtra* event) {
  PF_DoClickEventInfo& c = event->u.do_click;
  const PF_Rect frame = EventFrame(event);
  const Layout l = LayoutFor(frame);
  const int32_t x = c.screen_point.h, y = c.screen_point.v;
  event->evt_out_flags |= PF_EO_HANDLED_EVENT;
  const intptr_t slot = c.continue_refcon[0];
  switch (c.continue_refcon[3]) {
    case kDragKey: {
      FrameworkAssert(slot >= 0 && slot < kKeys, __LINE__, kUnit);
      GradientKey key = mKeys[slot];
      if (c.last_time && !key.keep) {
        RemoveKey(key);
      } else {
        const int32_t p = std::clamp(x - l.bar.left - int32_t(c.continue_refcon[1]), 0, l.w - 1);
        key.position = double(p) / double(l.w - 1);
        key.keep = (y - int32_t(c.continue_refcon[2]) <= 6 || CountUsedKeys() < 2) ? 1 : 0;
        StoreKey(key);
      }
      Draw(frame);
      return true;
    }
    case kDragAlpha: {
      FrameworkAssert(slot >= 0 && slot < kKeys, __LINE__, kUnit);
      PF_Rect inner = l.alpha;
      InsetMacRect(inner, 1, 1);
      GradientKey key = mKeys[slot];
      const int32_t span = std::max(inner.right - inner.left - 1, 1);
      key.colour.alpha = uint8_t(std::clamp((x - inner.left) * 255 / span, 0, 255));
      StoreKey(key);
      Draw(frame);
      return true;
    }
    case kDragSave: {
      const bool inside = Inside(x, y, mSaveRect);
      if (inside != (c.continue_refcon[0] != 0)) {
        InvertMacRect(mSaveRect);
        c.continue_refcon[0] = inside ? 1 : 0;
      }
      if (c.last_time) {
        if (inside) InvertMacRect(mSaveRect), SavePreset();
      }
      return false;
    }
    default:
      return false;
  }
}

void HuegradeControl::PickScreenColour(const Layout& l) {
  PF_Rect swatch = l.swatch;
  InsetMacRect(swatch, 2, 2);
  PF_Pixel picked{};
  if (!huegrade_platform::PickScreenPixel(Module().event_dc, swatch, picked)) return;
  GradientKey key = GetSelectedKey();
  key.colour = PF_Pixel{255, picked.red, picked.green, picked.blue};
  StoreKey(key);
}

void HuegradeControl::ChooseKeyColour() {
  GradientKey key = GetSelectedKey();
  void* owner = nullptr;
  Utils()->get_platform_data(InData()->effect_ref, PF_PlatData_MAIN_WND, &owner);
  PF_Pixel colour = key.colour;
  if (!huegrade_platform::ChooseColour(owner, colour, SharedCustomColors())) return;
  key.colour = PF_Pixel{255, colour.red, colour.green, colour.blue};
  StoreKey(key);
}

void HuegradeControl::SavePreset() {
  char folder[260];
  PresetsFolderPath(folder);
  char path[260] = "", file[256] = "";
  char name[257];
  std::memcpy(name, mName + 1, mName[0]);
  name[mName[0]] = 0;
  if (!huegrade_platform::AskSavePath(DialogParentWindow(), folder, name, path, sizeof path, file,
                                      sizeof file))
    return;
  if (!WritePresetFile(path, mKeys)) {
    WarningBeep();
    return;
  }
  SetPresetName(file);
  Presets().scanned = false;
}

void HuegradeControl::Draw(const PF_Rect& frame) {
  EnsurePresetsScanned(true);
  void* dc = Module().event_dc;
  // The link and the popup's label in the control's own small font, not the window's.
  struct LabelFont {
    void* dc;
    void* selected;
    ~LabelFont() { huegrade_platform::RestoreFont(dc, selected); }
  } font{dc, huegrade_platform::SelectLabelFont(dc)};
  const int32_t textWidth = huegrade_platform::TextWidth(dc, "Save");
  mSaveRect = PF_Rect{int16_t(frame.top + 50), int16_t(frame.left + 23), int16_t(frame.top + 63),
                      int16_t(frame.left + 23 + textWidth + 2)};
  mPresets.area = PF_Rect{int16_t(frame.top + 49), int16_t(mSaveRect.right + 8),
                          int16_t(frame.bottom - 4), int16_t(frame.right - 7)};
  if (huegrade_platform::DrawControl(dc, *this, frame, mSaveRect)) mPresets.Draw();
}

}  // namespace aelib
