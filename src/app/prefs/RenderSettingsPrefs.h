// The Render Settings panel of the Preferences dialog and its two small panels: what the web and
// DV composite previews are written with. The web stream: its compression ("Settings..."), frame
// size and frame rate, each with web presets; the DV stream: its compression and the hardware
// output the video mirror sends to, and whether the mirror follows painting as it happens. Loaded
// when the panel is made, stored on the dialog's OK only.
#pragma once

#include <vector>

#include "app/clipui/ClipPanels.h"
#include "app/prefs/PreferencesDialog.h"
#include "app/shell/PrefsRecords.h"
#include "ui/text/FrameRateView.h"
#include "viewers/clip/VideoMirror.h"

class LCheckBox;
class LPopupButton;
class LPushButton;
struct CompressionSettingsDialog;

// The frame-size panel with the web presets (120 x 90 to 400 x 300). Its fields and its pop-up
// follow each other; it broadcasts no 'Size' of its own.
class CWebSizeSettingsView : public CSizeSettingsView {
 public:
  static constexpr ClassIDT class_ID = 'WSzV';
  static constexpr SInt32 kOtherItem = 7;
  using CSizeSettingsView::CSizeSettingsView;
  ClassIDT GetClassID() const override { return class_ID; }
  void ListenToMessage(MessageT message, void* ioParam) override;

  // The pop-up's items, "120 x 90" to "Other".
  static const char* PresetItems();
  // The size of item 1 to 5; false for the separator, "Other" and beyond.
  static bool WebPresetSize(SInt32 item, FrameSize& out);
  // The first item showing the size, else "Other".
  static SInt32 WebItemForSize(const FrameSize& size);
};

// The frame-rate panel with the web presets (5 to 15 frames a second), shown in hundredths.
class CWebFrameRateView : public CFrameRateView {
 public:
  static constexpr ClassIDT class_ID = 'WFRV';
  static constexpr SInt32 kOtherItem = 7;
  using CFrameRateView::CFrameRateView;
  ClassIDT GetClassID() const override { return class_ID; }
  void ListenToMessage(MessageT message, void* ioParam) override;
  void SetRate(double rate, LPane* source = nullptr) override { SetFrameRate(rate, source); }

  // Rounds the rate to hundredths (half away from zero) and shows it in the pop-up, the field
  // (two decimals) and the caption, each but the one that caused it; none broadcasts meanwhile.
  void SetFrameRate(double rate, LPane* source);

  static const char* PresetItems();
  // The rate of item 1 to 6, else 0.
  static double WebPresetRate(SInt32 item);
  static SInt32 WebItemForRate(double rate);
};

class RenderSettingsPrefs : public PrefsPanel {
 public:
  static constexpr ClassIDT class_ID = 'RspV';
  // The messages of the web and DV "Settings..." buttons and of the hardware pop-up.
  static constexpr MessageT msg_WebSettings = 'WBst';
  static constexpr MessageT msg_DVSettings = 'DVst';
  static constexpr MessageT msg_HardwarePopup = 'Dpop';
  static constexpr SInt32 kMostHardwareItems = 100;

  using PrefsPanel::PrefsPanel;
  ClassIDT GetClassID() const override { return class_ID; }
  // Finds the panes (-1 for one missing or of another class), listens to the buttons and the
  // hardware pop-up, gives the small panels their web presets, then loads.
  void FinishCreateSelf() override;
  void FillPanes() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  // SaveSettings: what OK stores.
  void SaveToProgram() override;

 private:
  void FillHardwareOutputs();
  // "Settings...": the compression dialog lent up the dialog's commander chain (none: nothing).
  const CompressionSettingsDialog& Dialog() const;

  LPopupButton* mStreamingFormat = nullptr;
  LPushButton* mWebSettings = nullptr;
  CWebSizeSettingsView* mWebSize = nullptr;
  CWebFrameRateView* mWebRate = nullptr;
  LPopupButton* mHardware = nullptr;
  LPushButton* mDVSettings = nullptr;
  LCheckBox* mLivePaint = nullptr;
  std::vector<VideoMirrorOutput> mOutputs;  // in the order of the hardware pop-up's items
  QTSettings mWebCompression;
  QTSettings mDVCompression;
};

void RegisterRenderSettingsPrefsClasses();
