// The effect plug-in host: the in-data and out-data blocks, the interaction and utility callback
// tables every effect plug-in calls, the worlds and handles it allocates, and the command call.
// One host serves one effect node; the node (an effect of a composition, or a test's fixture)
// answers what only it knows through EffectNode: parameter values and layer frames at a time,
// cancel and progress, the plug-in's messages and its refresh requests.
//
// Where the plug-ins and the host's own rules could read a callback two ways, the plug-ins built
// for this program decide:
// - iterate hands the pixel function x counted from the area's left edge (y as is); a pixel
//   function's error ends that row only, and the area is clipped to both worlds;
// - transfer_rect composites its rectangle of the source (null: all of it) with its top-left at
//   the destination point, limited by the mask's alpha when a mask is given;
// - new_world answers PF_Err_OUT_OF_MEMORY when it cannot allocate, 515 for a bad size;
// - checkin_param always answers PF_Err_NONE;
// - an event the plug-in handled is flagged with the value 1;
// - a popup's value reaches the plug-in held to 1 .. its item count (CompEffectNode).
// Worlds reach the plug-in with extent_hint at (0, 0); handles have counted locks, never move,
// are zero-filled when new and may be disposed while locked. gaussian_kernel builds the host's one
// kernel and convolve blurs with it through the image operations' Gaussian. The worlds new_world
// makes lie over offscreen ports (EffectWorlds.h); get_world_port answers the port of a world's
// last lock, 515 for a world without one.
#pragma once

#include "pixel/convolve/ConvolutionKernel.h"
#include "platform/pfsdk/PFInterface.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct WorldLockList;  // effects/EffectWorlds.h

// A time as a plug-in names it in a checkout: `value` units of `scale` a second, frames `step`
// units long. A step or scale below 1 stands for the composition's own.
struct PlugInTime {
  int32_t value = 0;
  int32_t step = 0;
  uint32_t scale = 0;
};

// What the host asks of the node it serves.
class EffectNode {
 public:
  virtual ~EffectNode() = default;
  // Whether a checkout's time lies before the start or after the end of the node's span: a layer
  // is then checked out as none, any other value as at the span's nearer end (ParamAt's time is
  // taken there). False for a node without a span; a node whose span is empty throws.
  virtual bool OutsideSpan(const PlugInTime&) { return false; }
  // The value a parameter has at a time; def holds the node's current definition on entry.
  virtual void ParamAt(PF_ParamIndex, const PlugInTime&, PF_ParamDef&) {}
  // A layer parameter's frame at a time into `frame`: null for the input layer's current frame
  // (index 0) or for no frame (any other layer). A refused checkout answers its error code.
  virtual PF_Err LayerAt(PF_ParamIndex, const PlugInTime&, const PF_EffectWorld*& frame) {
    frame = nullptr;
    return PF_Err_NONE;
  }
  // PF_Interrupt_CANCEL once the user asked to stop.
  virtual PF_Err Abort() { return PF_Err_NONE; }
  virtual PF_Err Progress(int32_t /*count*/, int32_t /*total*/) { return PF_Err_NONE; }
  // The text a plug-in left in return_msg, shown to the user and waited for.
  virtual void ShowMessage(const std::string&) {}
  // A dialog, frame set-down or event asked the views of the node's composition to redraw.
  virtual void RefreshViews() {}
};

class EffectHost {
 public:
  // The size of the input layer and of the output the in-data block describes.
  EffectHost(int width = 160, int height = 120);
  virtual ~EffectHost();
  EffectHost(const EffectHost&) = delete;
  EffectHost& operator=(const EffectHost&) = delete;

  void SetNode(EffectNode* node) { mNode = node; }

  // The program's main frame window, which get_platform_data hands the plug-ins as the owner of
  // their dialogs (null until the program sets it; a dialog without an owner can fall behind the
  // frame and leaves the frame taking clicks while it shows).
  static void SetMainWindow(void* window);
  static void* MainWindow();

  PF_InData& InData() { return mInData; }
  PF_OutData& OutData() { return mOutData; }
  PF_UtilCallbacks& Utils() { return mUtils; }

  // One command through the entry, under the plug-in guard; params is the built array (or none).
  // A crash inside the entry (access violation, stack overflow, abort) returns kEffectCrashed,
  // and LastCrash() says what happened.
  PF_Err Call(PF_EffectEntry entry, PF_Cmd cmd, PF_EffectWorld* output = nullptr,
              void* extra = nullptr);
  // One command as a node sends it: the in-data's global, sequence and frame data locked around
  // the call, the handles the plug-in handed back taken into the in-data, return_msg shown and
  // emptied, and a refresh asked for after a dialog, frame set-down or event. The result keeps
  // the low 16 bits of the entry's answer, sign-extended.
  PF_Err Send(PF_EffectEntry entry, PF_Cmd cmd, PF_EffectWorld* output = nullptr,
              void* extra = nullptr);

