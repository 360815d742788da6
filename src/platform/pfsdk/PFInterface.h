// The effect plug-in interface shared by the host and every plug-in: command selectors, error
// codes, the in-data and out-data blocks, parameter definitions, effect worlds, the event record
// and the interact and utility callback tables.
//
// The product is 32-bit Windows, where the plug-ins are built against one byte layout (interface
// version 11.1, rectangles as four 16-bit values top, left, bottom, right). On that build the
// layout is asserted below, offset by offset. The 64-bit and Linux builds keep the same field order
// and widths with natural alignment; code there uses fields, never byte offsets, and no block is
// ever written to a file raw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32) && !defined(_WIN64)
#define PF_LAYOUT_I686 1
#else
#define PF_LAYOUT_I686 0
#endif

// Every entry point and callback uses the C calling convention.
#if defined(_WIN32) && !defined(_WIN64)
#define PF_CALL __cdecl
#else
#define PF_CALL
#endif

extern "C" {

typedef int32_t PF_Err;
typedef int32_t PF_Cmd;
typedef int32_t PF_Fixed;  // 16.16
typedef int32_t PF_ParamIndex;
typedef int32_t PF_ParamType;
typedef int32_t PF_ParamFlags;
typedef int32_t PF_ParamUIFlags;
typedef int32_t PF_ChangeFlags;
typedef int32_t PF_Quality;
typedef int32_t PF_ModeFlags;
typedef int32_t PF_Field;
typedef int32_t PF_OutFlags;
typedef int32_t PF_InFlags;
typedef int32_t PF_WorldFlags;
typedef int32_t PF_EventType;
typedef int32_t PF_SampleEdgeBehav;
typedef int32_t PF_XferMode;
typedef uint32_t PF_HandleSize;

// A host memory handle: a pointer to the block's pointer. The host owns every handle it hands out.
typedef void** PF_Handle;

// The host's effect instance, passed back to every callback; opaque to plug-ins.
struct PF_EffectInstance;
typedef PF_EffectInstance* PF_EffectRef;

// ---- Selectors -----------------------------------------------------------------------------

enum {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_GLOBAL_SETDOWN = 3,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_SEQUENCE_SETUP = 5,
  PF_Cmd_SEQUENCE_RESETUP = 6,
  PF_Cmd_SEQUENCE_FLATTEN = 7,
  PF_Cmd_SEQUENCE_SETDOWN = 8,
  PF_Cmd_DO_DIALOG = 9,
  PF_Cmd_FRAME_SETUP = 10,
  PF_Cmd_RENDER = 11,
  PF_Cmd_FRAME_SETDOWN = 12,
  PF_Cmd_USER_CHANGED_PARAM = 13,
  PF_Cmd_EVENT = 15,
  PF_Cmd_ARBITRARY_CALLBACK = 22
};

// ---- Error codes ---------------------------------------------------------------------------

enum {
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
  PF_Err_INVALID_INDEX = 513,
  PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
  PF_Err_INVALID_CALLBACK = 515,
  PF_Err_BAD_CALLBACK_PARAM = 516,
  PF_Interrupt_CANCEL = 517
};

// ---- Out-flags (also the PiPL's global flags) ----------------------------------------------

enum {
  PF_OutFlag_KEEP_RESOURCE_OPEN = 0x1,
  PF_OutFlag_WIDE_TIME_INPUT = 0x2,
  PF_OutFlag_NON_PARAM_VARY = 0x4,
  PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 0x10,
  PF_OutFlag_I_DO_DIALOG = 0x20,
  PF_OutFlag_USE_OUTPUT_EXTENT = 0x40,
  PF_OutFlag_SEND_DO_DIALOG = 0x80,
  PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100,
  PF_OutFlag_I_EXPAND_BUFFER = 0x200,
  PF_OutFlag_PIX_INDEPENDENT = 0x400,
  PF_OutFlag_CUSTOM_UI = 0x8000,
  PF_OutFlag_REFRESH_UI = 0x20000,
  PF_OutFlag_I_USE_SHUTTER_ANGLE = 0x80000,
  // This system's own, at GLOBAL_SETUP only: every RENDER that succeeds writes every pixel of its
  // output world, so the host hands it over uncleared (holding whatever its memory held).
  PF_OutFlag_WRITES_WHOLE_OUTPUT = 0x40000000
};

// The packed version word: major << 19, minor << 15, stage << 9 (3 = release), build in the rest.
constexpr int32_t PF_VersionWord(int32_t major, int32_t minor, int32_t stage = 3,
                                 int32_t build = 0) {
  return (major << 19) | (minor << 15) | (stage << 9) | build;
}
enum { PF_Stage_RELEASE = 3 };

enum { PF_Quality_LO = 0, PF_Quality_HI = 1 };

// ---- Parameter kinds and flags -------------------------------------------------------------

enum {
  PF_Param_LAYER = 0,
  PF_Param_SLIDER = 1,
  PF_Param_FIX_SLIDER = 2,
  PF_Param_ANGLE = 3,
  PF_Param_CHECKBOX = 4,
  PF_Param_COLOR = 5,
  PF_Param_POINT = 6,
  PF_Param_POPUP = 7,
  PF_Param_NO_DATA = 9,
  PF_Param_ARBITRARY_DATA = 11
};

enum {
  PF_ParamFlag_CANNOT_TIME_VARY = 0x2,
  PF_ParamFlag_COLLAPSE_TWIRLY = 0x20,
  PF_ParamFlag_SUPERVISE = 0x40
};

enum { PF_PUI_TOPIC = 0x1, PF_PUI_CONTROL = 0x2, PF_PUI_DONT_ERASE_CONTROL = 0x80 };

enum { PF_ChangeFlag_CHANGED_VALUE = 1 };

enum { PF_ValueDisplayFlag_PERCENT = 1 };

enum { PF_WorldFlag_WRITEABLE = 2 };
// new_world's flags. The host starts every new world transparent black whatever CLEAR_PIXELS says,
// except one asked for with this system's own WRITTEN_BEFORE_READ: the plug-in reads no pixel of
// it that it has not written first, so its pixels are left as its memory held them.
enum { PF_NewWorldFlag_CLEAR_PIXELS = 1, PF_NewWorldFlag_WRITTEN_BEFORE_READ = 0x40000000 };

enum { PF_LayerDefault_MYSELF = -1 };

enum { PF_SampleEdge_ZERO = 0, PF_SampleEdge_STRAIGHT = 1, PF_SampleEdge_WRAP = 2 };

enum { PF_PlatData_MAIN_WND = 0 };

enum { PF_EventPlatData_CONTEXT = 0, PF_EventPlatData_MOUSE = 1 };

// ---- Small types ---------------------------------------------------------------------------

// Bytes in memory order alpha, red, green, blue.
struct PF_Pixel {
  uint8_t alpha, red, green, blue;
};

// Bottom and right exclusive.
struct PF_Rect {
  int16_t top, left, bottom, right;
};

struct PF_Point {
  int16_t v, h;
};

struct PF_FixedPoint {
  PF_Fixed x, y;
};

struct PF_RationalScale {
  int32_t num;
  uint32_t den;
};

struct PF_FloatMatrix {
  double mat[3][3];  // applied to row vectors (x, y, 1)
};

typedef PF_Fixed PF_HLS_Pixel[3];  // hue in degrees, lightness, saturation
typedef PF_Fixed PF_YIQ_Pixel[3];  // Y, I, Q

struct PF_CompositeMode {
  PF_XferMode xfer;
  int32_t rand_seed;
  uint8_t opacity;
  uint8_t rgb_only;
  int16_t reserved;
};

enum {
  PF_Xfer_COPY = 0,
  PF_Xfer_BEHIND = 1,
  PF_Xfer_IN_FRONT = 2,
  PF_Xfer_DISSOLVE = 3,
  PF_Xfer_ADD = 4,
  PF_Xfer_MULTIPLY = 5,
  PF_Xfer_SCREEN = 6,
  PF_Xfer_OVERLAY = 7,
  PF_Xfer_SOFT_LIGHT = 8,
  PF_Xfer_HARD_LIGHT = 9,
  PF_Xfer_DARKEN = 10,
  PF_Xfer_LIGHTEN = 11,
  PF_Xfer_DIFFERENCE = 12,
  PF_Xfer_HUE = 13,
  PF_Xfer_SATURATION = 14,
  PF_Xfer_COLOR = 15,
  PF_Xfer_LUMINOSITY = 16,
  PF_Xfer_MULTIPLY_ALPHA = 17,
  PF_Xfer_MULTIPLY_ALPHA_LUMA = 18,
  PF_Xfer_MULTIPLY_NOT_ALPHA = 19,
  PF_Xfer_MULTIPLY_NOT_ALPHA_LUMA = 20,
  PF_Xfer_ADDITIVE_PREMUL = 21,
  PF_Xfer_ALPHA_ADD = 22
};

// ---- Effect world --------------------------------------------------------------------------

struct PF_EffectWorld {
  void* reserved0;
  void* reserved1;
  PF_WorldFlags world_flags;
  PF_Pixel* data;
  int32_t rowbytes;
  int32_t width;
  int32_t height;
  PF_Rect extent_hint;
  void* platform_ref;  // the host's lock list
  int32_t reserved_long1;
  void* reserved_long4;
  PF_RationalScale pix_aspect_ratio;
  void* reserved_long2;
  int32_t origin_x;
  int32_t origin_y;
  int32_t reserved_long3;
  int32_t dephault;
};

// A mask world for transfer_rect and transform_world: the mask's alpha limits the composite.
struct PF_MaskWorld {
  PF_EffectWorld mask;
  PF_Point offset;
  int32_t what_is_mask;
};

// The sampling block of subpixel_sample and area_sample.
struct PF_SampPB {
  PF_Fixed x_radius;
  PF_Fixed y_radius;
  PF_Fixed area;
  PF_EffectWorld* src;
  PF_SampleEdgeBehav samp_behave;
  int32_t reserved[4];
};

// ---- Parameter definitions -----------------------------------------------------------------

// The text fields are 32 characters with their terminating NUL.
enum { PF_MAX_EFFECT_PARAM_NAME_LEN = 31, PF_MAX_EFFECT_MSG_LEN = 255 };

struct PF_SliderDef {
  int32_t value;
  char value_str[32];
  char value_desc[32];
  int32_t valid_min, valid_max;
  int32_t slider_min, slider_max;
  int32_t dephault;
};

struct PF_FixedSliderDef {
  PF_Fixed value;
  char value_str[32];
  char value_desc[32];
  PF_Fixed valid_min, valid_max;
  PF_Fixed slider_min, slider_max;
  PF_Fixed dephault;
  int16_t precision;      // decimal places shown
  int16_t display_flags;  // PF_ValueDisplayFlag_PERCENT
};

struct PF_AngleDef {
  PF_Fixed value;  // degrees
  PF_Fixed dephault;
};

struct PF_CheckBoxDef {
  int32_t value;  // 0 or 1
  uint8_t dephault;
  uint8_t reserved0;
  int16_t reserved1;
  const char* nameptr;  // the label beside the box
};

struct PF_ColorDef {
  PF_Pixel value;
  PF_Pixel dephault;
};

struct PF_PointDef {
  PF_Fixed x_value;
  PF_Fixed y_value;
  uint8_t reserved[3];
  uint8_t restrict_bounds;
  PF_Fixed x_dephault;  // per cent of the layer, 16.16
  PF_Fixed y_dephault;
};

struct PF_PopupDef {
  int32_t value;  // 1-based
  int16_t num_choices;
  int16_t dephault;      // 1-based
  const char* namesptr;  // items separated by "|", "-" a separator line
};

struct PF_ArbitraryDef {
  int16_t id;
  int16_t pad;
  PF_Handle dephault;
  PF_Handle value;
  void* refconPV;
};

union PF_ParamDefUnion {
  PF_EffectWorld ld;
  PF_SliderDef sd;
  PF_FixedSliderDef fd;
  PF_AngleDef ad;
  PF_CheckBoxDef bd;
  PF_ColorDef cd;
  PF_PointDef td;
  PF_PopupDef pd;
  PF_ArbitraryDef arb_d;
};

union PF_ParamDefUU {
  int32_t id;                   // when adding
  PF_ChangeFlags change_flags;  // in the parameter array
};

struct PF_ParamDef {
  PF_ParamDefUU uu;
  PF_ParamUIFlags ui_flags;
  int16_t ui_width;
  int16_t ui_height;
  PF_ParamType param_type;
  char name[32];
  PF_ParamFlags flags;
  int32_t unused;
  PF_ParamDefUnion u;
};
typedef PF_ParamDef* PF_ParamDefPtr;
typedef PF_ParamDef** PF_ParamList;

// ---- Custom UI and events ------------------------------------------------------------------

enum { PF_CustomEFlag_COMP = 1, PF_CustomEFlag_LAYER = 2, PF_CustomEFlag_EFFECT = 4 };

struct PF_CustomUIInfo {
  int32_t reserved;
  int32_t events;  // PF_CustomEFlag_...
  int32_t comp_ui_width, comp_ui_height;
  int32_t comp_ui_alignment;
  int32_t layer_ui_width, layer_ui_height;
  int32_t layer_ui_alignment;
  int32_t preview_ui_width, preview_ui_height;
  int32_t preview_ui_alignment;
};

enum { PF_Window_COMP = 0, PF_Window_LAYER = 1, PF_Window_EFFECT = 2 };

enum {
  PF_Event_NEW_CONTEXT = 0,
  PF_Event_DO_CLICK = 2,
  PF_Event_DRAG = 3,
  PF_Event_DRAW = 4,
  PF_Event_CLOSE_CONTEXT = 6
};

enum { PF_EA_NONE = 0, PF_EA_PARAM_TITLE = 1, PF_EA_CONTROL = 2 };

enum { PF_EI_DONT_DRAW = 1 };
enum { PF_EO_HANDLED_EVENT = 1 };

enum {
  PF_Mod_CMD_CTRL_KEY = 0x100,
  PF_Mod_SHIFT_KEY = 0x200,
  PF_Mod_OPTION_KEY = 0x800,
  PF_Mod_MAC_CONTROL_KEY = 0x1000
};

struct PF_ContextRecord {
  int32_t magic;
  int32_t w_type;  // PF_Window_...
  void* cgrafptr;  // the drawing reference: the device context in the effect window
  int32_t reserved[4];
};
typedef PF_ContextRecord** PF_ContextH;

// Slots the plug-ins never call take this type; the host fills them with no-ops.
typedef PF_Err(PF_CALL* PF_ReservedFunc)();

#if PF_LAYOUT_I686
#pragma pack(push, 2)
#endif

struct PF_DoClickEventInfo {
  uint32_t when;
  PF_Point screen_point;  // vertical in the low half, horizontal in the high half
  int32_t num_clicks;
  int32_t modifiers;
  intptr_t continue_refcon[4];
  uint8_t send_drag;
  uint8_t last_time;
};

struct PF_DrawEventInfo {
  PF_Rect update_rect;
  int32_t depth;
  int32_t reserved;
};

union PF_EventUnion {
  PF_DoClickEventInfo do_click;
  PF_DrawEventInfo draw;
};

struct PF_EffectWindowInfo {
  int32_t index;
  int32_t area;  // PF_EA_...
  PF_Rect current_frame;
  PF_Rect param_title_frame;
  int32_t horiz_offset;
};

struct PF_EventCallbacks {
  void* refcon;  // passed back first to every event callback
  PF_Err(PF_CALL* layer_to_comp)(void* refcon, PF_ContextH context, int32_t curr_time,
                                 int32_t time_scale, PF_FixedPoint* pt);
  PF_Err(PF_CALL* comp_to_layer)(void* refcon, PF_ContextH context, int32_t curr_time,
                                 int32_t time_scale, PF_FixedPoint* pt);
  PF_ReservedFunc get_comp2layer_xform;
  PF_ReservedFunc get_layer2comp_xform;
  PF_Err(PF_CALL* source_to_frame)(void* refcon, PF_ContextH context, PF_FixedPoint* pt);
  PF_Err(PF_CALL* frame_to_source)(void* refcon, PF_ContextH context, PF_FixedPoint* pt);
  PF_Err(PF_CALL* info_draw_color)(void* refcon, PF_Pixel color);
  PF_Err(PF_CALL* info_draw_text)(void* refcon, const char* text1, const char* text2);
  PF_ReservedFunc reserved;
};

struct PF_EventExtra {
  PF_ContextH contextH;
  PF_EventType e_type;
  PF_EventUnion u;
  PF_EffectWindowInfo effect_win;
  PF_EventCallbacks cbs;
  int32_t evt_in_flags;   // PF_EI_...
  int32_t evt_out_flags;  // PF_EO_...
};

// The extra argument of PF_Cmd_ARBITRARY_CALLBACK; the function's arguments follow, refcon first.
enum {
  PF_Arbitrary_NEW_FUNC = 0,
  PF_Arbitrary_DISPOSE_FUNC = 1,
  PF_Arbitrary_COPY_FUNC = 2,
  PF_Arbitrary_FLAT_SIZE_FUNC = 3,
  PF_Arbitrary_FLATTEN_FUNC = 4,
  PF_Arbitrary_UNFLATTEN_FUNC = 5,
  PF_Arbitrary_INTERP_FUNC = 6,
  PF_Arbitrary_COMPARE_FUNC = 7
};
enum { PF_ArbCompare_EQUAL = 0 };

struct PF_ArbParamsExtra {
  int32_t which_function;
  int16_t id;
  int16_t padding;
  void* refconPV;
  void* args[5];  // the function's further arguments, in order
};

// Each argument takes one slot (a count as an unsigned number the size of a pointer), except
// PF_Arbitrary_INTERP_FUNC's double, which fills 8 bytes from args[2] as the published prototype
// passes it (two slots on 32-bit builds, one on 64-bit); the result handle's address follows it.
constexpr int PF_ArbInterpResultSlot = 2 + int(sizeof(double) / sizeof(void*));
static_assert(PF_ArbInterpResultSlot < 5, "interpolation arguments fit the slots");
inline void PF_ArbSetInterpTime(PF_ArbParamsExtra& extra, double t) {
  std::memcpy(&extra.args[2], &t, sizeof t);
}
inline double PF_ArbInterpTime(const PF_ArbParamsExtra& extra) {
  double t;
  std::memcpy(&t, &extra.args[2], sizeof t);
  return t;
}

#if PF_LAYOUT_I686
#pragma pack(pop)
#endif

// ---- Callback tables -----------------------------------------------------------------------

struct PF_InData;

typedef PF_Err(PF_CALL* PF_IteratePixelFunc)(void* refcon, int32_t x, int32_t y, PF_Pixel* in,
                                             PF_Pixel* out);

struct PF_InteractCallbacks {
  PF_Err(PF_CALL* checkout_param)(PF_EffectRef effect_ref, PF_ParamIndex index, int32_t what_time,
                                  int32_t time_step, uint32_t time_scale, PF_ParamDef* param);
  PF_Err(PF_CALL* checkin_param)(PF_EffectRef effect_ref, PF_ParamDef* param);
  PF_Err(PF_CALL* add_param)(PF_EffectRef effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
  PF_Err(PF_CALL* abort)(PF_EffectRef effect_ref);
  PF_Err(PF_CALL* progress)(PF_EffectRef effect_ref, int32_t current, int32_t total);
  PF_Err(PF_CALL* register_ui)(PF_EffectRef effect_ref, PF_CustomUIInfo* info);
  PF_ReservedFunc checkout_layer_audio;
  PF_ReservedFunc checkin_layer_audio;
  PF_ReservedFunc get_audio_data;
  PF_ReservedFunc reserved[13];
};

// The C library's routines, utility slots 27 to 46, in this order.
struct PF_ANSICallbacks {
  double(PF_CALL* atan)(double);
  double(PF_CALL* atan2)(double y, double x);
  double(PF_CALL* ceil)(double);
  double(PF_CALL* cos)(double);
  double(PF_CALL* exp)(double);
  double(PF_CALL* fabs)(double);
  double(PF_CALL* floor)(double);
  double(PF_CALL* fmod)(double x, double y);
  double(PF_CALL* hypot)(double x, double y);
  double(PF_CALL* log)(double);
  double(PF_CALL* log10)(double);
  double(PF_CALL* pow)(double x, double y);
  double(PF_CALL* sin)(double);
  double(PF_CALL* sqrt)(double);
  double(PF_CALL* tan)(double);
  int(PF_CALL* sprintf)(char* buffer, const char* format, ...);  // "%#s": a length-prefixed string
  char*(PF_CALL* strcpy)(char* dst, const char* src);
  double(PF_CALL* asin)(double);
  double(PF_CALL* acos)(double);
  PF_ReservedFunc reserved;
};

// Utility slots 47 to 54, in this order.
struct PF_ColorCallbacks {
  PF_Err(PF_CALL* RGBtoHLS)(PF_EffectRef effect_ref, PF_Pixel* rgb, PF_HLS_Pixel hls);
  PF_Err(PF_CALL* HLStoRGB)(PF_EffectRef effect_ref, PF_HLS_Pixel hls, PF_Pixel* rgb);
  PF_Err(PF_CALL* RGBtoYIQ)(PF_EffectRef effect_ref, PF_Pixel* rgb, PF_YIQ_Pixel yiq);
  PF_Err(PF_CALL* YIQtoRGB)(PF_EffectRef effect_ref, PF_YIQ_Pixel yiq, PF_Pixel* rgb);
  PF_Err(PF_CALL* Luminance)(PF_EffectRef effect_ref, PF_Pixel* rgb, int32_t* lum100);
  PF_Err(PF_CALL* Hue)(PF_EffectRef effect_ref, PF_Pixel* rgb, int32_t* hue);
  PF_Err(PF_CALL* Lightness)(PF_EffectRef effect_ref, PF_Pixel* rgb, int32_t* lightness);
  PF_Err(PF_CALL* Saturation)(PF_EffectRef effect_ref, PF_Pixel* rgb, int32_t* saturation);
};

// The utility table, 71 slots. The order is this host's and the plug-ins index it by position.
struct PF_UtilCallbacks {
  PF_ReservedFunc begin_sampling;  // 0
  PF_Err(PF_CALL* subpixel_sample)(PF_EffectRef effect_ref, PF_Fixed x, PF_Fixed y,
                                   const PF_SampPB* params,
                                   PF_Pixel* dst_pixel);  // 1
  PF_Err(PF_CALL* area_sample)(PF_EffectRef effect_ref, PF_Fixed x, PF_Fixed y,
                               const PF_SampPB* params,
                               PF_Pixel* dst_pixel);  // 2
  PF_ReservedFunc get_batch_func;                     // 3
  PF_ReservedFunc end_sampling;                       // 4
  PF_ReservedFunc composite_rect;                     // 5
  PF_Err(PF_CALL* blend)(PF_EffectRef effect_ref, const PF_EffectWorld* src1,
                         const PF_EffectWorld* src2, PF_Fixed ratio, PF_EffectWorld* dst);  // 6
  PF_Err(PF_CALL* convolve)(PF_EffectRef effect_ref, PF_EffectWorld* src, const PF_Rect* area,
                            int32_t flags, int32_t kernel_size, void* a_kernel, void* r_kernel,
                            void* g_kernel, void* b_kernel,
                            PF_EffectWorld* dst);  // 7
  PF_Err(PF_CALL* copy)(PF_EffectRef effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst,
                        PF_Rect* src_r,
                        PF_Rect* dst_r);  // 8
  PF_Err(PF_CALL* fill)(PF_EffectRef effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect,
                        PF_EffectWorld* world);  // 9
  PF_Err(PF_CALL* gaussian_kernel)(PF_EffectRef effect_ref, double kRadius, int32_t flags,
                                   double multiplier, int32_t* diameter, void* kernel);  // 10
  PF_Err(PF_CALL* iterate)(PF_InData* in_data, int32_t progress_base, int32_t progress_final,
                           PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                           PF_IteratePixelFunc pix_fn,
                           PF_EffectWorld* dst);  // 11
  PF_Err(PF_CALL* premultiply)(PF_EffectRef effect_ref, int32_t forward,
                               PF_EffectWorld* dst);  // 12
  PF_Err(PF_CALL* premultiply_color)(PF_EffectRef effect_ref, PF_EffectWorld* src, PF_Pixel* color,
                                     int32_t forward, PF_EffectWorld* dst);  // 13
  PF_Err(PF_CALL* new_world)(PF_EffectRef effect_ref, int32_t width, int32_t height, int32_t flags,
                             PF_EffectWorld* world);  // 14
  PF_Err(PF_CALL* get_world_port)(PF_EffectRef effect_ref, PF_EffectWorld* world, void** port,
                                  void** device);                                  // 15
  PF_Err(PF_CALL* dispose_world)(PF_EffectRef effect_ref, PF_EffectWorld* world);  // 16
  PF_ReservedFunc reserved17;                                                      // 17
  PF_ReservedFunc reserved18;                                                      // 18
  PF_Err(PF_CALL* transfer_rect)(PF_EffectRef effect_ref, PF_Quality quality, PF_ModeFlags m_flags,
                                 PF_Field field, const PF_Rect* src_rec,
                                 const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                                 const PF_MaskWorld* mask_world0, int32_t dest_x, int32_t dest_y,
                                 PF_EffectWorld* dst_world);  // 19
  PF_Err(PF_CALL* transform_world)(PF_EffectRef effect_ref, PF_Quality quality,
                                   PF_ModeFlags m_flags, PF_Field field,
                                   const PF_EffectWorld* src_world,
                                   const PF_CompositeMode* comp_mode,
                                   const PF_MaskWorld* mask_world0, const PF_FloatMatrix* matrices,
                                   int32_t num_matrices, uint8_t src2dst_matrix,
                                   const PF_Rect* dest_rect, PF_EffectWorld* dst_world);  // 20
  PF_Handle(PF_CALL* host_new_handle)(PF_HandleSize size);                                // 21
  void*(PF_CALL* host_lock_handle)(PF_Handle handle);                                     // 22
  void(PF_CALL* host_unlock_handle)(PF_Handle handle);                                    // 23
  void(PF_CALL* host_dispose_handle)(PF_Handle handle);                                   // 24
  PF_Err(PF_CALL* get_callback_addr)(PF_EffectRef effect_ref, PF_Quality quality,
                                     PF_ModeFlags mode_flags, int32_t which_callback,
                                     void** fn);  // 25
  PF_ReservedFunc reserved26;                     // 26
  PF_ANSICallbacks ansi;                          // 27 to 46
  PF_ColorCallbacks colorCB;                      // 47 to 54
  PF_Err(PF_CALL* get_platform_data)(PF_EffectRef effect_ref, int32_t which, void* data);  // 55
  PF_Err(PF_CALL* get_event_platform_data)(PF_EffectRef effect_ref, void* value, int32_t which,
                                           void* data);            // 56
  PF_HandleSize(PF_CALL* host_get_handle_size)(PF_Handle handle);  // 57
  PF_ReservedFunc reserved[13];                                    // 58 to 70
};

// ---- In-data and out-data ------------------------------------------------------------------

#if PF_LAYOUT_I686
#pragma pack(push, 2)
#endif

struct PF_SoundWorld {
  double rate;
  int16_t num_channels;
  int16_t format;
  int16_t sample_size;
  int32_t num_samples;
  void* dataP;
};

struct PF_InData {
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_EffectRef effect_ref;
  PF_Quality quality;
  int16_t version_major;  // 11
  int16_t version_minor;  // 1
  int32_t serial_num;
  int32_t appl_id;  // 'ZTRP'
  int32_t num_params;
  int32_t reserved;
  int32_t what_cpu;
  int32_t what_fpu;
  void* qd_globals;
  int32_t current_time;
  int32_t time_step;
  int32_t total_time;
  int32_t local_time_step;
  uint32_t time_scale;
  PF_Field field;
  PF_Fixed shutter_angle;
  int32_t width;
  int32_t height;
  PF_Rect extent_hint;
  int32_t output_origin_x;
  int32_t output_origin_y;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  PF_InFlags in_flags;
  PF_Handle global_data;
  PF_Handle sequence_data;
  PF_Handle frame_data;
  int32_t start_sampL;
  int32_t dur_sampL;
  int32_t total_sampL;
  PF_SoundWorld src_snd;
  void* pica_basicP;
  int32_t pre_effect_source_origin_x;
  int32_t pre_effect_source_origin_y;
};

#if PF_LAYOUT_I686
#pragma pack(pop)
#endif

struct PF_OutData {
  int32_t my_version;
  char name[32];
  PF_Handle global_data;
  int32_t num_params;
  PF_Handle sequence_data;
  int32_t flat_sdata_size;
  PF_Handle frame_data;
  int32_t width;
  int32_t height;
  PF_Point origin;
  PF_OutFlags out_flags;
  char return_msg[256];
};

// ---- The entry point -----------------------------------------------------------------------

typedef PF_Err(PF_CALL* PF_EffectEntry)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                        PF_ParamList params, PF_EffectWorld* output, void* extra);

}  // extern "C"

