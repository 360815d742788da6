/*
 * Hosts effect plug-ins: it fills the in-data and callback tables, sends commands to the plug-in's
 * entry, and serves the requests made while a command runs. SetUp comes first, since the
 * parameters it makes the plug-in add are what BuildParams copies into the list for later
 * commands. Send wraps a command with locked data handles, a fault guard and the taking over of
 * out-data. Callbacks find their host through effect_ref, or through gCurrent where the signature
 * carries no ref, so gCurrent must name the host whose plug-in is running. Handles and worlds
 * given out stay owned by the host's tables.
 */
#include "effects/EffectHost.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "effects/EffectWorlds.h"
#include "effects/PlugInGuard.h"
#include "pixel/common/ColourModels.h"
#include "pixel/common/RowBands.h"

namespace {
// Set by the constructor and again before a plug-in is entered; NewHandleHolding and DisposeHeld
// swap it for a moment and put it back.
EffectHost* gCurrent = nullptr;

// The colour block, by the host's formulas: HLS in 16.16 fixed point, hue in degrees.
PF_Err PF_CALL RGBtoHLS(PF_EffectRef, PF_Pixel* p, PF_HLS_Pixel hls) {
  float h = 0, s = 0, l = 0;
  pixel::RGBToHSL(RGBColor{p->red, p->green, p->blue}, h, s, l);
  // The array order is hue, lightness, saturation, while RGBToHSL gives saturation before
  // lightness; HLStoRGB swaps them back the same way. A lightness of 0.5 is stored as 32768.
  hls[0] = PF_Fixed(double(h) * 65536.0);
  hls[1] = PF_Fixed(double(l) * 65536.0);
  hls[2] = PF_Fixed(double(s) * 65536.0);
  return PF_Err_NONE;
}

PF_Err PF_CALL HLStoRGB(PF_EffectRef, PF_HLS_Pixel hls, PF_Pixel* p) {
  RGBColor rgb{0, 0, 0};
  pixel::HSLToRGB(float(hls[0] / 65536.0), float(hls[2] / 65536.0), float(hls[1] / 65536.0), rgb);
  p->red = uint8_t(rgb.red);
  p->green = uint8_t(rgb.green);
  p->blue = uint8_t(rgb.blue);
  return PF_Err_NONE;
}

double Limit(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Each component is limited before it is scaled to 16.16, so rounding in the weights cannot carry
// it past its end value. Pure red gives an i of 0.596, which is cut to 0.5959 and stored as 39052.
PF_Err PF_CALL RGBtoYIQ(PF_EffectRef, PF_Pixel* p, PF_YIQ_Pixel yiq) {
  const double r = p->red / 255.0, g = p->green / 255.0, b = p->blue / 255.0;
  const float y = float(0.299 * r + 0.587 * g + 0.114 * b);
  const float i = float(0.596 * r - 0.274 * g - 0.322 * b);
  const double q = 0.211 * r - 0.523 * g + 0.312 * b;
  yiq[0] = PF_Fixed(Limit(y, 0, 1) * 65536.0);
  yiq[1] = PF_Fixed(Limit(i, -0.5959, 0.5959) * 65536.0);
  yiq[2] = PF_Fixed(Limit(q, -0.5227, 0.5227) * 65536.0);
  return PF_Err_NONE;
}

// Many YIQ triples lie outside the RGB cube. The limit to 0..255 has to come before the cast,
// because converting an out-of-range double to uint8_t is undefined in C++.
PF_Err PF_CALL YIQtoRGB(PF_EffectRef, PF_YIQ_Pixel yiq, PF_Pixel* p) {
  const double y = yiq[0] / 65536.0, i = yiq[1] / 65536.0, q = yiq[2] / 65536.0;
  p->red = uint8_t(Limit((y + 0.956 * i + 0.621 * q) * 255, 0, 255));
  p->green = uint8_t(Limit((y - 0.272 * i - 0.647 * q) * 255, 0, 255));
  p->blue = uint8_t(Limit((y - 1.106 * i + 1.703 * q) * 255, 0, 255));
  return PF_Err_NONE;
}

// The result is in hundredths of a 0 to 255 level, so a pixel with only red at 255 gives about
// 14790.
PF_Err PF_CALL Luminance(PF_EffectRef, PF_Pixel* p, int32_t* out) {
  *out = int32_t((0.58 * p->red + 0.31 * p->green + 0.11 * p->blue) / 255 * 25500);
  return PF_Err_NONE;
}

// Maps degrees to a byte-like scale, 360 to about 255, and cuts the fraction off. A hue of 120
// degrees comes to 84.99999 and so gives 84.
PF_Err PF_CALL Hue(PF_EffectRef ref, PF_Pixel* p, int32_t* out) {
  PF_HLS_Pixel hls;
  RGBtoHLS(ref, p, hls);
  *out = int32_t(hls[0] / 65536.0 * double(0.7083333f));
  return PF_Err_NONE;
}

// The midpoint of the largest and smallest channel, rounded down: channels 200, 100 and 50 give
// (200 + 50) >> 1 = 125.
PF_Err PF_CALL Lightness(PF_EffectRef, PF_Pixel* p, int32_t* out) {
  const int mx = std::max<int>(p->red, std::max(p->green, p->blue)),
            mn = std::min<int>(p->red, std::min(p->green, p->blue));
  *out = (mx + mn) >> 1;
  return PF_Err_NONE;
}

// The spread around the midpoint l, as a share of the largest spread possible at that lightness,
// scaled to 255. For channels 200, 100 and 50, l is 125 and the result is (125 - 50) / 125 * 255 =
// 153.
PF_Err PF_CALL Saturation(PF_EffectRef, PF_Pixel* p, int32_t* out) {
  const int mx = std::max<int>(p->red, std::max(p->green, p->blue)),
            mn = std::min<int>(p->red, std::min(p->green, p->blue));
  const int l = (mx + mn) >> 1;
  // These two values of l would make a divisor below zero-valued, l itself or 255 - l, so they are
  // answered before the divisions.
  if (l == 0 || l == 255)
    *out = 255;
  else if (l <= 127)
    *out = int32_t(double(l - mn) / l * 255);
  else
    *out = int32_t(double(mx - l) / (255 - l) * 255);
  return PF_Err_NONE;
}

// The C library's routines with the table's calling convention.
double PF_CALL Atan(double x) { return std::atan(x); }
double PF_CALL Atan2(double y, double x) { return std::atan2(y, x); }
double PF_CALL Ceil(double x) { return std::ceil(x); }
double PF_CALL Cos(double x) { return std::cos(x); }
double PF_CALL Exp(double x) { return std::exp(x); }
double PF_CALL Fabs(double x) { return std::fabs(x); }
double PF_CALL Floor(double x) { return std::floor(x); }
double PF_CALL Fmod(double x, double y) { return std::fmod(x, y); }
double PF_CALL Hypot(double x, double y) { return std::hypot(x, y); }
double PF_CALL Log(double x) { return std::log(x); }
double PF_CALL Log10(double x) { return std::log10(x); }
double PF_CALL Pow(double x, double y) { return std::pow(x, y); }
double PF_CALL Sin(double x) { return std::sin(x); }
double PF_CALL Sqrt(double x) { return std::sqrt(x); }
double PF_CALL Tan(double x) { return std::tan(x); }
double PF_CALL Asin(double x) { return std::asin(x); }
double PF_CALL Acos(double x) { return std::acos(x); }
char* PF_CALL Strcpy(char* d, const char* s) { return std::strcpy(d, s); }

// A world's pixel, or null outside it.
PF_Pixel* PixelOf(const PF_EffectWorld* w, int x, int y) {
  // The callers' loops lean on this test for clipping: they may walk a rectangle larger than the
  // world and skip the nulls.
  if (!w->data || x < 0 || y < 0 || x >= w->width || y >= w->height) return nullptr;
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(w->data) +
                                     intptr_t(y) * w->rowbytes + intptr_t(x) * 4);
}

// The fewest rows a band of a whole-world pixel callback is given.
constexpr int32_t kMinPixelBandRows = 16;

// The fields run top, left, bottom, right and are 16 bits wide, so a side above 32767 would not
// fit. NewWorld refuses such sides for that reason.
PF_Rect WholeRect(const PF_EffectWorld* w) {
  return PF_Rect{0, 0, int16_t(w->height), int16_t(w->width)};
}

}  // namespace

