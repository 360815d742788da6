#include "platform/movie/Effects.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "platform/toolbox/Div255.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"

namespace {

constexpr EffectParameterInfo kBrightnessContrastParameters[] = {
    {kBrightnessParameter, "Brightness", -100, 100, 0},
    {kContrastParameter, "Contrast", -100, 100, 0},
};

// The one list of effects: the effects list, the dialog and the decompressor look here.
const EffectInfo kEffectTable[] = {
    {kCrossFadeEffectType, "Cross Fade", 2, nullptr, 0},
    {kBrightnessContrastEffectType, "Brightness and Contrast", 1, kBrightnessContrastParameters, 2},
};

// A source pixel, transparent black outside the source.
inline const UInt8* SourcePixel(const EffectSourceView& s, SInt32 x, SInt32 y) {
  static const UInt8 kNone[4] = {0, 0, 0, 0};
  if (s.pixels == nullptr || x >= s.width || y >= s.height) return kNone;
  return s.pixels + size_t(y) * s.rowBytes + size_t(x) * 4;
}

// Rounded to the nearest, halves away from zero: the same on every build.
inline SInt32 RoundedDiv100(SInt32 v) { return (v >= 0 ? v + 50 : v - 50) / 100; }

void CrossFade(const EffectSourceView* s, SInt32 progress, UInt8* dst, size_t dstRowBytes,
               SInt32 width, SInt32 height) {
  // round(255 p) for p = progress / 65536.
  const uint32_t w = (uint32_t(progress) * 255u + 32768u) >> 16;
  for (SInt32 y = 0; y < height; ++y) {
    UInt8* out = dst + size_t(y) * dstRowBytes;
    for (SInt32 x = 0; x < width; ++x, out += 4) {
      const UInt8* a = SourcePixel(s[0], x, y);
      const UInt8* b = SourcePixel(s[1], x, y);
      for (int c = 0; c < 4; ++c) out[c] = UInt8(pixel::Mix(b[c], a[c], w));
    }
  }
}

void BrightnessContrast(const EffectSourceView* s, const std::vector<SInt32>& values, UInt8* dst,
                        size_t dstRowBytes, SInt32 width, SInt32 height) {
  const SInt32 offset = RoundedDiv100(255 * values[0]), gain = 100 + values[1];
  UInt8 table[256];
  for (SInt32 v = 0; v < 256; ++v) {
    const SInt32 r = 128 + RoundedDiv100((v - 128) * gain) + offset;
    table[v] = UInt8(r < 0 ? 0 : r > 255 ? 255 : r);
  }
  for (SInt32 y = 0; y < height; ++y) {
    UInt8* out = dst + size_t(y) * dstRowBytes;
    for (SInt32 x = 0; x < width; ++x, out += 4) {
      const UInt8* a = SourcePixel(s[0], x, y);
      out[0] = table[a[0]];  // B, G, R
      out[1] = table[a[1]];
      out[2] = table[a[2]];
      out[3] = a[3];
    }
  }
}

struct OpenDialog {
  ParameterDialogModel model;
  QTAtomContainer parameters = nullptr;
  QTParameterDialogCallback callback = nullptr;
};
std::map<QTParameterDialog, std::unique_ptr<OpenDialog>>& Dialogs() {
  static std::map<QTParameterDialog, std::unique_ptr<OpenDialog>> dialogs;
  return dialogs;
}
QTParameterDialog gNextDialog = 1;

std::deque<ParameterDialogAction>& Script() {
  static std::deque<ParameterDialogAction> script;
  return script;
}

void UseItem(ParameterDialogModel& model, SInt16 item) {
  if (item == kParameterDialogOK) model.result = ParameterDialogModel::kConfirmed;
  if (item == kParameterDialogCancel) model.result = ParameterDialogModel::kCancelled;
}

// The headless dialog: the queued actions are the user.
class HeadlessParameterDialog : public ParameterDialogBackend {
 public:
  void Open(QTParameterDialog, ParameterDialogModel&) override {}
  void Close(QTParameterDialog) override {}
  void HandleEvent(QTParameterDialog, ParameterDialogModel& model, const EventRecord& event,
                   SInt16 itemHit) override {
    if (itemHit != 0) return UseItem(model, itemHit);
    if (event.what != 0 || model.result != ParameterDialogModel::kOpen) return;
    if (Script().empty()) return UseItem(model, kParameterDialogCancel);
    const ParameterDialogAction a = Script().front();
    Script().pop_front();
    switch (a.kind) {
      case ParameterDialogAction::kChooseEffect:
        for (size_t i = 0; i < model.effects.size(); ++i)
          if (model.effects[i]->type == a.code) model.Choose(i);
        break;
      case ParameterDialogAction::kSetValue:
        for (SInt16 i = 0; i < model.Chosen().parameterCount; ++i)
          if (model.Chosen().parameters[i].code == a.code) model.SetValue(size_t(i), a.value);
        break;
      case ParameterDialogAction::kUseItem:
        UseItem(model, SInt16(a.value));
        break;
    }
  }
  void RunEvents() override {
    for (QTParameterDialog d : OpenParameterDialogs()) {
      EventRecord null{};
      DeliverParameterDialogEvent(d, null, 0);
    }
  }
};

ParameterDialogBackend& Headless() {
  static HeadlessParameterDialog headless;
  return headless;
}
ParameterDialogBackend*& Backend() {
  static ParameterDialogBackend* backend = &Headless();
  return backend;
}

// Sets (or adds) the root atom's 4 bytes.
OSErr PutRootWord(QTAtomContainer c, OSType type, UInt32 value) {
  UInt8 bytes[4];
  WriteBE32(bytes, value);
  QTAtom atom = QTFindChildByID(c, kParentAtomIsContainer, type, 1, nullptr);
  if (atom != 0) return QTSetAtomData(c, atom, 4, bytes);
  return QTInsertChild(c, kParentAtomIsContainer, type, 1, 0, 4, bytes, nullptr);
}

}  // namespace

