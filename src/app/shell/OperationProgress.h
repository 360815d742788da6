// The progress windows behind the lower layers' progress hooks: the frame-range driver of the
// image operations (FrameRangeProgress) and the clip's frame loading and the save jobs
// (ClipViewerServices::BeginLoadProgress). Runs nest (a save whose frames must first be loaded),
// so each Begin opens its own scope and End closes the newest; the steps go to the newest.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imageops/driver/ApplyChangeIter.h"
#include "platform/toolbox/MacTypes.h"

class LCommander;
class StProgressModalTime;

class OperationProgress : public FrameRangeProgress {
 public:
  // `super` is the dialogs' super commander (the application).
  explicit OperationProgress(LCommander* super);
  ~OperationProgress() override;

  // A window over first..last in steps of 1, with the times and Stop; none unless `show`.
  void Begin(bool show, const std::string& title, SInt32 first, SInt32 last) override;
  // The image progress window with picture `animation` while the display preference shows the
  // mascot; the plain one otherwise.
  void BeginWithPicture(bool show, const std::string& title, SInt32 first, SInt32 last,
                        SInt32 animation) override;
  // One item on; true when the run must stop (Stop, Escape, an alert meanwhile, the disk).
  bool Update() override;
  // `items` on at once, for a run that reports only the items it counted.
  bool Advance(SInt32 items);
  void End() override;

  // The newest run's window; null when it shows none.
  StProgressModalTime* Current() const;

  // Asked within a composition render that has run `ran` ticks: whether the user stopped it with
  // the Stop of the shown window, the run's or, once the render runs long with none shown, a
  // "Rendering" window of its own; the messages are passed at most every tenth of a second.
  bool RenderStopAsked(unsigned long ran);
  // The render is over: its own window goes.
  void RenderEnded();

 private:
  LCommander* mSuper;
  std::vector<std::unique_ptr<StProgressModalTime>> mRuns;
  std::unique_ptr<StProgressModalTime> mRender;
  UInt32 mLastRenderPass = 0;
};

// The application's progress (the application also lends it to the frame-range operations);
// null uninstalls.
void InstallOperationProgress(OperationProgress* progress);
OperationProgress* GetOperationProgress();