// ---- The 32-bit Windows layout -------------------------------------------------------------

#if PF_LAYOUT_I686
static_assert(sizeof(PF_Pixel) == 4 && sizeof(PF_Rect) == 8 && sizeof(PF_Point) == 4,
              "small types");

static_assert(offsetof(PF_EffectWorld, world_flags) == 8, "world");
static_assert(offsetof(PF_EffectWorld, data) == 12, "world");
static_assert(offsetof(PF_EffectWorld, rowbytes) == 16, "world");
static_assert(offsetof(PF_EffectWorld, width) == 20, "world");
static_assert(offsetof(PF_EffectWorld, height) == 24, "world");
static_assert(offsetof(PF_EffectWorld, extent_hint) == 28, "world");
static_assert(offsetof(PF_EffectWorld, platform_ref) == 36, "world");
static_assert(offsetof(PF_EffectWorld, dephault) == 72, "world");
static_assert(sizeof(PF_EffectWorld) == 76, "world");

static_assert(offsetof(PF_ParamDef, ui_flags) == 4, "param def");
static_assert(offsetof(PF_ParamDef, ui_width) == 8, "param def");
static_assert(offsetof(PF_ParamDef, ui_height) == 10, "param def");
static_assert(offsetof(PF_ParamDef, param_type) == 12, "param def");
static_assert(offsetof(PF_ParamDef, name) == 16, "param def");
static_assert(offsetof(PF_ParamDef, flags) == 48, "param def");
static_assert(offsetof(PF_ParamDef, u) == 56, "param def");
static_assert(sizeof(PF_ParamDefUnion) == 92, "param def union");
static_assert(sizeof(PF_ParamDef) == 148, "param def");
static_assert(offsetof(PF_FixedSliderDef, precision) == 88, "fixed slider");
static_assert(offsetof(PF_PopupDef, namesptr) == 8, "popup");
static_assert(offsetof(PF_CheckBoxDef, nameptr) == 8, "checkbox");
static_assert(offsetof(PF_ParamDef, u.arb_d.value) == 64, "arbitrary value handle");

