#include "app/project/ClipSaveJobs.h"

#include "app/project/BinItems.h"
#include "media/SaveJob.h"
#include "platform/classlib/LDocument.h"

namespace {

class SaveJobServices : public ClipSaveServices {
 public:
  SaveJobServices(SaveDialogQuestions questions, RevertClipQuestion revert)
      : mQuestions(std::move(questions)), mRevert(revert) {}

  SInt16 AskSaveChanges(ConstStr255Param caption) override {
    return GetDocumentQuestions().AskSaveChanges(caption);
  }

  bool SaveClip(Clip& clip, SInt32 mode, const FSSpec& spec) override {
    const ClipRef ref(&clip);
    SaveClass defaults(ref);
    // Footage of a format nothing writes cannot be saved over, nor, with paint to write, footage
    // whose frames the clip no longer shows under their own numbers (frames inserted or deleted:
    // a frame written back by its clip number would overwrite one the clip still reads
    // elsewhere): Save becomes Save As.
    const bool renumbered = !clip.GetFootageFrameMap().empty() && clip.HasUnsavedFrames();
    const bool writable =
        clip.HasFootage() && defaults.fileType.type == clip.GetFootageType() && !renumbered;
    if (mode == kSaveKindInPlace && !writable) return SaveClip(clip, kSaveKindNewFootage, FSSpec{});
    const bool given = spec.name[0] != 0;
    SaveFilm job(ref, mode, given ? &spec : nullptr, defaults.fileType);
    job.showDialog = !given;
    job.questions = mQuestions;
    return RunSaveJob(job, clip.GetName().c_str()) == 0;
  }

  bool AskRevertClip(ConstStr255Param name, SInt16& scope) override {
    return mRevert != nullptr && mRevert(name, scope);
  }
  SInt16 GetRevertScope() const override { return mRevertScope; }
  void SetRevertScope(SInt16 scope) override { mRevertScope = scope; }

 private:
  SaveDialogQuestions mQuestions;
  RevertClipQuestion mRevert;
  SInt16 mRevertScope = kRevertCurrentFrame;  // the last one chosen in the run
};

}  // namespace

std::unique_ptr<ClipSaveServices> MakeClipSaveJobs(SaveDialogQuestions questions,
                                                   RevertClipQuestion revert) {
  return std::make_unique<SaveJobServices>(std::move(questions), revert);
}