// The handle callbacks receive no effect_ref, so this is their way to the host. It is null when
// the current host has been destroyed and no other has taken its place.
EffectHost* CurrentEffectHost() { return gCurrent; }

// ---- EffectHost ------------------------------------------------------------------------------

EffectHost::EffectHost(int width, int height) {
  gCurrent = this;
  InstallCallbacks();
  mInData.utils = &mUtils;
  // The plug-in passes this value back as the first argument of its callbacks, and From turns it
  // into the host again.
  mInData.effect_ref = reinterpret_cast<PF_EffectRef>(this);
  mInData.quality = PF_Quality_HI;
  mInData.version_major = 11;
  mInData.version_minor = 1;
  mInData.serial_num = 12345;
  // Four characters packed with the first in the highest byte, built by shifts so that the value
  // does not depend on how a compiler treats multi-character literals.
  mInData.appl_id = int32_t(('Z' << 24) | ('T' << 16) | ('R' << 8) | 'P');
  mInData.what_cpu = 3;
  // Placeholders until the first frame set-up gives the layer's times.
  mInData.current_time = 1152;
  // Times count in units of 1/time_scale second: a step of 128 at a scale of 3072 is 1/24 second.
  mInData.time_step = 128;
  mInData.total_time = 22973;
  mInData.local_time_step = 128;
  mInData.time_scale = 3072;
  SetFrame(width, height);
  SetDownsample(1, 1, 1, 1);
  SetPixelAspect(1, 1);
}

EffectHost::~EffectHost() {
  // Another host may have become current since; its claim must survive the end of this one.
  if (gCurrent == this) gCurrent = nullptr;
}

// Fills the tables that mInData carries to the plug-in. A new callback has to be entered here
// before a plug-in can reach it.
void EffectHost::InstallCallbacks() {
  PF_InteractCallbacks& inter = mInData.inter;
  inter.checkout_param = CheckoutParam;
  inter.checkin_param = CheckinParam;
  inter.add_param = AddParam;
  inter.abort = Abort;
  inter.progress = Progress;
  inter.register_ui = RegisterUI;
  // Audio requests are answered with success but deliver nothing, so a plug-in that makes them can
  // carry on.
  inter.checkout_layer_audio = NothingToDo;
  inter.checkin_layer_audio = NothingToDo;
  inter.get_audio_data = NothingToDo;

  PF_UtilCallbacks& u = mUtils;
  // A slot that is not served still points at a real function: the plug-in gets
  // PF_Err_INVALID_CALLBACK instead of jumping through a null pointer.
  u.begin_sampling = u.get_batch_func = u.end_sampling = u.composite_rect = Unsupported;
  u.reserved17 = u.reserved18 = u.reserved26 = Unsupported;
  u.subpixel_sample = u.area_sample = SubpixelSample;
  u.blend = Blend;
  u.convolve = Convolve;
  u.copy = Copy;
  u.fill = Fill;
  u.gaussian_kernel = GaussianKernel;
  u.iterate = Iterate;
  u.premultiply = Premultiply;
  u.premultiply_color = PremultiplyColor;
  u.new_world = NewWorld;
  u.get_world_port = GetWorldPort;
  u.dispose_world = DisposeWorld;
  u.transfer_rect = TransferRect;
  u.transform_world = TransformWorld;
  u.host_new_handle = NewHandle;
  u.host_lock_handle = LockHandle;
  u.host_unlock_handle = UnlockHandle;
  u.host_dispose_handle = DisposeHandle;
  u.get_callback_addr = GetCallbackAddr;
  // This table and the colour table below are filled by position, so the order must follow the
  // order of the fields in their declarations.
  u.ansi = PF_ANSICallbacks{Atan,  Atan2, Ceil, Cos,  Exp, Fabs,    Floor,  Fmod, Hypot, Log,
                            Log10, Pow,   Sin,  Sqrt, Tan, Sprintf, Strcpy, Asin, Acos,  nullptr};
  u.colorCB = PF_ColorCallbacks{RGBtoHLS,  HLStoRGB, RGBtoYIQ,  YIQtoRGB,
                                Luminance, Hue,      Lightness, Saturation};
  u.get_platform_data = GetPlatformData;
  u.get_event_platform_data = GetEventPlatformData;
  u.host_get_handle_size = GetHandleSize;
}