size_t EffectCount() { return sizeof kEffectTable / sizeof kEffectTable[0]; }
const EffectInfo* EffectAt(size_t i) { return i < EffectCount() ? &kEffectTable[i] : nullptr; }
const EffectInfo* FindEffectInfo(OSType type) {
  for (const EffectInfo& e : kEffectTable)
    if (e.type == type) return &e;
  return nullptr;
}

bool ReadEffectParameters(const EffectInfo& effect, const UInt8* description, size_t size,
                          std::vector<SInt32>& values, ErrorText& why) {
  values.clear();
  for (SInt16 i = 0; i < effect.parameterCount; ++i) {
    const EffectParameterInfo& p = effect.parameters[i];
    const UInt8* data = nullptr;
    SInt32 length = 0;
    SInt32 v = p.standard;
    if (FindRootAtomInBytes(description, size, p.code, 1, &data, &length)) {
      if (length != 4) {
        why = ErrorText("effect {}: parameter {} holds {} bytes, 4 needed", TagText(effect.type),
                        TagText(p.code), length);
        return false;
      }
      v = SInt32(ReadBE32(data));
      if (v < p.minimum || v > p.maximum) {
        why = ErrorText("effect {}: parameter {} {}, {} to {} allowed", TagText(effect.type),
                        TagText(p.code), v, p.minimum, p.maximum);
        return false;
      }
    }
    values.push_back(v);
  }
  return true;
}

void RenderEffect(const EffectInfo& effect, const EffectSourceView* sources, SInt32 progress,
                  const std::vector<SInt32>& values, UInt8* dst, size_t dstRowBytes, SInt32 width,
                  SInt32 height) {
  if (progress < 0) progress = 0;
  if (progress > 65536) progress = 65536;
  if (effect.type == kCrossFadeEffectType)
    CrossFade(sources, progress, dst, dstRowBytes, width, height);
  else if (effect.type == kBrightnessContrastEffectType)
    BrightnessContrast(sources, values, dst, dstRowBytes, width, height);
}

OSErr QTGetEffectsList(QTAtomContainer* returnedList, SInt32 minSources, SInt32 maxSources,
                       UInt32 getOptions) {
  (void)getOptions;
  if (returnedList) *returnedList = nullptr;
  if (returnedList == nullptr || minSources < 0 || minSources > maxSources) return paramErr;
  QTAtomContainer list = nullptr;
  OSErr err = QTNewAtomContainer(&list);
  if (err != noErr) return err;
  QTAtomID index = 0;
  for (const EffectInfo& e : kEffectTable) {
    if (e.sources < minSources || e.sources > maxSources) continue;
    ++index;
    UInt8 type[4];
    WriteBE32(type, e.type);
    err = QTInsertChild(list, kParentAtomIsContainer, kEffectNameAtom, index, 0,
                        SInt32(std::strlen(e.name)), e.name, nullptr);
    if (err == noErr)
      err =
          QTInsertChild(list, kParentAtomIsContainer, kEffectTypeAtom, index, 0, 4, type, nullptr);
    if (err != noErr) {
      QTDisposeAtomContainer(list);
      return err;
    }
  }
  *returnedList = list;
  return noErr;
}

