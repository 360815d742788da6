// The Preferences dialog: five panels on one multi-panel view, chosen by a popup or by the Prev
// and Next buttons. Every panel is filled from the live settings when the dialog opens; OK stores
// all five, Cancel none. The settings reach the preferences file at quit.
#pragma once

#include <string>
#include <vector>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"
#include "platform/toolbox/MacTypes.h"

class LCommander;

constexpr ResID kPreferencesDialogID = 24005;
constexpr ResID kFirstPreferencesPanelID = 24020;
constexpr SInt16 kPreferencesPanelCount = 5;

// A panel of the dialog: a view that fills its panes from the live settings once they exist and
// stores them on OK. A pane missing from its view hierarchy throws LException -1.
class PrefsPanel : public LView, public LListener {
 public:
  explicit PrefsPanel(const SPaneInfo& info) : LView(info) {}
  void FinishCreateSelf() override { FillPanes(); }
  virtual void FillPanes() = 0;
  virtual void SaveToProgram() = 0;
  void ListenToMessage(MessageT, void*) override {}

 protected:
  template <typename Pane>
  Pane& Find(PaneIDT id);
  // A number field's value, held to its range.
  SInt32 FieldValue(PaneIDT id, SInt32 min, SInt32 max);
  void SetField(PaneIDT id, SInt32 value);
  bool BoxOn(PaneIDT id);
  void SetBox(PaneIDT id, bool on);
};

// The dialog's panels by their popup item (1 to 5).
enum class PrefsPanelKind { Disk = 1, Display, OverlayColors, ImportExport, RenderSettings };

// Registers the panel classes ('GnpV', 'DspV', 'OcpV', 'SvpV', 'RspV') and the colour swatch.
void RegisterPreferencesViewClasses();

// True when closed with OK. `superCommander` null: the application. The dialog opens on
// `lastPanel` (held to the panels there are) and leaves there the one it was closed on, for the
// next run: the application keeps it, 1 at start.
bool RunPreferencesDialog(LCommander* superCommander, SInt32& lastPanel);

// The roots of the fixed and RAM drives ("C:\"), at most 20; the Windows side reads the system's.
std::vector<std::string> ListFixedDriveRoots();
// For tests: the drives the disk panel lists (empty source: the system's).
void SetFixedDriveRootsForTesting(std::vector<std::string> roots, bool use);

// The checkerboard presets of the overlay-colour panel's popup: the item (from 1) whose two
// colours are these, or 11 ("Other").
SInt32 CheckerPresetItem(const RGBColor& first, const RGBColor& second);
// The two colours of popup item `item`; false for the separators and "Other".
bool CheckerPresetColors(SInt32 item, RGBColor& first, RGBColor& second);