static_assert(offsetof(PF_InData, utils) == 88, "in data");
static_assert(offsetof(PF_InData, effect_ref) == 92, "in data");
static_assert(offsetof(PF_InData, quality) == 96, "in data");
static_assert(offsetof(PF_InData, version_major) == 100, "in data");
static_assert(offsetof(PF_InData, version_minor) == 102, "in data");
static_assert(offsetof(PF_InData, appl_id) == 108, "in data");
static_assert(offsetof(PF_InData, qd_globals) == 128, "in data");
static_assert(offsetof(PF_InData, current_time) == 132, "in data");
static_assert(offsetof(PF_InData, time_step) == 136, "in data");
static_assert(offsetof(PF_InData, total_time) == 140, "in data");
static_assert(offsetof(PF_InData, local_time_step) == 144, "in data");
static_assert(offsetof(PF_InData, time_scale) == 148, "in data");
static_assert(offsetof(PF_InData, shutter_angle) == 156, "in data");
static_assert(offsetof(PF_InData, width) == 160, "in data");
static_assert(offsetof(PF_InData, height) == 164, "in data");
static_assert(offsetof(PF_InData, extent_hint) == 168, "in data");
static_assert(offsetof(PF_InData, output_origin_x) == 176, "in data");
static_assert(offsetof(PF_InData, output_origin_y) == 180, "in data");
static_assert(offsetof(PF_InData, downsample_x) == 184, "in data");
static_assert(offsetof(PF_InData, downsample_y) == 192, "in data");
static_assert(offsetof(PF_InData, pixel_aspect_ratio) == 200, "in data");
static_assert(offsetof(PF_InData, in_flags) == 208, "in data");
static_assert(offsetof(PF_InData, global_data) == 212, "in data");
static_assert(offsetof(PF_InData, sequence_data) == 216, "in data");
static_assert(offsetof(PF_InData, frame_data) == 220, "in data");
static_assert(offsetof(PF_InData, src_snd) == 236, "in data");
static_assert(offsetof(PF_InData, pica_basicP) == 258, "in data");
static_assert(offsetof(PF_InData, pre_effect_source_origin_x) == 262, "in data");
static_assert(offsetof(PF_InData, pre_effect_source_origin_y) == 266, "in data");
static_assert(sizeof(PF_InData) == 270, "in data");

