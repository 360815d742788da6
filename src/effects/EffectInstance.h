// One effect plug-in as its node drives it outside frame rendering: bound to its library, then
// global and parameter set-up, sequence set-up when placed in a composition, dialogs and the
// about box on request, and the two set-downs when the node goes. A failed set-up leaves the
// plug-in not callable for good: it is sent nothing more and shows "Couldn't Load : " and its name.
// So does a crash inside any command, which the host's guard turns into kEffectCrashed.
// Every command goes through the host's command call; errors reach the node's report.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "effects/EffectHost.h"

// What an effect node adds to the host's questions: where command errors are reported.
class EffectReporter {
 public:
  virtual ~EffectReporter() = default;
  // "<name> reported an error: <text of the code>", shown to the user and waited for.
  virtual void ReportEffectError(const std::string& text) = 0;
};

// Loads a library and finds its entry: 0, or a failure code with `why` naming the library.
using EffectModuleLoader = std::function<int(const std::string& path, const std::string& entryName,
                                             PF_EffectEntry& entry, std::string& why)>;

class EffectInstance {
 public:
  EffectInstance(EffectHost& host, EffectReporter& reporter) : mHost(host), mReporter(reporter) {}
  ~EffectInstance();  // sequence set-down (reported) and global set-down, when bound and callable
  EffectInstance(const EffectInstance&) = delete;
  EffectInstance& operator=(const EffectInstance&) = delete;

  // Takes the kind's display name, loads the library (a failure is thrown as LException with the
  // loader's code and its words) and runs global and parameter set-up.
  void Bind(const std::string& name, const std::string& path, const std::string& entryName,
            const EffectModuleLoader& load);
  // Binds an entry already in hand (linked in, or loaded elsewhere).
  void Bind(const std::string& name, PF_EffectEntry entry);

  bool IsBound() const { return mEntry != nullptr; }
  bool IsCallable() const { return mCallable; }
  const std::string& GetName() const { return mName; }
  // Empty while callable; "Couldn't Load : " and the name once a set-up failed.
  const std::string& GetErrorText() const { return mErrorText; }
  // The out-flags global set-up left that the host keeps.
  int32_t GetKeptFlags() const { return mKeptFlags; }
  bool UsesShutterAngle() const { return (mKeptFlags & PF_OutFlag_I_USE_SHUTTER_ANGLE) != 0; }
  // Its renders write every pixel of the output world: the world needs no clearing first.
  bool WritesWholeOutput() const { return (mKeptFlags & PF_OutFlag_WRITES_WHOLE_OUTPUT) != 0; }
  bool HasSequenceData() const { return mHasSequenceData; }
  int GetChangeCount() const { return mChangeCount; }
  // The plug-in's own state changed (its sequence data, in an event): its frames change too.
  void NoteOwnChange() { ++mChangeCount; }

  // SEQUENCE_RESETUP when there is sequence data, else SEQUENCE_SETUP; the dialog right after when
  // the plug-in asks for it. False when it failed (the plug-in is then not callable).
  bool SetupSequence();
  void SequenceSetdown();
  // The sequence data's bytes for a save or a copy: when the plug-in asked for flattening and is
  // working on its data, PF_Cmd_SEQUENCE_FLATTEN before they are taken and
  // PF_Cmd_SEQUENCE_RESETUP after (a failure of either is reported). False without data.
  bool CopySequenceData(std::vector<uint8_t>& out);
  // Data read or copied becomes the sequence data, in a handle of the host, replacing any (a
  // sequence set up is set down first); the next SetupSequence sends PF_Cmd_SEQUENCE_RESETUP.
  void TakeSequenceData(const std::vector<uint8_t>& data);
  // True when the plug-in accepted; the change counter then goes up.
  bool DoDialog();
  void About();

  // Frame rendering, one pass. Frame set-up takes the input rectangle (layer pixels of the current
  // resolution), the times in the node's time base, the resolution exponent (0 full to 3 eighth)
  // and the quality; it fills the in-data and out-data sizes, sends PF_Cmd_FRAME_SETUP and gives
  // the output rectangle the plug-in asked for. Render sends PF_Cmd_RENDER with the input as
  // definition 0's world and the output world; frame set-down ends the frame's data.
  // `shutterAngle` is the open shutter's share of a frame (16.16, 0 to 65536), reaching only a
  // plug-in that said it uses it.
  struct FrameTimes {
    int32_t current = 0, step = 1, scale = 1, total = 0;
    int32_t shutterAngle = 0;
  };
  PF_Err FrameSetup(const PF_Rect& input, const FrameTimes& times, int resolutionExponent,
                    bool highQuality, PF_Rect& output);
  PF_Err Render(const PF_EffectWorld& input, PF_EffectWorld& output);
  PF_Err FrameSetdown();

  // One command through the host, or nothing for a plug-in that is not callable.
  PF_Err Send(PF_Cmd cmd, PF_EffectWorld* output = nullptr, void* extra = nullptr);
  // The report of a command's error, for the node's name (at most 255 characters); for a crash,
  // the plug-in, the command and what happened.
  std::string ErrorReport(PF_Err err) const;

 private:
  void SetUp();
  void Fail(PF_Err err);
  // A command's error to the reporter; a crash has been reported where it happened.
  void Report(PF_Err err);

  EffectHost& mHost;
  EffectReporter& mReporter;
  PF_EffectEntry mEntry = nullptr;
  std::string mName, mErrorText;
  std::string mCrash;  // the report of the crash that turned the plug-in off
  bool mCallable = true;
  bool mHasSequenceData = false;
  bool mSequenceSetUp = false;  // the plug-in has worked on the data since it was taken
  int32_t mKeptFlags = 0;
  int mChangeCount = 0;
  PF_Rect mLastInput{}, mLastOutput{};
  int mExponent = 0;
};