namespace {

// The rectangle a picture of this frame fills when scaled to fit width x height, centred; empty
// for an empty frame. Whole-number arithmetic so every build places the picture alike.
Rect FitRect(const Rect& frame, SInt32 width, SInt32 height) {
  const SInt32 pw = SInt32(frame.right) - frame.left, ph = SInt32(frame.bottom) - frame.top;
  if (pw <= 0 || ph <= 0) return Rect{0, 0, 0, 0};
  SInt32 w = width, h = SInt32((SInt64(ph) * width + pw / 2) / pw);
  if (h > height) {
    h = height;
    w = SInt32((SInt64(pw) * height + ph / 2) / ph);
  }
  w = w < 1 ? 1 : w;
  h = h < 1 ? 1 : h;
  const SInt16 left = SInt16((width - w) / 2), top = SInt16((height - h) / 2);
  return Rect{top, left, SInt16(top + h), SInt16(left + w)};
}

// The picture drawn into `fit` of the width x height pixels. False when it cannot be drawn (no
// memory for the world, or a damaged picture, which leaves what was drawn before).
bool DrawPreviewPicture(PicHandle pic, const Rect& fit, SInt32 width, SInt32 height,
                        std::vector<UInt8>& bgra) {
  bgra.assign(size_t(width) * size_t(height) * 4, 0);
  if (pic == nullptr) return false;
  const Rect all{0, 0, SInt16(height), SInt16(width)};
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  GWorldPtr world = nullptr;
  if (NewGWorldFromPtr(&world, k32BGRAPixelFormat, &all, nullptr, nullptr, 0,
                       reinterpret_cast<Ptr>(bgra.data()), width * 4) != noErr ||
      world == nullptr)
    return false;
  SetGWorld(world, nullptr);
  DrawPicture(pic, &fit);
  const bool drawn = QDError() == noErr;
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  return drawn;
}

}  // namespace

bool RenderParameterDialogPreview(const ParameterDialogModel& model, SInt32 width, SInt32 height,
                                  std::vector<UInt8>& bgra) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    bgra.clear();
    return false;
  }
  bgra.assign(size_t(width) * size_t(height) * 4, 0);
  Rect frame{};
  if (model.effects.empty() || model.previews[0] == nullptr ||
      GetPictureFrame(model.previews[0], &frame) != noErr)
    return false;
  // Both sources in the first one's place; the bars beside it stay black, outside the effect.
  const Rect fit = FitRect(frame, width, height);
  if (fit.right <= fit.left) return false;
  const EffectInfo& effect = model.Chosen();
  const size_t rowBytes = size_t(width) * 4;
  const size_t origin = size_t(fit.top) * rowBytes + size_t(fit.left) * 4;
  std::vector<UInt8> pixels[2];
  EffectSourceView sources[2];
  for (int k = 0; k < 2 && k < effect.sources; ++k) {
    DrawPreviewPicture(model.previews[k], fit, width, height, pixels[k]);
    // Pictures without alpha draw it as 0; the frames they show are opaque.
    for (size_t i = 3; i < pixels[k].size(); i += 4) pixels[k][i] = 0xFF;
    sources[k] = EffectSourceView{pixels[k].data() + origin, rowBytes, fit.right - fit.left,
                                  fit.bottom - fit.top};
  }
  RenderEffect(effect, sources, 32768, model.values, bgra.data() + origin, rowBytes,
               fit.right - fit.left, fit.bottom - fit.top);
  for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0xFF;
  return true;
}

bool ParameterDialogModel::Choose(size_t index) {
  if (index >= effects.size()) return false;
  chosen = index;
  values.clear();
  for (SInt16 i = 0; i < effects[index]->parameterCount; ++i)
    values.push_back(effects[index]->parameters[i].standard);
  return true;
}

bool ParameterDialogModel::SetValue(size_t parameter, SInt32 value) {
  if (effects.empty() || parameter >= values.size()) return false;
  const EffectParameterInfo& p = Chosen().parameters[parameter];
  values[parameter] = value < p.minimum ? p.minimum : value > p.maximum ? p.maximum : value;
  return true;
}