static_assert(offsetof(PF_OutData, name) == 4, "out data");
static_assert(offsetof(PF_OutData, global_data) == 36, "out data");
static_assert(offsetof(PF_OutData, num_params) == 40, "out data");
static_assert(offsetof(PF_OutData, sequence_data) == 44, "out data");
static_assert(offsetof(PF_OutData, flat_sdata_size) == 48, "out data");
static_assert(offsetof(PF_OutData, width) == 56, "out data");
static_assert(offsetof(PF_OutData, origin) == 64, "out data");
static_assert(offsetof(PF_OutData, out_flags) == 68, "out data");
static_assert(offsetof(PF_OutData, return_msg) == 72, "out data");

static_assert(sizeof(PF_InteractCallbacks) == 88, "interact table");
static_assert(offsetof(PF_UtilCallbacks, iterate) == 44, "utility table");
static_assert(offsetof(PF_UtilCallbacks, new_world) == 56, "utility table");
static_assert(offsetof(PF_UtilCallbacks, dispose_world) == 64, "utility table");
static_assert(offsetof(PF_UtilCallbacks, transfer_rect) == 76, "utility table");
static_assert(offsetof(PF_UtilCallbacks, host_new_handle) == 84, "utility table");
static_assert(offsetof(PF_UtilCallbacks, host_dispose_handle) == 96, "utility table");
static_assert(offsetof(PF_UtilCallbacks, ansi) == 108, "utility table");
static_assert(offsetof(PF_UtilCallbacks, ansi.sprintf) == 168, "utility table");
static_assert(offsetof(PF_UtilCallbacks, ansi.strcpy) == 172, "utility table");
static_assert(offsetof(PF_UtilCallbacks, colorCB) == 188, "utility table");
static_assert(offsetof(PF_UtilCallbacks, colorCB.RGBtoYIQ) == 196, "utility table");
static_assert(offsetof(PF_UtilCallbacks, get_platform_data) == 220, "utility table");
static_assert(offsetof(PF_UtilCallbacks, host_get_handle_size) == 228, "utility table");
static_assert(sizeof(PF_UtilCallbacks) == 71 * 4, "utility table");

