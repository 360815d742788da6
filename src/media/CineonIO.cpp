#include "media/CineonIO.h"

#include <string>

#include "base/PStrings.h"
#include "media/SequenceName.h"
#include "platform/classlib/LException.h"

namespace {

CineonOutputDialog& OutputDialog() {
  static CineonOutputDialog dialog;
  return dialog;
}

class CineonIO : public IOClass {
 public:
  using IOClass::IOClass;

  // 0, or -128 when the dialog was cancelled.
  SInt16 Begin(const GrPortPtr&) override {
    mSettings = CineonSettings();
    // A render without an output clip has no conversion of its own: the defaults.
    if (const Clip* clip = mClip.GetClipOrNull()) {
      mSettings.gammaPercent = clip->GetCineonSettings().gammaPercent;
      mSettings.scaleOnly = clip->GetCineonSettings().scaleOnly;
    }
    if (OutputDialog() && !OutputDialog()(mSettings)) return userCanceledErr;
    return 0;
  }

  SInt16 WriteFrame(const GrPortPtr& port, SInt32 frame, const FSSpec* frameSpec) override {
    try {
      GrPortPtr prepared = PrepareFrame(port);
      if (!prepared) return paramErr;
      if (frameSpec == nullptr) return WriteCineonImage(mTarget, mSettings, prepared);
      return WriteCineonImage(*frameSpec, mSettings, prepared, FinalName(frame).c_str());
    } catch (...) {
      return -1;
    }
  }

 private:
  // The frame's file is written under a temporary name and renamed after the last frame; the
  // header names it as it ends up, the driver's numbering of the target's name.
  std::string FinalName(SInt32 frame) const {
    NameBreakdownRecord names;
    NameBreakdownRecord::Parse(mTarget.name, names, NameBreakdownRecord::kDefaultWidth);
    Str255 name;
    NameBreakdownRecord::MakeFrameSpec(name, names, frame);
    const std::string path = PStrToStdString(name);
    return path.substr(path.find_last_of("\\/") + 1);
  }

  CineonSettings mSettings;  // never holds a table: writing converts through the curve alone
};

}  // namespace

void SetCineonOutputDialog(CineonOutputDialog dialog) { OutputDialog() = std::move(dialog); }

std::unique_ptr<IOClass> MakeCineonExporter(const IOType& row, SInt32 saveKind,
                                            const FSSpec& target, SInt32 channelMode,
                                            const ClipRef& clip, const Rect& outputRect) {
  return std::make_unique<CineonIO>(row, saveKind, target, channelMode, clip, outputRect);
}
