/*
 * Asks the user how and where tracker data is exported. ChooseTrackerExportFile runs the save
 * dialog, whose hook keeps the chosen type in a TrackerExportChoice and rewrites the file name to
 * match. RunTrackerExportDialog fills an AppliedTracker from the options dialog, and
 * Run3DExportDialog asks for a field of view. Both option dialogs loop on DoDialog until OK is
 * accepted or Cancel returns false, so callers should use the results only after true.
 */
#include "app/tracking/TrackerExportDialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/tracking/TrackingContext.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LRadioGroupView.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/toolbox/Files.h"
#include "track/MultiTrackers.h"
#include "track/TrackerExports.h"
#include "ui/text/EditFields.h"

namespace {

template <typename Pane>
Pane& Find(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(kGenericError, "tracker export dialog: pane '{}' missing",
                    std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
  return *pane;
}

std::string NameOf(const Tracker& t) {
  Str255 name;
  t.GetName(name);
  // name[0] is the Pascal string's length byte; the characters start one byte later.
  return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

}  // namespace

SInt16 TrackerExportDialogHook(SInt16 item, SFDialogModel& dialog, TrackerExportChoice& choice) {
  // Standard File also calls the hook for its nested dialogs, such as the replace question, where
  // the same item numbers mean other things; those pass through unchanged.
  if (dialog.RefCon() != sfMainDialogRefCon) return item;
  if (item == sfHookFirstCall) {
    // Entries are appended in table order, so a pop-up item number is also the row number for
    // TrackerExportTypeAt.
    for (SInt16 i = 1; i <= kTrackerExportTypeCount; ++i)
      dialog.AppendMenuItem(kTrackerTypePopupItem, TrackerExportTypeAt(i)->menuText);
    dialog.SetItemValue(kTrackerTypePopupItem, choice.popupItem);
    return sfHookNullEvent;
  }
  if (item != kTrackerTypePopupItem) return item;
  choice.popupItem = dialog.ItemValue(kTrackerTypePopupItem);
  const TrackerExportType* row = TrackerExportTypeAt(choice.popupItem);
  if (row == nullptr || row->fileType == 0) return sfHookNullEvent;
  choice.fileType = row->fileType;
  StandardFileReply& reply = dialog.Reply();
  const std::string name =
      reply.sfFile.name[0] != 0
          ? std::string(reinterpret_cast<const char*>(reply.sfFile.name + 1), reply.sfFile.name[0])
          : dialog.ItemText(sfPutFileNameItem);
  // The renamed file goes into the reply, and sfHookChangeSelection makes the dialog take its
  // selection from there. Returning sfHookNullEvent would leave the old extension on show.
  FSMakeFSSpecFromPath(ReplaceTrackerExtension(name, row->extension).c_str(), &reply.sfFile);
  return sfHookChangeSelection;
}

bool ChooseTrackerExportFile(const std::string& defaultName, FSSpec& spec, OSType& fileType) {
  Str255 prompt, name;
  StdStringToPStr("Save Tracking Info As:", prompt);
  // This extension agrees with the default type in TrackerExportChoice. The two must change
  // together, because the hook rewrites the name only when the pop-up is used.
  StdStringToPStr(defaultName + ".mtd", name);
  TrackerExportChoice choice;
  StandardFileReply reply;
  CustomPutFile(prompt, name, &reply, kTrackerExportSaveDialogID,
                [&choice](SInt16 item, SFDialogModel& dialog) {
                  return TrackerExportDialogHook(item, dialog, choice);
                });
  if (!reply.sfGood) return false;
  spec = reply.sfFile;
  fileType = choice.fileType;
  // The writers make their files new: one the user chose to replace goes first.
  FInfo info;
  // FSpGetFInfo succeeds only when the file exists, so a new name skips the delete.
  if (FSpGetFInfo(&spec, &info) == noErr) FSpDelete(&spec);
  return true;
}

bool RunTrackerExportDialog(AppliedTracker& a, MultiTrackers& set, const std::string& title,
                            UInt32 kind, const TrackingContext& context) {
  if (kind != kAppliedGenericExport && kind != kAppliedKeyframeExport)
    ThrowLException(kGenericError, "tracker export dialog: kind {}, 3 or 4 allowed", kind);
  std::vector<Tracker*> trackers;
  bool anyData = false;
  // Set items count from 1. Trackers without data are listed too, so that positions in the vector,
  // the set and the X/Y pop-up stay aligned.
  for (SInt32 i = 1; i <= set.GetCount(); ++i) {
    trackers.push_back(set.FetchItemAt(i));
    anyData = anyData || trackers.back()->HasTrackedData();
  }
  if (!anyData) {
    AlertText("There are no trackers in the clip with valid data.");
    return false;
  }
  // From here on the caller's structure is written even if the dialog is later cancelled: clip,
  // kind and frame size here, and the pixel aspect below for a keyframe export.
  a.clipRef = set.GetClipRef();
  Clip& clip = *a.clipRef.GetClip();
  a.kind = kind;
  const Rect& frame = clip.GetFrameBounds();
  a.frameWidth = frame.right - frame.left;
  a.frameHeight = frame.bottom - frame.top;

  // Declared before the handler, so it is destroyed after it, once the dialog has been dealt with.
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kind == kAppliedGenericExport ? kGenericTrackerExportDialogID
                                                        : kKeyframeTrackerExportDialogID,
                          context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& relative = Find<LRadioButton>(dialog, 'ExSt');
  // The result is dropped: the call only insists that the pane exists. Absolute is later read as
  // "relative" being off.
  Find<LRadioButton>(dialog, 'ExAb');
  auto& xy = Find<LPopupButton>(dialog, 'XYGr');
  auto& rs = Find<LPopupButton>(dialog, 'RSGr');
  // One table loads the check boxes, enables them and writes them back after OK. The check on OK
  // uses entries 2 and 3 by position as rotation and scale, so the order matters.
  struct Box {
    PaneIDT id;
    bool* flag;
    LCheckBox* control;
  } boxes[] = {{'PosX', &a.applyX, nullptr},         {'PosY', &a.applyY, nullptr},
               {'Rota', &a.applyRotation, nullptr},  {'Scal', &a.applyScale, nullptr},
               {'XInv', &a.invertX, nullptr},        {'YInv', &a.invertY, nullptr},
               {'RInv', &a.invertRotation, nullptr}, {'SInv', &a.invertScale, nullptr}};
  for (Box& b : boxes) {
    b.control = &Find<LCheckBox>(dialog, b.id);
    b.control->SetValue(*b.flag ? 1 : 0);
  }
  // These three stay null for the generic export; each use sits behind the same test of kind.
  LRadioButton* version4 = nullptr;
  CFloatEditField *rate = nullptr, *aspect = nullptr;
  if (kind == kAppliedKeyframeExport) {
    version4 = &Find<LRadioButton>(dialog, 'AE40');
    Find<LRadioButton>(dialog, 'AE30').SetValue(0);
    version4->SetValue(1);
    rate = &Find<CFloatEditField>(dialog, 'FPS ');
    aspect = &Find<CFloatEditField>(dialog, 'ASP ');
  }

  // The chooser of each box: X/Y lists the trackers; rotation/scale "None", then (with more than
  // one tracker) a separator and the trackers. A tracker without data cannot be chosen: the
  // chooser goes back to what it showed.
  const SInt32 n = SInt32(trackers.size());
  for (Tracker* t : trackers) {
    Str255 name;
    StdStringToPStr(NameOf(*t), name);
    xy.AppendItem(name);
  }
  Str255 none, separator;
  StdStringToPStr("None", none);
  StdStringToPStr("-", separator);
  rs.AppendItem(none);
  if (n > 1) {
    rs.AppendItem(separator);
    for (Tracker* t : trackers) {
      Str255 name;
      StdStringToPStr(NameOf(*t), name);
      rs.AppendItem(name);
    }
  }
  // Takes a 1-based tracker number and gives null outside 1 to n. The rotation/scale pop-up has
  // two leading items, so its callers subtract 2: item 5 is tracker 3, and the separator, item 2,
  // becomes 0 and so null.
  auto trackerAt = [&](SInt32 index) -> Tracker* {
    return index >= 1 && index <= n ? trackers[size_t(index - 1)] : nullptr;
  };
  auto usable = [&](SInt32 index) {
    Tracker* t = trackerAt(index);
    return t != nullptr && t->HasTrackedData();
  };
  // The first selected tracker with data goes to X/Y and the second to rotation/scale. With
  // trackers 2 and 4 of four selected and holding data, xyItem is 2 and rsItem is 4 + 2 = 6.
  SInt32 xyItem = 0, rsItem = 1;
  for (SInt32 i = 1; i <= n; ++i) {
    if (!trackers[size_t(i - 1)]->IsSelected() || !usable(i)) continue;
    if (xyItem == 0) {
      xyItem = i;
    } else {
      rsItem = i + 2;
      break;
    }
  }
  // With no usable selection, the first tracker holding data is taken; the anyData test above
  // guarantees there is one.
  if (xyItem == 0)
    for (SInt32 i = 1; i <= n && xyItem == 0; ++i)
      if (usable(i)) xyItem = i;
  xy.SetValue(xyItem);
  rs.SetValue(rsItem);
  auto showRotationScale = [&] {
    const bool on = rs.GetValue() != 1;
    for (Box& b : boxes)
      if (b.id == 'Rota' || b.id == 'Scal' || b.id == 'RInv' || b.id == 'SInv')
        on ? b.control->Enable() : b.control->Disable();
  };
  showRotationScale();
  if (kind == kAppliedKeyframeExport) {
    rate->SetFloatValue(a.framesPerSecond);
    // The aspect starts from the clip at each opening, whereas the rate starts from what the
    // caller passed in.
    a.aspectRatio = float(clip.GetPixelAspect());
    aspect->SetFloatValue(a.aspectRatio);
  }

  Str255 caption;
  StdStringToPStr(title, caption);
  dialog.SetDescriptor(caption);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    // xyItem and rsItem hold the last accepted choices, which is what a refused choice falls back
    // to.
    if (message == 'XYGr') {
      if (usable(xy.GetValue()))
        xyItem = xy.GetValue();
      else if (xy.GetValue() != xyItem)
        xy.SetValue(xyItem);
    } else if (message == 'RSGr') {
      if (rs.GetValue() == 1 || usable(rs.GetValue() - 2))
        rsItem = rs.GetValue();
      else if (rs.GetValue() != rsItem)
        rs.SetValue(rsItem);
    }
    showRotationScale();
    if (message != msg_OK) continue;
    const bool rotationOrScale =
        boxes[2].control->GetValue() != 0 || boxes[3].control->GetValue() != 0;
    // X/Y item 2 and rotation/scale item 4 both mean tracker 2, which is refused if rotation or
    // scale is checked. "None" gives 1 - 2 = -1 and never matches. The invert boxes play no part.
    if (rs.GetValue() - 2 == xy.GetValue() && rotationOrScale) {
      AlertText(
          "Using the same tracking source for both X/Y and Rotation/Scale is not "
          "mathematically possible.");
      continue;
    }
    break;
  }
  // The flags are written only after OK has passed, so Cancel leaves the caller's earlier ones.
  for (Box& b : boxes) *b.flag = b.control->GetValue() != 0;
  if (kind == kAppliedKeyframeExport) a.aeVersion = version4->GetValue() != 0 ? 4.0f : 3.0f;
  a.positionTracker = trackerAt(xy.GetValue());
  a.secondTracker = rs.GetValue() > 2 ? trackerAt(rs.GetValue() - 2) : nullptr;
  if (kind == kAppliedKeyframeExport) {
    float fps = 24.0f;
    rate->GetFloatValue(fps);
    // A negative rate is replaced by 24. The resulting rate is also passed back through the
    // context when it supplies a place for it.
    if (fps < 0) {
      fps = 24.0f;
      rate->SetFloatValue(fps);
    }
    a.framesPerSecond = fps;
    if (context.exportFrameRate != nullptr) *context.exportFrameRate = fps;
    aspect->GetFloatValue(a.aspectRatio);
  }
  a.exportRelative = relative.GetValue() != 0;
  a.referenceMode = kReferenceFrame;
  // A relative export refers to the clip's current frame, an absolute one to the first frame of
  // the in/out range. An empty range has no first frame, hence the exception.
  if (a.exportRelative) {
    a.referenceFrame = clip.GetCurrentFrame();
  } else {
    const ClipFrameRange& inOut = clip.GetInOutRange();
    if (inOut.empty)
      ThrowLException(kGenericError, "tracker export: the clip's in/out range is empty");
    a.referenceFrame = inOut.first;
  }
  return true;
}

float& Last3DFieldOfView() {
  // Static storage keeps the returned reference valid for the whole run, so it can be passed
  // straight to Run3DExportDialog as fov.
  static float fov = 0.0f;
  return fov;
}

bool Run3DExportDialog(float& fov, const TrackingContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(k3DTrackerExportDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& field = Find<CFloatEditField>(dialog, 'FOVt');
  field.SetFloatValue(fov);
  for (;;) {
    const MessageT message = handler.DoDialog();
    // Cancel returns before the field is read, so fov keeps its value.
    if (message == msg_Cancel) return false;
    if (message == msg_OK) break;
  }
  field.GetFloatValue(fov);
  return true;
}