static_assert(offsetof(PF_EventExtra, e_type) == 4, "event");
static_assert(offsetof(PF_EventExtra, u) == 8, "event");
static_assert(offsetof(PF_EventExtra, u.do_click.screen_point) == 12, "event");
static_assert(offsetof(PF_EventExtra, u.do_click.modifiers) == 20, "event");
static_assert(offsetof(PF_EventExtra, u.do_click.continue_refcon) == 24, "event");
static_assert(offsetof(PF_EventExtra, u.do_click.send_drag) == 40, "event");
static_assert(offsetof(PF_EventExtra, u.do_click.last_time) == 41, "event");
static_assert(offsetof(PF_EventExtra, effect_win) == 42, "event");
static_assert(offsetof(PF_EventExtra, effect_win.area) == 46, "event");
static_assert(offsetof(PF_EventExtra, effect_win.current_frame) == 50, "event");
static_assert(offsetof(PF_EventExtra, effect_win.param_title_frame) == 58, "event");
static_assert(offsetof(PF_EventExtra, cbs) == 70, "event");
static_assert(offsetof(PF_EventExtra, cbs.layer_to_comp) == 74, "event");
static_assert(offsetof(PF_EventExtra, cbs.source_to_frame) == 90, "event");
static_assert(offsetof(PF_EventExtra, cbs.info_draw_text) == 102, "event");
static_assert(offsetof(PF_EventExtra, evt_in_flags) == 110, "event");
static_assert(offsetof(PF_EventExtra, evt_out_flags) == 114, "event");
static_assert(sizeof(PF_EventExtra) == 118, "event");
static_assert(offsetof(PF_ContextRecord, w_type) == 4 && offsetof(PF_ContextRecord, cgrafptr) == 8,
              "context");
static_assert(offsetof(PF_CustomUIInfo, events) == 4, "custom UI info");
static_assert(offsetof(PF_SampPB, src) == 12 && offsetof(PF_SampPB, samp_behave) == 16,
              "sampling block");
#endif