namespace {

// The guard runs a function that takes a single context pointer, so the entry's arguments and its
// result travel together in this record.
struct EntryCall {
  PF_EffectEntry entry;
  PF_Cmd cmd;
  PF_InData* in;
  PF_OutData* out;
  PF_ParamList params;
  PF_EffectWorld* output;
  void* extra;
  PF_Err result;
};

// Runs inside RunGuarded. The result is written only when the entry returns normally; after a
// fault the record still holds its starting value.
void CallEntry(void* context) {
  auto& c = *static_cast<EntryCall*>(context);
  c.result = c.entry(c.cmd, c.in, c.out, c.params, c.output, c.extra);
}

}  // namespace

// Returns true when the entry came back, whatever error code it gave, and false when it faulted.
// In the second case result is kEffectCrashed and mLastCrash holds the description of the fault.
bool EffectHost::CallGuarded(PF_EffectEntry entry, PF_Cmd cmd, PF_EffectWorld* output, void* extra,
                             PF_Err& result) {
  gCurrent = this;
  EntryCall call{entry, cmd, &mInData, &mOutData, Params(), output, extra, PF_Err_NONE};
  PlugInFault fault;
  if (RunGuarded(CallEntry, &call, fault)) {
    result = call.result;
    return true;
  }
  mLastCrash = DescribePlugInFault(fault);
  result = kEffectCrashed;
  return false;
}

// The plain form: the entry's code comes back at full width, no handles are locked and the
// out-data is left unread. The flag from CallGuarded can be dropped because a fault already shows
// in result.
PF_Err EffectHost::Call(PF_EffectEntry entry, PF_Cmd cmd, PF_EffectWorld* output, void* extra) {
  PF_Err result = PF_Err_NONE;
  CallGuarded(entry, cmd, output, extra, result);
  return result;
}

// The full form of a command. The order matters: lock the data handles, call, unlock them, and
// only then take the plug-in's out-data, so that the unlocks fall on the handles that were locked.
PF_Err EffectHost::Send(PF_EffectEntry entry, PF_Cmd cmd, PF_EffectWorld* output, void* extra) {
  // Needed before the locks, since LockHandle looks the block up in the current host; CallGuarded
  // would set it too late.
  gCurrent = this;
  PF_Handle* const kept[] = {&mInData.global_data, &mInData.sequence_data, &mInData.frame_data};
  for (PF_Handle* h : kept)
    if (*h) LockHandle(*h);
  PF_Err raw = PF_Err_NONE;
  const bool returned = CallGuarded(entry, cmd, output, extra, raw);
  // Unlocking also happens after a crash, so the lock counts stay paired. A handle the plug-in
  // disposed of during the call is no longer found, and UnlockHandle passes over it.
  for (PF_Handle* h : kept)
    if (*h) UnlockHandle(*h);
  // A crashed plug-in's out-data is whatever it left: nothing of it is taken.
  if (!returned) return kEffectCrashed;
  // Only the low 16 bits count, read as a signed number: a raw 0x00010000 is no error, and
  // 0x0000FFFF is -1.
  const PF_Err err = PF_Err(int16_t(uint16_t(uint32_t(raw) & 0xFFFF)));
  // The plug-in hands new data back through the out-data; the host owns it from then on.
  if (mOutData.global_data != mInData.global_data) mInData.global_data = mOutData.global_data;
  // Null counts as a change too: a plug-in that clears the field in its out-data leaves the host
  // without that handle, and the next Send locks nothing for it.
  if (mOutData.sequence_data != mInData.sequence_data)
    mInData.sequence_data = mOutData.sequence_data;
  if (mOutData.frame_data != mInData.frame_data) mInData.frame_data = mOutData.frame_data;
  // mNoNode stands in when no node is attached, so the message and refresh steps below need no
  // null test.
  EffectNode& node = mNode ? *mNode : mNoNode;
  if (mOutData.return_msg[0]) {
    // Read to the field's end whether or not the plug-in ended its text.
    const size_t length = strnlen(mOutData.return_msg, sizeof mOutData.return_msg);
    const std::string text(mOutData.return_msg, length);
    // Emptied once copied, because mOutData lives on between commands and the same message would
    // otherwise be shown again after the next one. A message is shown even when the command
    // returned an error.
    std::memset(mOutData.return_msg, 0, sizeof mOutData.return_msg);
    node.ShowMessage(text);
  }
  if (err == PF_Err_NONE &&
      (cmd == PF_Cmd_DO_DIALOG || cmd == PF_Cmd_FRAME_SETDOWN || cmd == PF_Cmd_EVENT) &&
      (mOutData.out_flags & PF_OutFlag_REFRESH_UI)) {
    // The request is used up here, so one request leads to one refresh. After other commands, or
    // after an error, the bit is left as it stands.
    mOutData.out_flags &= ~int32_t(PF_OutFlag_REFRESH_UI);
    node.RefreshViews();
  }
  return err;
}

