// The panels of the clip dialogs. Each is a view that loads its own view hierarchy into itself
// when it is made and follows one protocol with its dialog: filled once (LoadFromClip, or from the
// remembered new-clip settings), read once on OK (StoreSettings into a ClipParams record, or
// CreateClip). Nothing they show reaches the clip before OK.
//
//   CSizeSettingsView    'CSzV'  width, height, preset sizes (24060); broadcasts 'Size'
//   CAspectRatioView     'CASV'  pixel aspect: drag caption, field, presets (24057)
//   CFieldDominanceView  'CfdV'  field order: box and Upper/Lower popup (24075)
//   CFieldRenderView     'CfrV'  field-based rendering: box and Upper/Lower radios (24069)
//   CNewClipSettingsView 'ClpV'  the body of New Clip (24061)
//   CClipSettingsView    'CSVw'  rate, aspect, field order, alpha of a clip (24052)
//   CClipInfoView        'C411'  facts of a clip (24054)
//   CProxySettingsView   'PxSt'  proxy mode, active flag, crop and scale (24050); broadcasts 'PxSt'
//   CClipRangeView       'RngV'  frames to load, frames that fit, DurudIvoze (24056); 'RngV'
//   CCineonButtonView    'CinB'  "Cineon..." opens the set-up of a Cineon clip (24063)
//
// A view hierarchy that cannot be made throws 'nilP'; a pane missing from it or of another class
// throws -1 naming the panel and the pane.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "clip/Clip.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LRadioGroupView.h"
#include "platform/classlib/LView.h"

class LCheckBox;
class LControl;
class LPopupButton;
class LRadioButton;
class LStaticText;
class BroadcastEditField;
class PointRubText;
class RubText;
class CFrameRateView;
class CColorIconPane;
class ColorSwatch;

constexpr ResID kSizeViewPPob = 24060;
constexpr ResID kAspectViewPPob = 24057;
constexpr ResID kFieldDominanceViewPPob = 24075;
constexpr ResID kFieldRenderViewPPob = 24069;
constexpr ResID kNewClipViewPPob = 24061;
constexpr ResID kClipSettingsViewPPob = 24052;
constexpr ResID kClipInfoViewPPob = 24054;
constexpr ResID kProxySettingsViewPPob = 24050;
constexpr ResID kClipRangeViewPPob = 24056;
constexpr ResID kCineonButtonViewPPob = 24063;

// The proxy panel's state icons ('cicn'): the clip's own footage and each proxy, in colour while
// it is what the clip is worked on, in greys while it is not.
constexpr SInt16 kOriginalFileIcon = 24016;
constexpr SInt16 kCropProxyIcon = 24017;
constexpr SInt16 kScaleProxyIcon = 24018;
constexpr SInt16 kFileProxyIcon = 24019;
constexpr SInt16 kOriginalFileDisabledIcon = 24020;
constexpr SInt16 kCropProxyDisabledIcon = 24021;
constexpr SInt16 kScaleProxyDisabledIcon = 24022;
constexpr SInt16 kFileProxyDisabledIcon = 24023;

constexpr MessageT msg_SizeChanged = 'Size';
constexpr MessageT msg_ProxyChanged = 'PxSt';    // argument: the proxy panel
constexpr MessageT msg_RangeInChanged = 'RngV';  // argument: SInt32* in frame
constexpr MessageT msg_CineonButton = 'CBtn';

struct FrameSize {
  SInt32 width = 0;
  SInt32 height = 0;
};

class CSizeSettingsView : public LView, public LListener, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'CSzV';
  static constexpr SInt32 kOtherItem = 16;
  explicit CSizeSettingsView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  FrameSize GetSize() const;
  // Sets both fields quietly, then the popup follows and 'Size' goes out once.
  void SetSize(const FrameSize& size);
  // The size popup item `item` stands for; false for the separators, "Other" and beyond.
  static bool PresetSize(SInt32 item, FrameSize& out);
  // The first item showing `size`, else "Other".
  static SInt32 ItemForSize(const FrameSize& size);

  LPopupButton* GetPopup() const { return mPopup; }
  BroadcastEditField* GetWidthField() const { return mWidth; }
  BroadcastEditField* GetHeightField() const { return mHeight; }

 private:
  void Follow(const FrameSize& size);
  LPopupButton* mPopup = nullptr;
  BroadcastEditField* mWidth = nullptr;
  BroadcastEditField* mHeight = nullptr;
};

