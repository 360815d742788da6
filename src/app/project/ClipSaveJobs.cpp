#include "app/project/ClipSaveJobs.h"

#include "app/project/BinItems.h"
#include "media/SaveJob.h"

namespace {

class SaveJobServices : public ClipSaveServices {
 public:
  SaveJobServices(ClipSaveServices& previous, SaveDialogQuestions questions)
      : mPrevious(previous), mQuestions(std::move(questions)) {}

  SInt16 AskSaveChanges(ConstStr255Param caption) override {
    return mPrevious.AskSaveChanges(caption);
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
    return mPrevious.AskRevertClip(name, scope);
  }

 private:
  ClipSaveServices& mPrevious;
  SaveDialogQuestions mQuestions;
};

}  // namespace

void InstallClipSaveJobs(SaveDialogQuestions questions) {
  static SaveJobServices services(GetClipSaveServices(), std::move(questions));
  SetClipSaveServices(&services);
}