// The texts are literals that the caller must not free. Codes without a case, PF_Err_NONE among
// them, give the default text, so the result is never null.
const char* EffectErrorText(PF_Err err) {
  switch (err) {
    case PF_Err_OUT_OF_MEMORY:
      return "Out Of Memory.";
    case PF_Err_INTERNAL_STRUCT_DAMAGED:
      return "Internal Structure Damaged.";
    case PF_Err_INVALID_INDEX:
      return "Invalid Index.";
    case PF_Err_UNRECOGNIZED_PARAM_TYPE:
      return "Unrecognized Parameter Type.";
    case PF_Err_INVALID_CALLBACK:
      return "Invalid Callback.";
    case PF_Err_BAD_CALLBACK_PARAM:
      return "Bad Callback Parameter.";
    case PF_Interrupt_CANCEL:
      return "User canceled the operation.";
    default:
      return "Unknown Error.";
  }
}

// Gives a lower-case phrase that fits inside a longer sentence; a command without a case still
// gets a usable phrase, not null.
const char* EffectCommandName(PF_Cmd cmd) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return "about";
    case PF_Cmd_GLOBAL_SETUP:
      return "global set-up";
    case PF_Cmd_GLOBAL_SETDOWN:
      return "global set-down";
    case PF_Cmd_PARAMS_SETUP:
      return "parameter set-up";
    case PF_Cmd_SEQUENCE_SETUP:
      return "sequence set-up";
    case PF_Cmd_SEQUENCE_RESETUP:
      return "sequence set-up again";
    case PF_Cmd_SEQUENCE_FLATTEN:
      return "sequence flatten";
    case PF_Cmd_SEQUENCE_SETDOWN:
      return "sequence set-down";
    case PF_Cmd_DO_DIALOG:
      return "dialog";
    case PF_Cmd_FRAME_SETUP:
      return "frame set-up";
    case PF_Cmd_RENDER:
      return "render";
    case PF_Cmd_FRAME_SETDOWN:
      return "frame set-down";
    case PF_Cmd_EVENT:
      return "event";
    case PF_Cmd_ARBITRARY_CALLBACK:
      return "arbitrary data";
    default:
      return "a command";
  }
}

// Sends the three commands in this order and stops at the first that returns an error. During the
// last one the plug-in calls AddParam, which fills mDefinitions; as AddParam appends, running the
// set-up twice on one host would add the parameters twice.
PF_Err EffectHost::SetUp(PF_EffectEntry entry) {
  for (PF_Cmd cmd : {PF_Cmd_ABOUT, PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP})
    if (const PF_Err err = Call(entry, cmd)) return err;
  return PF_Err_NONE;
}

// Builds a fresh list: entry 0 is the input layer and entry n is the definition n - 1. The input
// is borrowed, not owned, and must stay alive while commands run, since SubpixelSample and
// CheckoutParam read it through mInput. Pointers taken from an earlier list are invalid
// afterwards.
void EffectHost::BuildParams(const PF_EffectWorld* input) {
  mInput = input;
  mParamDefs.clear();
  mParamPointers.clear();
  auto layer = std::make_unique<PF_ParamDef>();
  std::memset(layer.get(), 0, sizeof(PF_ParamDef));
  layer->param_type = PF_Param_LAYER;
  // Copies the world's header only, so the parameter shares the input's pixels. Without an input
  // the header stays zero and its data is null.
  if (input) layer->u.ld = *input;
  mParamDefs.push_back(std::move(layer));
  for (const PF_ParamDef& def : mDefinitions)
    mParamDefs.push_back(std::make_unique<PF_ParamDef>(def));
  // Each definition sits in its own allocation, so these addresses hold even if mParamDefs moves
  // its owning pointers.
  for (auto& def : mParamDefs) mParamPointers.push_back(def.get());
}

// The out-data begins with the same size as the in-data, so a plug-in that does not touch it
// reports an unchanged frame. The hint's fields are 16 bits wide, which limits the sides to 32767.
void EffectHost::SetFrame(int width, int height) {
  mInData.width = width;
  mInData.height = height;
  mInData.extent_hint = PF_Rect{0, 0, int16_t(height), int16_t(width)};
  mOutData.width = width;
  mOutData.height = height;
}

void EffectHost::SetDownsample(int32_t xNum, uint32_t xDen, int32_t yNum, uint32_t yDen) {
  mInData.downsample_x = PF_RationalScale{xNum, xDen};
  mInData.downsample_y = PF_RationalScale{yNum, yDen};
}

void EffectHost::SetPixelAspect(int32_t num, uint32_t den) {
  mInData.pixel_aspect_ratio = PF_RationalScale{num, den};
}

// Disposed blocks keep their slot in mHandles with no storage, so capacity is what tells live from
// dead. NewHandle allocates at least one byte, which makes a handle of size 0 count as live too.
int EffectHost::LiveHandles() const {
  return int(std::count_if(mHandles.begin(), mHandles.end(),
                           [](const HandleBlock& b) { return b.storage.capacity() > 0; }));
}

int EffectHost::LockedHandles() const {
  return int(std::count_if(mHandles.begin(), mHandles.end(), [](const HandleBlock& b) {
    return b.storage.capacity() > 0 && b.locks > 0;
  }));
}

// ---- Interact callbacks --------------------------------------------------------------------