class CAspectRatioView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CASV';
  static constexpr SInt32 kOtherItem = 9;
  explicit CAspectRatioView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  void SetAspect(double aspect) { SetAspectAndSource(aspect, nullptr); }
  // Shows the aspect in every control but `source`; none of them broadcasts meanwhile.
  void SetAspectAndSource(double aspect, LPane* source);
  // The field's text as a decimal number; 0.0 for text that does not begin with one.
  double GetAspect() const;

  // The preset of popup item `item` (1 to 8), else 0.
  static double PresetAspect(SInt32 item);
  // The first preset exactly equal to `aspect`, else "Other".
  static SInt32 ItemForAspect(double aspect);
  // Six digits after the point: what the field shows for an aspect.
  static std::string AspectText(double aspect);

  LPopupButton* GetPopup() const { return mPopup; }
  BroadcastEditField* GetField() const { return mField; }
  PointRubText* GetCaption() const { return mCaption; }

 private:
  LPopupButton* mPopup = nullptr;
  BroadcastEditField* mField = nullptr;
  PointRubText* mCaption = nullptr;
};

class CFieldDominanceView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CfdV';
  explicit CFieldDominanceView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  // The box switches the popup on and off, as a check-box group box does.
  void ListenToMessage(MessageT message, void* ioParam) override;

  // 2 upper, 3 lower: box on and that item; any other code: box off, the popup keeps its item.
  void SetValue(SInt32 code);
  // The popup's item + 1 while it is enabled, else 1.
  SInt32 GetValue() const;

 private:
  LCheckBox* mBox = nullptr;
  LPopupButton* mPopup = nullptr;
};

class CFieldRenderView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CfrV';
  explicit CFieldRenderView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  // The box enables the radios, as a check-box group box does.
  void ListenToMessage(MessageT message, void* ioParam) override;

  // 2 upper, 3 lower: box on and that radio; any other code: box off, the radios keep their state.
  void SetValue(SInt32 code);
  // Box on: 2 for upper, 3 for lower; box off: 1.
  SInt32 GetValue() const;

 private:
  LCheckBox* mBox = nullptr;
  LRadioButton* mUpper = nullptr;
  LRadioButton* mLower = nullptr;
};

// What New Clip needs of the application, found up the dialog's commander chain (the application
// lends it). Without one the panel keeps its own record (unset), the size 640 x 480 and a counter
// of its own for the names.
class NewClipServices {
 public:
  virtual ~NewClipServices() = default;
  // The settings of the last clip New Clip made; its set flag is false before the first.
  virtual const ClipSettings& GetRememberedClipSettings() = 0;
  virtual void SetRememberedClipSettings(const ClipSettings& settings) = 0;
  // The preference for the size of new clips.
  virtual FrameSize GetDefaultNewClipSize() = 0;
  // "Untitled-" and the next number of the run; the number is used up.
  virtual std::string MakeUntitledName() = 0;
};

class CNewClipSettingsView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'ClpV';
  // The commander is the one the view is made under: its chain lends the services.
  CNewClipSettingsView(const SPaneInfo& info, const LCommander* commander)
      : LView(info), mCommander(commander) {}
  ClassIDT GetClassID() const override { return class_ID; }
  // Builds the panes and fills them from the remembered settings (defaults the first time).
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // Makes the clip of the shown values into `out` and remembers its settings. A duration below 1
  // throws -1 and makes nothing; what the clip's constructor throws passes through. The clip starts
  // on the compression's settings (none: the built-in ones).
  void CreateClip(ClipRef& out, const NewClipCompression* compression = nullptr);

 private:
  void FollowBackground();
  NewClipServices& Services();
  const LCommander* mCommander;
  std::shared_ptr<NewClipServices> mOwnServices;  // made when none is lent
  BroadcastEditField* mName = nullptr;
  BroadcastEditField* mDuration = nullptr;
  CAspectRatioView* mAspect = nullptr;
  CFrameRateView* mRate = nullptr;
  CSizeSettingsView* mSize = nullptr;
  CFieldDominanceView* mFields = nullptr;
  ColorSwatch* mSwatch = nullptr;
  LControl* mEyedropper = nullptr;
  LRadioButton* mWhite = nullptr;
  LRadioButton* mColor = nullptr;
  LRadioButton* mTransparent = nullptr;
};

