// An effect plug-in as a node of a layer's chain: its frame is the plug-in's render of the frame
// below it in the chain, its parameters are made from the plug-in's declared parameters and
// keyframed like any other, and its cache key holds their values. The node answers the host's
// questions (parameter values at a time, abort and progress through the composition's interrupt
// check) and owns the host and the bound instance.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/ParameterValue.h"
#include "comp/LayerEffect.h"
#include "effects/EffectHost.h"
#include "effects/EffectInstance.h"

// How the program shows what an effect says, each waiting for the user: a plug-in's message (the
// text it left in return_msg) and the report of a command's error. A node is handed them by its
// maker; none shows nothing (the engine's tests, rendering without a screen).
class EffectMessages {
 public:
  virtual ~EffectMessages() = default;
  virtual void ShowPlugInMessage(const std::string& effectName, const std::string& text) = 0;
  virtual void ShowEffectError(const std::string& report) = 0;
};

class CompEffectNode : public LayerEffectNode,
                       private EffectNode,
                       private EffectReporter,
                       private ArbitraryDataCalls {
 public:
  enum : OSType { kStreamTag = 'efND' };

  // `kindName` (the plug-in's match name) finds the plug-in again when a file is read;
  // `displayName` names it in reports (the kind name when empty).
  explicit CompEffectNode(const std::string& kindName, const ObjectID* id = nullptr,
                          const std::string& displayName = {});
  ~CompEffectNode() override;
  // A node made without an id takes it as it joins its composition: its arbitrary values are
  // named after it from then on.
  void IssueMissingIDs(ObjectIDSource& ids) override;

  // Where what the effect says is shown (not owned); before Bind, which may already say something.
  void SetMessages(EffectMessages* messages) { mMessages = messages; }
  // Bind and set up, then one parameter per declared parameter the factory makes, at its default.
  void Bind(PF_EffectEntry entry);
  void Bind(const std::string& path, const std::string& entryName, const EffectModuleLoader& load);

  const std::string& GetKindName() const override { return mKindName; }
  bool HasOptionsDialog() const override;
  void ShowAbout() override;
  bool RunOptionsDialog() override;
  const std::string& GetDisplayName() const { return mDisplayName; }
  // The display name while the plug-in can be called, else "Couldn't Load : " and the name.
  std::string GetEffectName() const override;
  bool HasSequenceData() const override {
    return mInstance->HasSequenceData() && mHost->InData().sequence_data != nullptr;
  }
  bool CopySequenceData(std::vector<UInt8>& out) override;
  void TakeSequenceData(const std::vector<UInt8>& data) override;
  EffectInstance& GetInstance() { return *mInstance; }
  EffectHost& GetHost() { return *mHost; }
  // The node's parameter for the plug-in's parameter `index` (1 for the first after the input);
  // null when the factory made none for its type.
  KeyframedParameter* GetEffectParameter(PF_ParamIndex index) const;
  // The custom-UI event flags the plug-in registered (PF_CustomEFlag_...).
  int32_t GetCustomUIEvents() const { return mHost->RegisteredEvents(); }
  // The node's own parameters, in order, for an undo step over all of them.
  std::vector<KeyframedParameter*> GetKeyframedParameters() const;

  // A custom-UI event: the parameter array filled with the values at t (points in layer pixels)
  // and PF_Cmd_EVENT sent with the record; nothing for a plug-in that is not callable.
  PF_Err SendEvent(PF_EventExtra& event, const Time& t);
  // The values the plug-in marked changed (PF_ChangeFlag_CHANGED_VALUE) in the array the last
  // event filled, set at t; the flags are cleared. True when some value differs from before.
  // A value marked but equal to the stored one still says the plug-in's output changed (a
  // gradient kept in sequence data marks a row so): its frames are made anew, and `marked` (when
  // given) is set.
  bool WriteBackChangedValues(const Time& t, bool* marked = nullptr);

  // An arbitrary-data parameter's default as the plug-in flattens it (what a value without data
  // stands for); empty for another parameter.
  std::vector<UInt8> GetArbitraryDefault(PF_ParamIndex index) const;

  // The last error a command reported; empty when none.
  const std::string& GetLastReport() const { return mLastReport; }

  // The composition's shutter as the plug-in's 16.16 share of a frame while its layer blurs; 0
  // when it does not, or when the plug-in does not use the shutter.
  int32_t ShutterAngleNow() const;

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;

 private:
  void MakeParameters();
  // Writes the parameter's value at t into the definition's value field. A point goes in pixels
  // of the layer less `origin` (the input frame's top left) when `origin` is given, else as the
  // fraction of the layer it is stored as. Arbitrary data goes as a handle the plug-in made from
  // the value's flattened data, disposed by ReleaseArbitraryHandles.
  void FillValue(PF_ParamIndex index, const Time& t, PF_ParamDef& def,
                 const Point2D<float>* origin);

  // Arbitrary data through PF_Cmd_ARBITRARY_CALLBACK for parameter `index`, with the id and
  // reference value of its definition; a failed call throws, naming the effect, the function and
  // the code.
  void CallArbitrary(PF_ParamIndex index, int32_t which, PF_ArbParamsExtra& extra);
  // The plug-in's data made from flattened bytes; no bytes make the parameter's default.
  PF_Handle UnflattenArbitrary(PF_ParamIndex index, const std::vector<UInt8>& flat);
  std::vector<UInt8> FlattenArbitrary(PF_ParamIndex index, PF_Handle h);
  // A failed dispose is not reported: the data is gone either way.
  void DisposeArbitrary(PF_ParamIndex index, PF_Handle h);
  // The arbitrary-data parameter of the plug-in's id; 0 for none.
  PF_ParamIndex ArbitraryIndex(SInt16 id) const;
  bool CanCallPlugIn() const { return mInstance->IsBound() && mInstance->IsCallable(); }
  // The handles FillValue made and those the plug-in left in the array, given back to it.
  void ReleaseArbitraryHandles();
  AEArbitraryParameterValue::Owner OwnerIDs() const;
  // ArbitraryDataCalls
  bool ArbitraryEqual(const AEArbitraryParameterValue& a,
                      const AEArbitraryParameterValue& b) override;
  std::vector<UInt8> ArbitraryBlend(const AEArbitraryParameterValue& a,
                                    const AEArbitraryParameterValue& b, double t) override;
  // The definition's value as the parameter stores it, of the kind its value at t has (points
  // from layer pixels); null for a type without a stored value.
  std::unique_ptr<ParameterValue> ValueOf(PF_ParamIndex index, const PF_ParamDef& def,
                                          const Time& t) const;

  // EffectNode
  // All three take the time in the plug-in's own base, the composition's where it names none,
  // counted from the composition's start as the plug-in's current time is. The span is the
  // layer's, from the start of its first frame to the end of its last.
  bool OutsideSpan(const PlugInTime& time) override;
  void ParamAt(PF_ParamIndex index, const PlugInTime& time, PF_ParamDef& def) override;
  // A layer parameter's layer at the time, from this node's composition; the world lives until
  // the command that asked for it ends.
  PF_Err LayerAt(PF_ParamIndex index, const PlugInTime& time,
                 const PF_EffectWorld*& frame) override;
  // The time asked for, moved to the span's nearer end when it lies outside.
  Time CheckoutTime(const PlugInTime& time) const;
  Time RequestTime(const PlugInTime& time) const;
  // The layer's span as checkouts see it; false for a node without a layer. An empty span throws.
  bool CheckoutSpan(Time& start, Time& end) const;
  PF_Err Abort() override;
  PF_Err Progress(int32_t count, int32_t total) override;
  void ShowMessage(const std::string& text) override;
  // EffectReporter: set-up, dialog and about errors are shown at once.
  void ReportEffectError(const std::string& text) override;

  std::string mKindName, mDisplayName;
  std::unique_ptr<EffectHost> mHost;
  std::unique_ptr<EffectInstance> mInstance;
  bool mSequenceReady = false;
  std::vector<KeyframedParameter*> mByIndex;  // [index - 1]
  Time mRenderTime;                           // the frame under way, in the composition's base
  std::string mLastReport;
  // What the layer checkouts of the command under way handed out, and why one was refused.
  struct CheckedOutLayer {
    std::unique_ptr<WorldLockList> locks;  // the world's one lock on a port of the layer's frame
    PF_EffectWorld world{};
  };
  std::deque<CheckedOutLayer> mCheckedOut;
  std::string mCheckoutRefusal;
  EvalContext* mContext = nullptr;  // the evaluation a render runs in
  std::map<PF_ParamIndex, std::vector<UInt8>> mArbitraryDefaults;
  // The values the plug-in changed during the press and drags under way, handed back to it at
  // every later event of the gesture: the stored values take them over only at its end (or at
  // each drag, with Alt), and a plug-in that moves a point by the mouse's steps builds on them.
  std::map<PF_ParamIndex, PF_ParamDefUnion> mGestureValues;
  std::vector<std::pair<PF_ParamIndex, PF_Handle>> mArbitraryHandles;
  // A failing render is said once: it would fail again at every frame.
  bool mRenderErrorShown = false;
  EffectMessages* mMessages = nullptr;
};

// ARGB effect worlds over a composition frame's straight BGRA pixels, and back.
void CompFrameToWorldPixels(const CompFrame& frame, std::vector<uint8_t>& argb);
void WorldPixelsToCompFrame(const PF_EffectWorld& world, CompFrame& frame);