PF_Err PF_CALL EffectHost::CheckoutParam(PF_EffectRef ref, PF_ParamIndex index, int32_t what_time,
                                         int32_t time_step, uint32_t time_scale, PF_ParamDef* def) {
  EffectHost* host = From(ref);
  const PlugInTime at{what_time, time_step, time_scale};
  if (!def) return PF_Err_INVALID_CALLBACK;
  // Index 0 is the input layer and has no entry in mDefinitions, so the upper bound is inclusive:
  // with three definitions the valid indices are 0 to 3.
  const bool exists = index >= 0 && size_t(index) <= host->mDefinitions.size();
  const bool layer =
      exists && (index == 0 || host->mDefinitions[size_t(index - 1)].param_type == PF_Param_LAYER);
  // Nothing may leave through the plug-in's frames: a failure of the node is a refused callback.
  try {
    // Beyond its span the layer shows nothing: the caller's header stays as it passed it.
    if (layer && host->mNode && host->mNode->OutsideSpan(at)) {
      std::memset(&def->u, 0, sizeof def->u);
      // This still counts as a checkout, because the plug-in got a success and is expected to
      // check it in.
      ++host->mOutstandingCheckouts;
      return PF_Err_NONE;
    }
    if (!exists) return PF_Err_INVALID_CALLBACK;
    // The layer entry is built anew, with its header filled in below. Other parameters start from
    // the current list, or from the definition as it was added when BuildParams has not yet made
    // an entry for that index.
    if (index == 0) {
      std::memset(def, 0, sizeof *def);
      def->param_type = PF_Param_LAYER;
    } else {
      *def = host->mParamDefs.size() > size_t(index) ? *host->mParamDefs[size_t(index)]
                                                     : host->mDefinitions[size_t(index - 1)];
    }
    if (layer) {
      const PF_EffectWorld* frame = nullptr;
      if (host->mNode) {
        // An error from the node goes back with a zeroed header, so no old pixel pointer stays in
        // def, and it is not counted as a checkout.
        if (const PF_Err err = host->mNode->LayerAt(index, at, frame)) {
          std::memset(&def->u.ld, 0, sizeof def->u.ld);
          return err;
        }
      }
      // Only the input layer has a fallback. Another layer for which the node gives no frame comes
      // back as an empty header with success.
      if (!frame && index == 0) frame = host->mInput;
      if (frame)
        def->u.ld = *frame;
      else
        std::memset(&def->u.ld, 0, sizeof def->u.ld);
    } else {
      // The node receives the copy already filled in, together with the time asked for, and can
      // change it; without a node the copy goes out as it is.
      if (host->mNode) host->mNode->ParamAt(index, at, *def);
    }
  } catch (const std::exception&) {
    return PF_Err_INVALID_CALLBACK;
  }
  // Reached on success alone, so the count is the number of checkouts the plug-in still has to
  // answer with CheckinParam.
  ++host->mOutstandingCheckouts;
  return PF_Err_NONE;
}

// Moves the balance and releases nothing: a checkout hands out a copied header, whose pixels stay
// with the input or the node.
PF_Err PF_CALL EffectHost::CheckinParam(PF_EffectRef ref, PF_ParamDef*) {
  --From(ref)->mOutstandingCheckouts;
  return PF_Err_NONE;
}

// The index argument is ignored: parameters are numbered by the order of the calls, the first
// becoming index 1.
PF_Err PF_CALL EffectHost::AddParam(PF_EffectRef ref, PF_ParamIndex, PF_ParamDefPtr def) {
  EffectHost* host = From(ref);
  PF_ParamDef copy = *def;
  copy.uu.id = 0;
  std::string names;
  // The text behind a popup's or checkbox's pointer belongs to the plug-in, so it is copied here
  // and can be read after that memory is gone.
  if (def->param_type == PF_Param_POPUP && def->u.pd.namesptr) names = def->u.pd.namesptr;
  if (def->param_type == PF_Param_CHECKBOX && def->u.bd.nameptr) names = def->u.bd.nameptr;
  host->mDefinitions.push_back(copy);
  // Pushed for every parameter, with an empty text where there are no names, so that mNamesTexts
  // and mDefinitions share their indices.
  host->mNamesTexts.push_back(names);
  return PF_Err_NONE;
}

// Without a node nobody can cancel, so the plug-in is told to go on. Progress answers the same
// way.
PF_Err PF_CALL EffectHost::Abort(PF_EffectRef ref) {
  EffectHost* host = From(ref);
  return host->mNode ? host->mNode->Abort() : PF_Err_NONE;
}

PF_Err PF_CALL EffectHost::Progress(PF_EffectRef ref, int32_t count, int32_t total) {
  EffectHost* host = From(ref);
  return host->mNode ? host->mNode->Progress(count, total) : PF_Err_NONE;
}

PF_Err PF_CALL EffectHost::RegisterUI(PF_EffectRef ref, PF_CustomUIInfo* info) {
  From(ref)->mRegisteredEvents = info->events;
  return PF_Err_NONE;
}

// ---- Utility callbacks ---------------------------------------------------------------------

PF_Err PF_CALL EffectHost::Unsupported() { return PF_Err_INVALID_CALLBACK; }
PF_Err PF_CALL EffectHost::NothingToDo() { return PF_Err_NONE; }

PF_Err PF_CALL EffectHost::SubpixelSample(PF_EffectRef ref, PF_Fixed x, PF_Fixed y,
                                          const PF_SampPB*, PF_Pixel* dst) {
  // Draft quality: the input layer at the integer position, whatever the sampling block names.
  EffectHost* host = From(ref);
  // Before the left or top edge the destination keeps what it held; past the right or bottom edge
  // it becomes transparent black. Inside, the fraction is dropped: an x of 163840, which is 2.5,
  // reads column 2.
  if (x < 0 || y < 0) return PF_Err_NONE;
  const PF_Pixel* p = host->mInput ? PixelOf(host->mInput, x >> 16, y >> 16) : nullptr;
  *dst = p ? *p : PF_Pixel{0, 0, 0, 0};
  return PF_Err_NONE;
}