class CClipSettingsView : public LRadioGroupView {
 public:
  static constexpr ClassIDT class_ID = 'CSVw';
  explicit CClipSettingsView(const SPaneInfo& info) : LRadioGroupView(info, PaneIDT_Unspecified) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // 'nilP' for an empty reference.
  void LoadFromClip(const ClipRef& ref);
  // Writes the controls into `settings`, and the field order straight into the clip.
  void StoreSettings(const ClipRef& ref, ClipParams& settings);

 private:
  void FollowRadio();
  LRadioButton* mPremultiply = nullptr;
  LRadioButton* mStraight = nullptr;
  LRadioButton* mSetAlpha = nullptr;
  LRadioButton* mTransparent = nullptr;
  LCheckBox* mInvert = nullptr;
  ColorSwatch* mSwatch = nullptr;
  LControl* mEyedropper = nullptr;
  CAspectRatioView* mAspect = nullptr;
  CFrameRateView* mRate = nullptr;
  CFieldDominanceView* mFields = nullptr;
  LPopupButton* mSetAlphaPopup = nullptr;
  bool mIs32Bit = true;
};

class CClipInfoView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'C411';
  explicit CClipInfoView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  // The recessed well and the thumbnail in it.
  void DrawSelf() override;
  // 'nilP' for an empty reference.
  void LoadFromClip(const ClipRef& ref);
  void StoreSettings(const ClipRef&, ClipParams&) {}
  // Frame `frame` of the clip (clamped into its range), scaled to fit the well and centred; what
  // lies around it keeps what the thumbnail held (black at first).
  void ShowThumbnail(const ClipRef& ref, SInt32 frame);
  const GrPortPtr& GetThumbnail() const { return mThumbnail; }

  // "1.50 MB": GB, MB and KB with two decimals from 1024 of each on, else "n bytes".
  static std::string FileSizeText(SInt64 bytes);
  // By the depth of the footage's pixel format and whether it is colour.
  static std::string ColorsText(SInt32 depth, bool color);
  // A movie's footage (the default file type) names the codec of the clip's compression settings,
  // which its importer took from the movie; other footage, or a codec we do not know, "N/A".
  static std::string CompressionText(const Clip& clip);

 private:
  LStaticText* mFacts[5] = {};
  LPane* mWell = nullptr;
  GrPortPtr mThumbnail;  // the well's size, from 0, 0
};

class LMultiPanelView;

class CProxySettingsView : public LRadioGroupView {
 public:
  static constexpr ClassIDT class_ID = 'PxSt';
  explicit CProxySettingsView(const SPaneInfo& info) : LRadioGroupView(info, PaneIDT_Unspecified) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // 'nilP' for an empty reference.
  void LoadFromClip(const ClipRef& ref);
  // The fields of the chosen mode, the mode and the active flag; the other modes' fields stay.
  void StoreSettings(const ClipRef& ref, ClipParams& settings) const;

  // Rewrites the scale field with the clamped percentage (and beeps) once it is no longer typed
  // into; the dialogs call it after every message.
  void CommitTypedScale();

  bool IsProxyOn() const { return mProxyOn; }
  UInt32 GetMode() const { return mMode; }
  const Rect& GetCropRect() const { return mCropRect; }
  float GetScale() const { return mScale; }
  // The sub-panel shown for a mode: crop 1, scale 2, file 3, none 4.
  static SInt32 PanelForMode(UInt32 mode) { return mode <= kProxyFile ? SInt32(mode) + 1 : 4; }
  // The scale popup's item for a percentage: 200 1, 150 2, 100 3, 75 4, 50 5, 25 6, else 7.
  static SInt32 ScaleItem(SInt32 percent);
  // The footage's icon: greyed while a proxy stands in for it.
  static SInt16 SourceIconFor(bool proxyOn);
  // The mode's icon, greyed while the proxy is off; no proxy shows the footage's (hidden then).
  static SInt16 ProxyIconFor(UInt32 mode, bool proxyOn);

