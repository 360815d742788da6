// The histogram view 'HiPn' of the Histogram, Levels and Cineon set-up dialogs: the five
// histograms of a 32-bit port (luminance, red, green, blue, matte), one of them drawn as 256 bars,
// and, while the button is held on the pane, the level under the pointer with its count and the
// percentage of pixels at or below it in three captions.
#pragma once

#include "graphics/GraphicPort.h"
#include "pixel/colour/Histogram.h"
#include "platform/classlib/LView.h"

class LCaption;

class HistogramPane : public LView {
 public:
  static constexpr ClassIDT class_ID = 'HiPn';
  // Channel numbers as the channel popups give them.
  enum : SInt32 { kLuminance = 1, kRed, kGreen, kBlue, kMatte };

  explicit HistogramPane(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }

  // Counts every pixel of the port into the five histograms; does not redraw. A port of another
  // depth throws LException -1 and leaves the histograms as they were.
  void ComputeHistogram(const GrPortPtr& port);
  // 1-5; 0 (as built) draws no bars. The caller refreshes the pane.
  void SetChannel(SInt32 channel) { mChannel = channel; }
  SInt32 GetChannel() const { return mChannel; }
  // The captions the readout writes into, each set to 0 here; null ones are left out.
  void SetReadouts(LCaption* level, LCaption* percentage, LCaption* count);
  // Null for a channel outside 1-5.
  const colour::HistogramChannel* GetChannelHistogram(SInt32 channel) const;

  // The level under a point of the pane's local coordinates: its column, held to 0..255.
  static SInt32 LevelAt(Point local);
  // The percentage readout: the pixels at or below the level, truncated.
  static SInt32 PercentAtOrBelow(const colour::HistogramChannel& channel, SInt32 level);

  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;

 private:
  void ShowReadouts(const colour::HistogramChannel& channel, SInt32 level);

  colour::HistogramChannel mHistograms[colour::kHistogramChannels] = {};
  SInt32 mChannel = 0;
  LCaption* mLevelCaption = nullptr;
  LCaption* mPercentageCaption = nullptr;
  LCaption* mCountCaption = nullptr;
};

// Registers 'HiPn' with the view reader.
void RegisterHistogramPaneClass();