// Mixes the two worlds over the destination's extent_hint, weighting each colour by its pixel's
// alpha times its world's share, so a transparent pixel adds no colour. Places that lie outside
// one of the three worlds are left as they were.
PF_Err PF_CALL EffectHost::Blend(PF_EffectRef, const PF_EffectWorld* w1, const PF_EffectWorld* w2,
                                 PF_Fixed ratio, PF_EffectWorld* dst) {
  if (!w1 || !w2 || !dst || !w1->data || !w2->data || !dst->data) return PF_Err_INVALID_CALLBACK;
  // A share of the second world, 0 to 1: beyond them the weights would leave their range.
  ratio = std::clamp<PF_Fixed>(ratio, 0, 65536);
  const PF_Rect r = dst->extent_hint;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const PF_Pixel* a = PixelOf(w1, x, y);
      const PF_Pixel* b = PixelOf(w2, x, y);
      PF_Pixel* d = PixelOf(dst, x, y);
      if (!a || !b || !d) continue;
      const uint32_t wa = uint32_t(a->alpha) * uint32_t(65536 - ratio),
                     wb = uint32_t(b->alpha) * uint32_t(ratio);
      const uint32_t s = wa + wb;
      // Neither pixel has any weight, and the division below would have nothing to divide by. The
      // second world's colour is kept under an alpha of 0.
      if (s == 0) {
        *d = *b;
        d->alpha = 0;
        continue;
      }
      // Dividing by half the weight gives twice the mean, and the later + 1 and >> 1 round it to
      // nearest. With equal weights, 100 and 201 give 301, then 302 >> 1 = 151. The lower bound of
      // 1 covers a total weight of 1, whose half would be 0.
      const uint32_t half = std::max<uint32_t>(s >> 1, 1);
      auto mix = [&](uint8_t c1, uint8_t c2) {
        return uint8_t(((uint64_t(c1) * wa + uint64_t(c2) * wb) / half + 1) >> 1);
      };
      // The whole pixel is worked out before it is stored, so the destination may be one of the
      // two sources.
      const PF_Pixel out{uint8_t((s + 32768) >> 16), mix(a->red, b->red), mix(a->green, b->green),
                         mix(a->blue, b->blue)};
      *d = out;
    }
  return PF_Err_NONE;
}

// A null rect means the whole world and a null colour means transparent black. A rect that reaches
// past the world is clipped pixel by pixel through PixelOf.
PF_Err PF_CALL EffectHost::Fill(PF_EffectRef, const PF_Pixel* color, const PF_Rect* rect,
                                PF_EffectWorld* world) {
  if (!world || !world->data) return PF_Err_INVALID_CALLBACK;
  const PF_Rect r = rect ? *rect : WholeRect(world);
  const PF_Pixel c = color ? *color : PF_Pixel{0, 0, 0, 0};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (PF_Pixel* p = PixelOf(world, x, y)) *p = c;
  return PF_Err_NONE;
}

// Calls the plug-in's function for each pixel, row after row on the calling thread, and reports
// progress after each row. An area that is empty after clipping makes no calls and returns
// success.
PF_Err PF_CALL EffectHost::Iterate(PF_InData* in_data, int32_t, int32_t, PF_EffectWorld* src,
                                   const PF_Rect* area, void* refcon, PF_IteratePixelFunc fn,
                                   PF_EffectWorld* dst) {
  EffectHost* host = From(in_data->effect_ref);
  host->WillIterate(refcon, fn);
  if (!src || !dst || !src->data || !dst->data) return PF_Err_INVALID_CALLBACK;
  PF_Rect r = area ? *area : WholeRect(dst);
  // Clipped to both worlds, so an area larger than either cannot overrun.
  const int top = std::max<int>(r.top, 0), left = std::max<int>(r.left, 0);
  const int bottom = std::min({int(r.bottom), dst->height, src->height});
  const int right = std::min({int(r.right), dst->width, src->width});
  const int rows = std::max(0, bottom - top);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // The function gets x counted from the area's unclipped left edge and y as the world's row:
      // with a left of 10, column 12 arrives as 2. An error ends the current row; the next row
      // starts as usual.
      if (fn(refcon, x - r.left, y, PixelOf(src, x, y), PixelOf(dst, x, y)) != PF_Err_NONE) break;
    }
    // Goes through the table in in_data instead of calling Progress directly, so it uses whatever
    // callback stands there. A nonzero answer, such as a cancel, ends the iteration and is
    // returned.
    if (const PF_Err err = in_data->inter.progress(in_data->effect_ref, y - top + 1, rows))
      return err;
  }
  return PF_Err_NONE;
}

// Multiplies each channel by the matching channel of the colour, or divides by it when forward is
// 0. The destination's alpha is not written.
PF_Err PF_CALL EffectHost::PremultiplyColor(PF_EffectRef, PF_EffectWorld* src, PF_Pixel* color,
                                            int32_t forward, PF_EffectWorld* dst) {
  if (!src || !src->data || !dst || !dst->data || !color) return PF_Err_INVALID_CALLBACK;
  // The destination's rows and columns, as far as the source has them too.
  const int width = std::min(src->width, dst->width), height = std::min(src->height, dst->height);
  const uint8_t k[3] = {color->red, color->green, color->blue};
  pixel::RowBands::Get().Run(height, kMinPixelBandRows, [&](int32_t first, int32_t last) {
    for (int y = first; y < last; ++y) {
      const PF_Pixel* from = PixelOf(src, 0, y);
      PF_Pixel* to = PixelOf(dst, 0, y);
      for (int x = 0; x < width; ++x) {
        // The three channels are read before any is written, so source and destination may be the
        // same world.
        const uint8_t s[3] = {from[x].red, from[x].green, from[x].blue};
        uint8_t* d[3] = {&to[x].red, &to[x].green, &to[x].blue};
        for (int c = 0; c < 3; ++c) {
          if (forward) {
            // Divides by 255 with rounding, using shifts alone. For 255 times 255, t is 65153 and
            // (65153 + 254) >> 8 = 255, so full times full stays full.
            const uint32_t t = uint32_t(s[c]) * k[c] + 128;
            *d[c] = uint8_t((t + (t >> 8)) >> 8);
          } else {
            // The low 8 bits when the source exceeds the colour, as premultiply stores them.
            *d[c] = k[c] ? uint8_t(uint32_t(double(s[c]) * 255.0 / double(k[c]))) : 0;
          }
        }
      }
    }
  });
  return PF_Err_NONE;
}