  // What the last kEffectCrashed was: "access violation writing 0x00000010 at 0x6c1c10f3".
  const std::string& LastCrash() const { return mLastCrash; }

  // ABOUT, GLOBAL_SETUP and PARAMS_SETUP in order through Call; the first nonzero result is
  // returned.
  PF_Err SetUp(PF_EffectEntry entry);

  // The definitions add_param recorded (copies, ids cleared), input layer not included.
  const std::vector<PF_ParamDef>& Definitions() const { return mDefinitions; }
  // The popup and checkbox texts the definitions pointed to, kept by the recorder.
  const std::string& NamesText(size_t definition) const { return mNamesTexts.at(definition); }
  int32_t RegisteredEvents() const { return mRegisteredEvents; }
  // Where the mouse is for get_event_platform_data's mouse selector: the point of the event being
  // sent, in the coordinates of its frames.
  void SetEventMouse(PF_Point where) { mEventMouse = where; }

  // The parameter array: element 0 the input layer's world, then each recorded definition with its
  // default value. The input world must outlive the array.
  void BuildParams(const PF_EffectWorld* input);
  PF_ParamDef& Param(int index) { return *mParamDefs.at(size_t(index)); }
  PF_ParamList Params() { return mParamPointers.empty() ? nullptr : mParamPointers.data(); }

  // The extent hint and sizes of the in-data block follow the output.
  void SetFrame(int width, int height);
  void SetDownsample(int32_t xNum, uint32_t xDen, int32_t yNum, uint32_t yDen);
  void SetPixelAspect(int32_t num, uint32_t den);
  // Quality as a frame set-up gives it: the in-data field and the samplers of that quality
  // (bilinear and box-filtered for PF_Quality_HI, the draft sampler otherwise). A new host has
  // quality HI with the draft samplers, as a node's first in-data block has.
  void SetQuality(PF_Quality quality);