OSErr QTCreateStandardParameterDialog(QTAtomContainer effectList, QTAtomContainer parameters,
                                      UInt32 dialogOptions, QTParameterDialog* createdDialog) {
  (void)dialogOptions;
  if (createdDialog) *createdDialog = 0;
  if (effectList == nullptr || parameters == nullptr || createdDialog == nullptr) return paramErr;
  auto d = std::make_unique<OpenDialog>();
  d->parameters = parameters;
  const SInt16 count = QTCountChildrenOfType(effectList, kParentAtomIsContainer, kEffectTypeAtom);
  for (SInt16 i = 1; i <= count; ++i) {
    QTAtom atom =
        QTFindChildByIndex(effectList, kParentAtomIsContainer, kEffectTypeAtom, i, nullptr);
    SInt32 size = 0;
    Ptr data = nullptr;
    if (QTGetAtomDataPtr(effectList, atom, &size, &data) != noErr || size != 4) continue;
    if (const EffectInfo* e = FindEffectInfo(ReadBE32(reinterpret_cast<const UInt8*>(data))))
      d->model.effects.push_back(e);
  }
  if (d->model.effects.empty()) return paramErr;
  // Start from the description's effect and values where it has them.
  size_t first = 0;
  QTAtom what = QTFindChildByID(parameters, kParentAtomIsContainer, kEffectWhatAtom, 1, nullptr);
  SInt32 size = 0;
  Ptr data = nullptr;
  if (what != 0 && QTGetAtomDataPtr(parameters, what, &size, &data) == noErr && size == 4)
    for (size_t i = 0; i < d->model.effects.size(); ++i)
      if (d->model.effects[i]->type == ReadBE32(reinterpret_cast<const UInt8*>(data))) first = i;
  d->model.Choose(first);
  {
    std::vector<SInt32> kept;
    ErrorText why;
    HLock(parameters);
    if (ReadEffectParameters(d->model.Chosen(), reinterpret_cast<const UInt8*>(*parameters),
                             size_t(GetHandleSize(parameters)), kept, why))
      d->model.values = kept;
    HUnlock(parameters);
  }
  const QTParameterDialog id = gNextDialog++;
  ParameterDialogModel& model = d->model;
  Dialogs()[id] = std::move(d);
  Backend()->Open(id, model);
  *createdDialog = id;
  return noErr;
}

OSErr SetParameterDialogCallback(QTParameterDialog dialog, QTParameterDialogCallback callback) {
  auto it = Dialogs().find(dialog);
  if (it == Dialogs().end()) return paramErr;
  it->second->callback = callback;
  return noErr;
}

OSErr QTStandardParameterDialogDoAction(QTParameterDialog dialog, SInt32 action, void* params) {
  auto it = Dialogs().find(dialog);
  if (it == Dialogs().end() || params == nullptr) return paramErr;
  ParameterDialogModel& model = it->second->model;
  switch (action) {
    case pdActionSetPreviewPicture: {
      const auto* p = static_cast<const QTParamPreviewRecord*>(params);
      if (p->sourceID < 1 || p->sourceID > 2) return paramErr;
      model.previews[p->sourceID - 1] = p->sourcePicture;
      Backend()->Refresh(dialog);
      return noErr;
    }
    case pdActionModelessCallback: {
      const auto* e = static_cast<const QTParamDialogEventRecord*>(params);
      if (e->theEvent == nullptr) return paramErr;
      Backend()->HandleEvent(dialog, model, *e->theEvent, e->itemHit);
      return noErr;
    }
    default:
      return paramErr;
  }
}

OSErr QTIsStandardParameterDialogEvent(EventRecord* event, QTParameterDialog dialog) {
  (void)event;
  auto it = Dialogs().find(dialog);
  if (it == Dialogs().end()) return paramErr;
  OpenDialog& d = *it->second;
  if (d.model.result == ParameterDialogModel::kCancelled) return userCanceledErr;
  if (d.model.result != ParameterDialogModel::kConfirmed) return noErr;
  const EffectInfo& e = d.model.Chosen();
  OSErr err = PutRootWord(d.parameters, kEffectWhatAtom, e.type);
  for (SInt16 i = 0; err == noErr && i < e.parameterCount; ++i)
    err = PutRootWord(d.parameters, e.parameters[i].code, UInt32(d.model.values[size_t(i)]));
  return err != noErr ? err : OSErr(codecParameterDialogConfirm);
}

OSErr QTDismissStandardParameterDialog(QTParameterDialog dialog) {
  auto it = Dialogs().find(dialog);
  if (it == Dialogs().end()) return paramErr;
  Backend()->Close(dialog);
  Dialogs().erase(it);
  return noErr;
}

void RunParameterDialogEvents() { Backend()->RunEvents(); }

ParameterDialogBackend* SetParameterDialogBackend(ParameterDialogBackend* backend) {
  ParameterDialogBackend* previous = Backend();
  Backend() = backend != nullptr ? backend : &Headless();
  return previous;
}

void DeliverParameterDialogEvent(QTParameterDialog dialog, EventRecord& event, SInt16 itemHit) {
  auto it = Dialogs().find(dialog);
  if (it == Dialogs().end() || it->second->callback == nullptr) return;
  it->second->callback(&event, dialog, itemHit);
}

std::vector<QTParameterDialog> OpenParameterDialogs() {
  std::vector<QTParameterDialog> open;
  for (const auto& d : Dialogs()) open.push_back(d.first);
  return open;
}

ParameterDialogModel* FindParameterDialog(QTParameterDialog dialog) {
  auto it = Dialogs().find(dialog);
  return it == Dialogs().end() ? nullptr : &it->second->model;
}

void QueueParameterDialogActions(const std::vector<ParameterDialogAction>& actions) {
  Script().insert(Script().end(), actions.begin(), actions.end());
}

void ClearParameterDialogActions() { Script().clear(); }