// Works in place. Undoing cuts fractions off, so a round trip can lose a step: 200 at alpha 128
// becomes 100, and 100 * 255 / 128 gives 199. When undoing, pixels with alpha 0 are left alone, as
// there is nothing to divide by.
PF_Err PF_CALL EffectHost::Premultiply(PF_EffectRef, int32_t forward, PF_EffectWorld* world) {
  if (!world || !world->data) return PF_Err_INVALID_CALLBACK;
  // Every pixel on its own: the rows go to the program's row workers.
  pixel::RowBands::Get().Run(world->height, kMinPixelBandRows, [&](int32_t first, int32_t last) {
    for (int y = first; y < last; ++y) {
      PF_Pixel* row = PixelOf(world, 0, y);
      for (int x = 0; x < world->width; ++x) {
        PF_Pixel& p = row[x];
        for (uint8_t* c : {&p.red, &p.green, &p.blue}) {
          if (forward) {
            const uint32_t t = uint32_t(*c) * p.alpha + 128;
            *c = uint8_t((t + (t >> 8)) >> 8);
          } else if (p.alpha != 0) {
            *c = uint8_t(uint32_t(*c) * 255 / p.alpha);  // the low 8 bits when colour > alpha
          }
        }
      }
    }
  });
  return PF_Err_NONE;
}

// Makes a world whose header belongs to the plug-in while its lock list stays in mWorlds until
// DisposeWorld. The header is written only after the port exists, so a refused request leaves it
// untouched.
PF_Err PF_CALL EffectHost::NewWorld(PF_EffectRef ref, int32_t width, int32_t height, int32_t flags,
                                    PF_EffectWorld* world) {
  EffectHost* host = From(ref);
  // World rectangles have 16-bit fields, hence the limit of 32767.
  if (!world || width < 0 || height < 0 || width > 32767 || height > 32767)
    return PF_Err_INVALID_CALLBACK;
  if (host->RefuseWorld()) return PF_Err_OUT_OF_MEMORY;
  // Every new world starts transparent black but one whose pixels the plug-in writes before it
  // reads them (a pooled world's memory holds an earlier port's pixels).
  GrPortPtr port = NewWorldPort(width, height, (flags & PF_NewWorldFlag_WRITTEN_BEFORE_READ) == 0);
  if (!port) return PF_Err_OUT_OF_MEMORY;
  std::memset(world, 0, sizeof *world);
  world->world_flags = PF_WorldFlag_WRITEABLE;
  auto list = std::make_unique<WorldLockList>();
  world->platform_ref = list.get();
  MakeWorldFromPort(*world, port, PF_Rect{0, 0, int16_t(height), int16_t(width)}, true);
  // std::move is merely a cast; list is emptied by the assignment itself, after the subscript has
  // taken its key, so the key is the real address.
  host->mWorlds[list.get()] = std::move(list);
  return PF_Err_NONE;
}

// Works only for a world backed by a port; one without a port, or whose port has no colour port,
// is refused and the two outputs are not written.
PF_Err PF_CALL EffectHost::GetWorldPort(PF_EffectRef, PF_EffectWorld* world, void** port,
                                        void** device) {
  if (!world || !port || !device) return PF_Err_INVALID_CALLBACK;
  const GrPortPtr held = WorldPort(*world);
  if (!held || !held->GetColorPort()) return PF_Err_INVALID_CALLBACK;
  *port = held->GetColorPort();
  *device = GetGWorldDevice(held->GetColorPort());
  return PF_Err_NONE;
}

PF_Err PF_CALL EffectHost::DisposeWorld(PF_EffectRef ref, PF_EffectWorld* world) {
  EffectHost* host = From(ref);
  if (!world) return PF_Err_INVALID_CALLBACK;
  if (WorldLockList* list = LockListOf(*world)) {
    // Only the host's own lists are freed; a list it did not make is not the plug-in's to end.
    auto it = host->mWorlds.find(list);
    if (it == host->mWorlds.end()) return PF_Err_INVALID_CALLBACK;
    // Must come before the erase, which destroys the list that the world still points to.
    ReleaseLastLock(*world);
    host->mWorlds.erase(it);
  }
  // A cleared header reads as an empty world: PixelOf returns null for it, and the callbacks that
  // test data refuse it.
  world->data = nullptr;
  world->platform_ref = nullptr;
  return PF_Err_NONE;
}

// The handle is the address of the block's data pointer, so the plug-in reaches its bytes with one
// more dereference. Blocks must therefore never move or be erased from mHandles while a handle to
// them is in use.
PF_Handle PF_CALL EffectHost::NewHandle(PF_HandleSize size) {
  EffectHost* host = CurrentEffectHost();
  if (!host) return nullptr;
  if (host->RefuseHandle(size)) return nullptr;
  host->mHandles.emplace_back();
  HandleBlock& block = host->mHandles.back();
  // At least one byte is allocated even for size 0, so that the block has storage and counts as
  // live; block.size keeps the size asked for.
  block.storage.assign(std::max<size_t>(size, 1), 0);  // zero-filled
  block.data = block.storage.data();
  block.size = size;
  host->mLiveHandles[&block.data] = &block;
  return &block.data;
}

namespace {
// The live block of a handle of this host, or null (disposed, or never this host's).
template <typename Index>
auto FindBlock(Index& live, PF_Handle h) {
  const auto it = live.find(h);
  return it == live.end() ? nullptr : it->second;
}
}  // namespace

// Locking only counts, since the storage does not move. A handle that is not live gives null.
void* PF_CALL EffectHost::LockHandle(PF_Handle h) {
  auto* block = FindBlock(CurrentEffectHost()->mLiveHandles, h);
  if (!block) return nullptr;
  ++block->locks;
  return block->data;
}

// Surplus unlocks are ignored, so the count never drops below zero.
void PF_CALL EffectHost::UnlockHandle(PF_Handle h) {
  if (auto* block = FindBlock(CurrentEffectHost()->mLiveHandles, h))
    if (block->locks > 0) --block->locks;
}

