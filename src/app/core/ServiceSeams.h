#pragma once

// Every global setter through which a higher layer still lends a lower one a service, in one place:
// those read by code that no commander reaches. What the windows and views need instead travels
// up their commander chain (AppServices, LCommander::FindService). The program installs these
// once: the application's set in AppServices.cpp, the rest from the start-up modules, the open
// project and the Windows side named below. Tests call them to stand in a fake. The
// using-declarations only list them: a setter renamed or gone stops this header compiling.

#include "app/binwindow/BinWindow.h"
#include "app/brushes/FXBrushOptionsDialog.h"
#include "app/clipui/ClipPanels.h"
#include "app/composition/CurveEditorWindows.h"
#include "app/shell/ColorSettings.h"
#include "app/shell/Hints.h"
#include "app/shell/KeyState.h"
#include "app/shell/OperationProgress.h"
#include "app/shell/ProgressDialogs.h"
#include "app/shell/StoredBrushList.h"
#include "app/shell/VistrelPrefs.h"
#include "app/shell/WindowServices.h"
#include "app/tools/PaintTools.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/ToolRegistry.h"
#include "base/streams/ObjectID.h"
#include "clip/Clip.h"
#include "comp/CompActions.h"
#include "comp/LayerStream.h"
#include "graphics/GraphicPort.h"
#include "graphics/PageFile.h"
#include "media/AviCompressor.h"
#include "media/CineonIO.h"
#include "media/FileTypes.h"
#include "media/FormatPlugIns.h"
#include "media/SaveJob.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/movie/StdCompression.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/ColorPicker.h"
#include "platform/toolbox/Devices.h"
#include "platform/toolbox/DragManager.h"
#include "platform/toolbox/SystemColors.h"
#include "player/PlayerPane.h"
#include "roto/MultiCurves.h"
#include "timeline/TimelineTable.h"
#include "ui/UIControls.h"
#include "ui/color/ColorPaletteViews.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/FilmDoc.h"

// clang-format off
namespace service_seams {

// The application's set (AppServices.cpp).
using ::SetCineonOutputDialog;          // the Cineon output settings dialog
using ::SetCineonSetupDialog;           // the Cineon footage setup dialog
using ::SetFormatPlugInSource;          // the file-type table's plug-in rows
using ::SetFormatPlugInWindowQuery;     // whether a clip window is in front for a format plug-in
using ::SetFrontDocumentViewQuery;      // the front clip or composition view
using ::SetPaintColorSink;              // the eyedropper sets the paint colours
using ::SetPaintColorSource;            // the two paint colours
using ::SetPreserveTransparencySource;  // the Tool Options "Preserve Transparency" box
using ::SetRecordedStrokesListener;     // the stroke list changed: the palettes follow
using ::SetShiftKeySource;              // Shift for the paint tools

// The application's start-up modules.
using ::InstallOperationProgress;       // the progress windows (CZoetropeApp)
using ::SetStdCompressionDialog;        // the compression dialog (CompressionSettingsDialog)
using ::SetCurveEditorParameterFinder;  // a dragged parameter row by id (CurveEditorWindows)
using ::SetWindowStateCapture;          // the windows' states for the preferences at shut-down
using ::SetFXBrushesListSource;         // where the FX brush dialog saves its patterns
using ::SetPortPageStore;               // where ports page out: the cache files (CZoetropeApp)

// The Windows side (the host has defaults; tests install fakes).
using ::SetColorPickerSource;           // the system colour picker
using ::SetDragTrackingHooks;           // drag and drop between windows
using ::SetMouseLocationSource;         // the mouse in global coordinates
using ::SetMouseSource;                 // the mouse button and place
using ::SetNativePortBridge;            // window ports' device contexts and GDI copies
using ::SetScreenDeviceSource;          // the screens
using ::SetScreenMetricsSource;         // the screen the window defaults fit
using ::SetSystemColorSource;           // the system colours
using ::SetToolboxClockSource;          // the tick clock
using ::SetToolboxKeySource;            // the keyboard's state
// EffectHost::SetMainWindow            // the window effect plug-ins open their dialogs over

}  // namespace service_seams
// clang-format on