  // A handle of this host holding a copy of `bytes`, as host_new_handle makes them; null when
  // refused. The bytes of one of its handles; empty for a handle it does not have.
  PF_Handle NewHandleHolding(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> HandleBytes(PF_Handle h) const;
  // Whether the handle is one of this host's and not disposed.
  bool HoldsHandle(PF_Handle h) const;
  void DisposeHeld(PF_Handle h);

  int OutstandingCheckouts() const { return mOutstandingCheckouts; }
  int LiveHandles() const;
  int LockedHandles() const;
  int LiveWorlds() const { return int(mWorlds.size()); }

  // The ANSI sprintf entry: the C library's, plus "%#s" for a length-prefixed string.
  static int PF_CALL Sprintf(char* buffer, const char* format, ...);

  static EffectHost* From(PF_EffectRef ref) { return reinterpret_cast<EffectHost*>(ref); }

 protected:
  // Seams for fixtures: an allocation the host should refuse, and a look at iterate's arguments
  // before any pixel is visited.
  virtual bool RefuseWorld() { return false; }
  virtual bool RefuseHandle(PF_HandleSize) { return false; }
  virtual void WillIterate(void* /*refcon*/, PF_IteratePixelFunc) {}

 private:
  struct HandleBlock {
    void* data = nullptr;  // first member: the handle points here
    PF_HandleSize size = 0;
    int locks = 0;
    std::vector<uint8_t> storage;
  };

  void InstallCallbacks();

  // Interact callbacks.
  static PF_Err PF_CALL CheckoutParam(PF_EffectRef, PF_ParamIndex, int32_t, int32_t, uint32_t,
                                      PF_ParamDef*);
  static PF_Err PF_CALL CheckinParam(PF_EffectRef, PF_ParamDef*);
  static PF_Err PF_CALL AddParam(PF_EffectRef, PF_ParamIndex, PF_ParamDefPtr);
  static PF_Err PF_CALL Abort(PF_EffectRef);
  static PF_Err PF_CALL Progress(PF_EffectRef, int32_t, int32_t);
  static PF_Err PF_CALL RegisterUI(PF_EffectRef, PF_CustomUIInfo*);
  // Utility callbacks.
  static PF_Err PF_CALL Unsupported();
  static PF_Err PF_CALL NothingToDo();
  static PF_Err PF_CALL SubpixelSample(PF_EffectRef, PF_Fixed, PF_Fixed, const PF_SampPB*,
                                       PF_Pixel*);
  static PF_Err PF_CALL SubpixelSampleHQ(PF_EffectRef, PF_Fixed, PF_Fixed, const PF_SampPB*,
                                         PF_Pixel*);
  static PF_Err PF_CALL AreaSampleHQ(PF_EffectRef, PF_Fixed, PF_Fixed, const PF_SampPB*, PF_Pixel*);
  static PF_Err PF_CALL TransferRect(PF_EffectRef, PF_Quality, PF_ModeFlags, PF_Field,
                                     const PF_Rect*, const PF_EffectWorld*, const PF_CompositeMode*,
                                     const PF_MaskWorld*, int32_t, int32_t, PF_EffectWorld*);
  static PF_Err PF_CALL TransformWorld(PF_EffectRef, PF_Quality, PF_ModeFlags, PF_Field,
                                       const PF_EffectWorld*, const PF_CompositeMode*,
                                       const PF_MaskWorld*, const PF_FloatMatrix*, int32_t, uint8_t,
                                       const PF_Rect*, PF_EffectWorld*);
  static PF_Err PF_CALL GetCallbackAddr(PF_EffectRef, PF_Quality, PF_ModeFlags, int32_t, void**);
  static PF_Err PF_CALL Blend(PF_EffectRef, const PF_EffectWorld*, const PF_EffectWorld*, PF_Fixed,
                              PF_EffectWorld*);
  static PF_Err PF_CALL Copy(PF_EffectRef, PF_EffectWorld*, PF_EffectWorld*, PF_Rect*, PF_Rect*);
  static PF_Err PF_CALL Fill(PF_EffectRef, const PF_Pixel*, const PF_Rect*, PF_EffectWorld*);
  static PF_Err PF_CALL GaussianKernel(PF_EffectRef, double, int32_t, double, int32_t*, void*);
  static PF_Err PF_CALL Convolve(PF_EffectRef, PF_EffectWorld*, const PF_Rect*, int32_t, int32_t,
                                 void*, void*, void*, void*, PF_EffectWorld*);
  static PF_Err PF_CALL Iterate(PF_InData*, int32_t, int32_t, PF_EffectWorld*, const PF_Rect*,
                                void*, PF_IteratePixelFunc, PF_EffectWorld*);
  static PF_Err PF_CALL Premultiply(PF_EffectRef, int32_t, PF_EffectWorld*);
  static PF_Err PF_CALL PremultiplyColor(PF_EffectRef, PF_EffectWorld*, PF_Pixel*, int32_t,
                                         PF_EffectWorld*);
  static PF_Err PF_CALL NewWorld(PF_EffectRef, int32_t, int32_t, int32_t, PF_EffectWorld*);
  static PF_Err PF_CALL GetWorldPort(PF_EffectRef, PF_EffectWorld*, void**, void**);
  static PF_Err PF_CALL DisposeWorld(PF_EffectRef, PF_EffectWorld*);
  static PF_Handle PF_CALL NewHandle(PF_HandleSize);
  static void* PF_CALL LockHandle(PF_Handle);
  static void PF_CALL UnlockHandle(PF_Handle);
  static void PF_CALL DisposeHandle(PF_Handle);
  static PF_HandleSize PF_CALL GetHandleSize(PF_Handle);
  static PF_Err PF_CALL GetPlatformData(PF_EffectRef, int32_t, void*);
  static PF_Err PF_CALL GetEventPlatformData(PF_EffectRef, void*, int32_t, void*);

  EffectNode* mNode = nullptr;
  // The entry's answer in `result`; false, with kEffectCrashed, when it crashed.
  bool CallGuarded(PF_EffectEntry entry, PF_Cmd cmd, PF_EffectWorld* output, void* extra,
                   PF_Err& result);

  EffectNode mNoNode;  // answers for a host that serves no node yet
  std::string mLastCrash;

  PF_InData mInData{};
  PF_OutData mOutData{};
  PF_UtilCallbacks mUtils{};

  std::vector<PF_ParamDef> mDefinitions;
  std::vector<std::string> mNamesTexts;
  std::vector<std::unique_ptr<PF_ParamDef>> mParamDefs;
  std::vector<PF_ParamDef*> mParamPointers;
  int32_t mRegisteredEvents = 0;
  PF_Point mEventMouse{};

  const PF_EffectWorld* mInput = nullptr;
  int mOutstandingCheckouts = 0;

  std::deque<HandleBlock> mHandles;  // a deque: blocks never move
  // The live blocks by handle: a lookup does not walk every handle the host has ever made (a
  // plug-in that allocates on every render made each lock slower for the rest of the session).
  std::unordered_map<PF_Handle, HandleBlock*> mLiveHandles;
  // The lock lists of the worlds new_world made; their ports go to the ports' reuse pool when
  // disposed, so a render's scratch world costs no fresh pages.
  std::map<WorldLockList*, std::unique_ptr<WorldLockList>> mWorlds;
  // The one kernel of gaussian_kernel, which every later convolve uses, whichever plug-in built it.
  convolve::ConvolutionKernel mKernel;
};

// The host whose handle callbacks are being served; handle calls carry no effect_ref, so the
// host that last made a call (or was last made) serves them: one host at a time, the program's
// one thread.
EffectHost* CurrentEffectHost();

// The text of a command's error for its report: " reported an error: " follows the node's name.
const char* EffectErrorText(PF_Err err);

// A command that ended in a crash of the plug-in, not an answer of it: outside the 16 bits a
// plug-in's answer keeps.
constexpr PF_Err kEffectCrashed = PF_Err(0x10000);

// The command's name in a crash report: "render", "parameter set-up", ...
const char* EffectCommandName(PF_Cmd cmd);