void PF_CALL EffectHost::DisposeHandle(PF_Handle h) {
  if (!h) return;
  EffectHost* host = CurrentEffectHost();
  if (auto* block = FindBlock(host->mLiveHandles, h)) {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity, and
    // the tests for live blocks would still count this one. The slot itself stays, so its address
    // is not given to a later handle.
    std::vector<uint8_t>().swap(block->storage);
    block->data = nullptr;
    block->locks = 0;
    host->mLiveHandles.erase(h);
  }
}

// For the host's own use outside a plug-in call: NewHandle works on the current host, so this host
// takes that place and the earlier one is put back. Returns null when the handle is refused.
PF_Handle EffectHost::NewHandleHolding(const std::vector<uint8_t>& bytes) {
  EffectHost* const was = gCurrent;
  gCurrent = this;
  PF_Handle h = NewHandle(PF_HandleSize(bytes.size()));
  gCurrent = was;
  if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

void EffectHost::DisposeHeld(PF_Handle h) {
  EffectHost* const was = gCurrent;
  gCurrent = this;
  DisposeHandle(h);
  gCurrent = was;
}

// Searches by address and never dereferences h, so a stale or foreign pointer may be asked about;
// it gives an empty result. So does a live handle of size 0.
std::vector<uint8_t> EffectHost::HandleBytes(PF_Handle h) const {
  for (const HandleBlock& b : mHandles)
    if (&b.data == h && b.storage.capacity() > 0) {
      const auto* first = static_cast<const uint8_t*>(b.data);
      return std::vector<uint8_t>(first, first + std::min<size_t>(b.size, b.storage.size()));
    }
  return {};
}

bool EffectHost::HoldsHandle(PF_Handle h) const {
  for (const HandleBlock& b : mHandles)
    if (&b.data == h && b.storage.capacity() > 0) return true;
  return false;
}

// The size asked for at creation, without the spare byte of an empty block. A return of 0 can also
// mean that the handle is not live.
PF_HandleSize PF_CALL EffectHost::GetHandleSize(PF_Handle h) {
  auto* block = FindBlock(CurrentEffectHost()->mLiveHandles, h);
  return block ? block->size : 0;
}

namespace {
// One window for all hosts, which is why its setter and getter need no host.
void* gMainWindow = nullptr;
}  // namespace

void EffectHost::SetMainWindow(void* window) { gMainWindow = window; }
void* EffectHost::MainWindow() { return gMainWindow; }

PF_Err PF_CALL EffectHost::GetPlatformData(PF_EffectRef, int32_t which, void* data) {
  if (which != PF_PlatData_MAIN_WND) return PF_Err_INVALID_CALLBACK;
  *static_cast<void**>(data) = gMainWindow;
  return PF_Err_NONE;
}

PF_Err PF_CALL EffectHost::GetEventPlatformData(PF_EffectRef ref, void* value, int32_t which,
                                                void* data) {
  if (which == PF_EventPlatData_CONTEXT) {
    *static_cast<void**>(data) = value;
    return PF_Err_NONE;
  }
  if (which == PF_EventPlatData_MOUSE) {
    // Packed as the platform's points are: vertical in the low half, horizontal in the high.
    const PF_Point p = ref ? From(ref)->mEventMouse : PF_Point{};
    *static_cast<uint32_t*>(data) = uint32_t(uint16_t(p.v)) | uint32_t(uint16_t(p.h)) << 16;
    return PF_Err_NONE;
  }
  return PF_Err_INVALID_CALLBACK;
}

// ---- sprintf with "%#s" ----------------------------------------------------------------------

int PF_CALL EffectHost::Sprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out;
  for (const char* f = format; *f;) {
    if (*f != '%') {
      out += *f++;
      continue;
    }
    // One conversion: flags, width, precision, length, then the conversion character.
    const char* start = f++;
    while (*f && std::strchr("-+ #0", *f)) ++f;
    while (*f >= '0' && *f <= '9') ++f;
    if (*f == '.') {
      ++f;
      while (*f >= '0' && *f <= '9') ++f;
    }
    // Counts the l's to choose the argument's type below. An h is skipped without counting, since
    // short arguments are promoted to int when passed.
    int longs = 0;
    while (*f == 'l' || *f == 'h') longs += *f++ == 'l';
    const char conv = *f ? *f++ : '\0';
    const std::string spec(start, size_t(f - start));
    // Holds the output of one conversion, which is cut at 511 characters. Literal text and
    // length-prefixed strings go straight to out and are not bound by it.
    char piece[512];
    piece[0] = '\0';
    if (conv == '%') {
      out += '%';
      continue;
    }
    if (conv == 's' && spec.find('#') != std::string::npos) {
      // A length-prefixed string: one length byte, then the characters.
      const unsigned char* p = va_arg(args, const unsigned char*);
      // The bytes 3, 'a', 'b', 'c' add "abc"; no terminator is needed, and width or precision in
      // the format have no effect. A null pointer adds nothing, but its argument has been
      // consumed.
      if (p) out.append(reinterpret_cast<const char*>(p + 1), p[0]);
      continue;
    }
    switch (conv) {
      case 'd':
      case 'i':
      case 'c':
        // The type read must match what the caller passed, or this and the later arguments would
        // be read wrongly.
        if (longs >= 2)
          std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, long long));
        else if (longs == 1)
          std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, long));
        else
          std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, int));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (longs >= 2)
          std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, unsigned long long));
        else if (longs == 1)
          std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, unsigned long));
        else
          std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, unsigned));
        break;
      case 'f':
      case 'g':
      case 'e':
      case 'G':
      case 'E':
        std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, double));
        break;
      case 's':
        std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, const char*));
        break;
      case 'p':
        std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, void*));
        break;
      default:
        // An unknown conversion, or a format that ends in the middle of one, is copied as written
        // and consumes no argument.
        out += spec;
        continue;
    }
    out += piece;
  }
  va_end(args);
  // Written in one go after the whole text is built, so an argument may point into buffer itself.
  // The caller provides room for the text and its terminator; the returned length leaves the
  // terminator out.
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return int(out.size());
}