 private:
  void RadioClicked();
  void SetScalePercent(SInt32 percent);
  void UpdateControls(LPane* except);
  LCheckBox* mActive = nullptr;
  LMultiPanelView* mPanels = nullptr;
  LStaticText* mPosition = nullptr;
  LStaticText* mSize = nullptr;
  LStaticText* mTarget = nullptr;
  LStaticText* mFileName = nullptr;
  LPopupButton* mScalePopup = nullptr;
  BroadcastEditField* mScaleField = nullptr;
  CColorIconPane* mSourceIcon = nullptr;
  CColorIconPane* mProxyIcon = nullptr;
  bool mProxyOn = false;
  UInt32 mMode = kProxyNone;
  Rect mCropRect{0, 0, 0, 0};
  float mScale = 1.0f;
  SInt32 mClampedPercent = 0;  // a typed percentage held to its range, until it is rewritten
  FSSpec mSubstituteFile{};
  OSType mSubstituteType = 0;
  ClipRef mClip;
};

class CLoadTimeLiner;

class CClipRangeView : public LView, public LListener, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'RngV';
  explicit CClipRangeView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // 'nilP' for an empty reference; -1 for an empty frame or load range.
  void LoadFromClip(const ClipRef& ref);
  // Commits the typed frames, then makes them the clip's load and in/out range and its current
  // frame (straight into the clip); the record gets the DurudIvoze choice.
  void StoreSettings(const ClipRef& ref, ClipParams& settings);
  // The frames of `frame`'s size that fit in the memory budget beside five full frames, at least 1.
  void UpdateRamLoadable(const ClipRef& ref, const Rect& frame);
  SInt32 GetInFrame() const { return mIn; }
  SInt32 GetOutFrame() const { return mOut; }
  CLoadTimeLiner* GetTimeLiner() const { return mLiner; }

 private:
  // A typed frame outside its range is written back clamped, with a beep.
  void CommitInField();
  void CommitOutField();
  void ShowCount();
  // The bar shows the range the fields give; while it is dragged the fields follow it.
  void ShowRangeOnLiner();
  CLoadTimeLiner* mLiner = nullptr;
  BroadcastEditField* mInField = nullptr;
  BroadcastEditField* mOutField = nullptr;
  LStaticText* mCount = nullptr;
  LStaticText* mTotal = nullptr;
  LStaticText* mRam = nullptr;
  LCheckBox* mDurudIvoze = nullptr;
  SInt32 mFirst = 1, mLast = 1, mIn = 1, mOut = 1;
};

// The Cineon set-up the button opens, which lies above the clip dialogs: the footage file it
// previews, the settings it edits in place and the clip dialog it opens over; true on OK.
// Unset: every run answers Cancel.
using CineonSetupDialog = std::function<bool(const FSSpec& footage, CineonSettings& settings,
                                             LCommander* superCommander)>;
void SetCineonSetupDialog(CineonSetupDialog dialog);

class LControl;

// Holds the settings of the set-up dialog between its runs: the first run starts from the clip's
// conversion, later ones from the last confirmed result. Only StoreSettings reaches the clip, as
// part of the dialog's one settings step (the frames are read again with the new conversion).
class CCineonButtonView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CinB';
  explicit CCineonButtonView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  // 'CBtn': runs the set-up on the clip's footage ('nilP' for an empty reference).
  void ListenToMessage(MessageT message, void* ioParam) override;

  // The button is enabled for Cineon footage only. 'nilP' for an empty reference.
  void LoadFromClip(const ClipRef& ref);
  // Once the set-up was confirmed, its settings go into the record; otherwise nothing.
  void StoreSettings(const ClipRef& ref, ClipParams& settings) const;

  bool IsEdited() const { return mEdited; }
  const CineonSettings& GetSettings() const { return mSettings; }
  LControl* GetButton() const { return mButton; }

 private:
  bool mEdited = false;
  CineonSettings mSettings;
  LControl* mButton = nullptr;
  ClipRef mClip;
};

// Registers the panels' classes and the colour swatch with the view reader.
void RegisterClipPanelClasses();
