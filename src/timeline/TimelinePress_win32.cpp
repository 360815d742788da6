// The timeline window's presses: on the ruler, the strip, the divider and the span slider, on
// the rows' controls and names (their drags), on the keys and beside them; the pointer tracking
// they share, the popup menus and the context menu.
#include "timeline/TimelineDrawing_win32.h"
#include "timeline/TimelineWindowImpl_win32.h"
#include "win32/OleDragDrop_win32.h"

TimelineWindow::Impl::NavigatorPart TimelineWindow::Impl::FindNavigatorPart(
    const CParameterItem& row, int x) const {
  const int left = mTable->GetColWidth(1), right = left + mTable->GetColWidth(2);
  if (x < left || x >= right) return kNoPart;
  const int c = left + (right - left) / 2;
  if (x >= c - 5 && x <= c + 6) return kMarkPart;
  if (x < c - 5) return row.HasKeyframeBefore() ? kPreviousPart : kNoPart;
  return row.HasKeyframeAfter() ? kNextPart : kNoPart;
}

void TimelineWindow::Impl::TrackKeyframeMarquee(int x, int y, bool shift) {
  CLayerTimelineTable& table = *mTable;
  const CLayerTimelineTable::KeySelection before =
      shift ? table.GetKeySelection() : CLayerTimelineTable::KeySelection();
  auto select = [&](int atX, int atY) {
    // The press's pixel and the pointer's both inside.
    mMarqueeRect =
        RECT{std::min(x, atX), std::min(y, atY), std::max(x, atX) + 1, std::max(y, atY) + 1};
    const Rect r{SInt16(std::clamp<int>(mMarqueeRect.top - kRulerHeight, -32000, 32000)),
                 SInt16(std::clamp<int>(mMarqueeRect.left, -32000, 32000)),
                 SInt16(std::clamp<int>(mMarqueeRect.bottom - kRulerHeight, -32000, 32000)),
                 SInt16(std::clamp<int>(mMarqueeRect.right, -32000, 32000))};
    table.SelectKeyframesInRect(r, shift, before);
  };
  select(x, y);
  mMarquee = true;
  Redraw();
  TrackPoint(select);
  mMarquee = false;
  MenusMayChange();
  Redraw();
}

void TimelineWindow::Impl::PressStrip(StripButton button) {
  NodeGraph& graph = *mTable->GetCompGraph();
  switch (button) {
    case StripButton::kDeleteLayer:
      Post(DeleteSelectedLayersAction(*mTable));
      return;
    case StripButton::kNewLayer:
      // The command posts its own steps (the clip, then the layer); the rows follow.
      if (mNewLayer) mNewLayer();
      Sync();
      return;
    case StripButton::kExpandView:
      SetExpanded(!mExpanded);
      return;
    case StripButton::kViewOptions: {
      const int left = std::max(4, 4 + TopShift());
      const RECT r{left, 4, left + 15, 19};
      const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      const UINT item = PopUpMenu(r, ViewOptionItems(), 0, true);
      if (item != 0) {
        DoViewOption(*mTable, SInt32(item), shift);
        Redraw();
      }
      return;
    }
    default:
      Post(StripToggleAction(graph, button));
      Redraw();
      return;
  }
}

bool TimelineWindow::Impl::OnDivider(int x, int y) const {
  if (!mExpanded || y < kRulerHeight || y >= ClientHeight() - kSpanBandHeight) return false;
  // Clear of a parameter's stopwatch on the left and of its navigator's arrow on the right.
  const int edge = mTable->GetColWidth(1);
  return x >= edge - 4 && x < edge + 2;
}

void TimelineWindow::Impl::DragDivider(int x) {
  const int from = x, names = mTable->GetColWidth(1);
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
  SInt16 shown = SInt16(names);
  Track([&](int at) {
    const int wanted = names + std::clamp(at, -32000, 32000) - from;
    const SInt16 now = MoveTimeDivider(*mTable, SInt16(std::clamp(wanted, 0, 0x7FFF)));
    if (now == shown) return;
    shown = now;
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    Redraw();
  });
  SetCursor(before);
  Redraw();
}

void TimelineWindow::Impl::DragSpanSlider(int x, int y) {
  SyncSpanSlider();
  const auto spot = mSpan.FindHotSpot(SInt16(x), SInt16(y));
  if (spot == CTimeSpanSlider::kNoSpot) return;
  mSpan.BeginDrag(spot, SInt16(x));
  // Followed within 100 pixels above and below the slider, at any column.
  const int top = mSpan.GetTop() - 100, bottom = mSpan.GetBottom() + 100;
  TrackPoint([&](int px, int py) {
    if (py < top || py >= bottom) return;
    if (!mSpan.DragTo(SInt16(std::clamp(px, -32000, 32000)))) return;
    mTable->SetVisibleSpan(mSpan.GetStart(), mSpan.GetEnd());
    Redraw();
  });
  if (mSpan.EndDrag() && mChanged) mChanged();
}

RECT TimelineWindow::Impl::MattePopupRect(SInt32 row, int left, int width) const {
  const int top = RowTop(row) + (RowHeight(row) - 1 - CLayerItem::kModePopupHeight) / 2;
  return RECT{left, top, left + width, top + CLayerItem::kModePopupHeight};
}

RECT TimelineWindow::Impl::MatteInvertRect(SInt32 row) const {
  const int left = mTable->GetColWidth(1) - TimelineWindow::kMatteInvertInset;
  const int top = RowTop(row) + (RowHeight(row) - 1 - CEffectItem::kSwitchSize) / 2;
  return RECT{left, top, left + CEffectItem::kSwitchSize, top + CEffectItem::kSwitchSize};
}

bool TimelineWindow::Impl::OnMatteSwitch(const CLayerTimelineItem& matte, int x) const {
  const int indent = TimelineWindow::RowIndent(matte.GetLevel());
  return x >= indent && x < indent + CEffectItem::kSwitchInset + CEffectItem::kSwitchSize + 2;
}

bool TimelineWindow::Impl::PressMatteRow(CChannelMatteItem& matte, int x, int y) {
  const SInt32 row = matte.GetRow();
  const POINT at{x, y};
  if (OnMatteSwitch(matte, x)) {
    Post(matte.ToggleEnabled());
    return true;
  }
  // A switched-off matte keeps its settings until it is on again.
  if (!matte.IsMatteEnabled()) return false;
  RECT invert = MatteInvertRect(row);
  InflateRect(&invert, 2, 2);
  if (PtInRect(&invert, at)) {
    Post(matte.ToggleInvert());
    return true;
  }
  const RECT layer = MattePopupRect(row, TimelineWindow::kMatteLayerPopupLeft,
                                    TimelineWindow::kMatteLayerPopupWidth);
  const RECT channel = MattePopupRect(row, TimelineWindow::kMatteChannelPopupLeft,
                                      TimelineWindow::kMatteChannelPopupWidth);
  const RECT combine = ModePopupRect(row);
  if (PtInRect(&layer, at)) {
    const UINT chosen = PopUpMenu(layer, matte.GetLayerItems(), matte.GetLayerItem(), false,
                                  [&](SInt32 item) { return matte.IsLayerItemEnabled(item); });
    if (chosen != 0) Post(matte.ChooseLayerItem(SInt32(chosen)));
  } else if (PtInRect(&channel, at)) {
    const UINT chosen =
        PopUpMenu(channel, CChannelMatteItem::GetChannelItems(), matte.GetChannelItem(), false);
    if (chosen != 0) Post(matte.ChooseChannelItem(SInt32(chosen)));
  } else if (PtInRect(&combine, at)) {
    const UINT chosen =
        PopUpMenu(combine, CChannelMatteItem::GetCombineItems(), matte.GetCombineItem(), false);
    if (chosen != 0) Post(matte.ChooseCombineItem(SInt32(chosen)));
  } else {
    return false;
  }
  Redraw();
  return true;
}

bool TimelineWindow::Impl::PressRotoMatteRow(CRotoMatteItem& matte, int x, int y) {
  if (OnMatteSwitch(matte, x)) {
    Post(matte.ToggleEnabled());
    return true;
  }
  RECT blur = MatteInvertRect(matte.GetRow());
  InflateRect(&blur, 2, 2);
  if (!matte.IsMatteEnabled() || !PtInRect(&blur, POINT{x, y})) return false;
  Post(matte.ToggleMotionBlur());
  return true;
}

RECT TimelineWindow::Impl::EffectButtonRect(const CEffectItem& effect,
                                            CEffectItem::Button button) const {
  const SInt16 left = effect.GetButtonLeft(button, mTable->GetColWidth(1));
  if (left < 0) return RECT{0, 0, 0, 0};
  const int top = RowTop(effect.GetRow()) + 1;
  return RECT{left, top, left + CEffectItem::kButtonWidth, top + RowHeight(effect.GetRow()) - 3};
}

SInt32 TimelineWindow::Impl::EffectButtonAt(const CEffectItem& effect, int x, int y) const {
  for (SInt32 b = CEffectItem::kResetButton; b <= CEffectItem::kOptionsButton; ++b) {
    const RECT button = EffectButtonRect(effect, CEffectItem::Button(b));
    if (PtInRect(&button, POINT{x, y})) return b;
  }
  return -1;
}

void TimelineWindow::Impl::PressEffectButton(CEffectItem& effect, SInt32 button) {
  switch (button) {
    case CEffectItem::kResetButton:
      Post(effect.ResetParameters());
      return;
    case CEffectItem::kAboutButton:
      effect.ShowAbout();
      return;
    case CEffectItem::kOptionsButton:
      // The plug-in's own settings, not undone; the image follows them.
      if (effect.RunOptionsDialog()) Sync();
      return;
    default:
      return;
  }
}

bool TimelineWindow::Impl::TrackRowDrag(int y, int lineLeft,
                                        const std::function<SInt32(SInt16 v)>& dropRow) {
  bool dragging = false;
  mDropLineLeft = lineLeft;
  TrackPoint([&](int, int at) {
    if (!dragging && std::abs(at - y) < kDragSlop) return;
    dragging = true;
    mDropRow = dropRow(SInt16(std::clamp(at - kRulerHeight, -32000, 32000)));
  });
  return dragging;
}

void TimelineWindow::Impl::DragEffectRow(CEffectItem& effect, int y) {
  CLayerTimelineTable& table = *mTable;
  // An effect belongs to its layer: selecting it selects the layer with it.
  table.SelectOnlyItem(&effect.GetLayerRow());
  effect.Select();
  Redraw();
  // The drag carries the effect's id; the row may be rebuilt while it runs.
  const ObjectID dragged = effect.GetEffectID();
  const bool dragging =
      TrackRowDrag(y, kDropInset, [&](SInt16 v) { return table.GetEffectDropRow(v); });
  const SInt32 dropRow = mDropRow;
  mDropRow = -1;
  // Alt at the drop copies the effect instead of moving it.
  if (dragging) Post(table.DropEffect(dragged, dropRow, (GetKeyState(VK_MENU) & 0x8000) != 0));
  Redraw();
}

void TimelineWindow::Impl::DragMatteRow(CChannelMatteItem& matte, int y) {
  CLayerTimelineTable& table = *mTable;
  // A matte belongs to its layer: a press beside its controls selects the layer.
  table.SelectOnlyItem(&matte.GetLayerRow());
  Redraw();
  const ObjectID dragged = matte.GetMatteID();
  const bool dragging =
      TrackRowDrag(y, kDropInset, [&](SInt16 v) { return table.GetMatteDropRow(v); });
  const SInt32 dropRow = mDropRow;
  mDropRow = -1;
  Redraw();
  if (!dragging) return;
  // Alt at the drop copies the matte instead of moving it.
  const bool duplicate = (GetKeyState(VK_MENU) & 0x8000) != 0;
  std::string refusal;
  std::unique_ptr<UndoAction> drop = table.DropMatte(dragged, dropRow, duplicate, &refusal);
  if (drop) {
    Post(std::move(drop));
  } else if (!refusal.empty()) {
    Str255 text;
    StdStringToPStr(refusal, text);
    ShowWarningBox(text);
  }
  Redraw();
}

void TimelineWindow::Impl::Track(const std::function<void(int)>& move) {
  TrackPoint([&](int x, int) { move(x); });
}

void TimelineWindow::Impl::TrackPoint(const std::function<void(int, int)>& move) {
  TrackPointWhile([&](int x, int y) {
    move(x, y);
    return true;
  });
}

void TimelineWindow::Impl::TrackPointWhile(const std::function<bool(int, int)>& move) {
  // The button counts as held until its release is taken from the queue: the hardware state is up
  // as soon as the button is, while the moves before the release and the release with its point
  // may still wait in the queue (a quick drag, a busy machine). Stopping at the hardware state
  // would end the drag at an earlier move.
  // (The messages name the logical button: the primary one is "left" whether or not swapped.)
  const UINT up = WM_LBUTTONUP;
  auto held = [&] {
    MSG release;
    return PrimaryButtonDown() || PeekMessageA(&release, nullptr, up, up, PM_NOREMOVE) != 0;
  };
  // A press whose release was already taken tracks nothing.
  if (!held()) return;
  SetCapture(mWindow);
  POINT last{};
  GetCursorPos(&last);
  ScreenToClient(mWindow, &last);
  MSG msg;
  for (;;) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    // A pass with the pointer where it last was (the ruler's timer).
    if (msg.message == WM_TIMER && msg.hwnd == mWindow && msg.wParam == kRulerTimer) {
      const bool goOn = move(last.x, last.y);
      Redraw();
      if (!goOn || !held()) break;
      continue;
    }
    const bool release = msg.message == up;
    if ((msg.message == WM_MOUSEMOVE && msg.hwnd == mWindow) || release) {
      // The release ends the drag where it happened, whichever window it was queued for.
      POINT at{SInt16(LOWORD(msg.lParam)), SInt16(HIWORD(msg.lParam))};
      if (release) {
        at = msg.pt;
        ScreenToClient(mWindow, &at);
      }
      last = at;
      const bool goOn = move(at.x, at.y);
      Redraw();
      if (!goOn || release || !held()) break;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (GetCapture() != mWindow || !held()) break;
  }
  ReleaseCapture();
}

void TimelineWindow::Impl::DragParameterRow(CParameterItem& row, int x, int y) {
  // The id, taken now: the row may be rebuilt while the drag runs.
  const ObjectID dragged = row.GetParameter().GetObjectID();
  bool left = false;
  TrackPointWhile([&](int atX, int atY) {
    left = std::abs(atX - x) >= kDragSlop || std::abs(atY - y) >= kDragSlop;
    return !left;
  });
  // A release outside the slop is a click that ended there, not a drag.
  if (!left || !PrimaryButtonDown()) return;
  const auto bytes = ObjectIDToBytes(dragged);
  TCalvetDataObject data;
  TDragDropSource source;
  data.StartDrag(&source, kParameterDragFlavor, bytes.data(), Size(bytes.size()), 0);
  Redraw();
}

void TimelineWindow::Impl::Press(int x, int y, WPARAM keys) {
  const DWORD pressTime = DWORD(GetMessageTime());
  EndValueEdit(true);  // a click elsewhere takes the keys: the typed value goes in
  CLayerTimelineTable& table = *mTable;
  const bool shift = (keys & MK_SHIFT) != 0;
  const int clientHeight = ClientHeight();
  if (StripButton button; (y < kRulerHeight || y >= clientHeight - kSpanBandHeight) &&
                          StripButtonAt(table.GetTimeColumnLeft(), SInt16(clientHeight), SInt16(x),
                                        SInt16(y), &button, TopShift())) {
    PressStrip(button);
    return;
  }
  if (OnDivider(x, y)) {
    DragDivider(x);
    return;
  }
  // Contracted, the ruler and the span slider are folded away with the time column.
  if (!mExpanded && (y < kRulerHeight || y >= clientHeight - kSpanBandHeight)) return;
  if (y >= clientHeight - kSpanBandHeight) {
    DragSpanSlider(x, y);
    return;
  }
  if (y < kRulerHeight && x < table.GetTimeColumnLeft() - 15) return;
  if (y < kRulerHeight) {
    auto scrub = [&](int at) { table.DragRulerTo(SInt16(std::clamp(at, -32000, 32000))); };
    scrub(x);
    Redraw();
    SetTimer(mWindow, kRulerTimer, kRulerPassMs, nullptr);
    Track(scrub);
    KillTimer(mWindow, kRulerTimer);
    if (mChanged) mChanged();
    return;
  }
  const SInt32 row = RowAtY(y);
  auto* item = static_cast<CLayerTimelineItem*>(table.GetItemAt(row));
  if (item == nullptr) {
    table.UnselectAllItems();
    Redraw();
    return;
  }
  const int outline = table.GetColWidth(1);
  const int indent = TimelineWindow::RowIndent(item->GetLevel());
  if (item->GetKind() == CEffectItem::kKind && x < outline) {
    auto* effect = static_cast<CEffectItem*>(item);
    if (x < indent + CEffectItem::kSwitchInset + CEffectItem::kSwitchSize + 2) {
      Post(effect->ToggleEnabled());
      return;
    }
    if (x < indent + kEffectTriangleOffset + 12) {
      effect->ToggleExpander(AltHeld());
    } else if (const SInt32 button = EffectButtonAt(*effect, x, y); button >= 0) {
      PressEffectButton(*effect, button);
    } else {
      DragEffectRow(*effect, y);
      return;
    }
    Redraw();
    return;
  }
  if (item->GetKind() == CChannelMatteItem::kKind && x < outline) {
    auto* matte = static_cast<CChannelMatteItem*>(item);
    if (!PressMatteRow(*matte, x, y)) DragMatteRow(*matte, y);
    return;
  }
  if (item->GetKind() == CRotoMatteItem::kKind && x < outline) {
    auto* matte = static_cast<CRotoMatteItem*>(item);
    // It is neither dragged nor selected: a press beside its switches selects its layer.
    if (!PressRotoMatteRow(*matte, x, y)) table.SelectOnlyItem(&matte->GetLayerRow());
    Redraw();
    return;
  }
  if (item->GetKind() == CParameterItem::kKind) {
    auto* parameter = static_cast<CParameterItem*>(item);
    // A switched-off effect's parameters wait until it is on again.
    if (!parameter->IsActive()) return;
    const RECT watch = StopwatchRect(*parameter);
    if (x >= watch.left && x < watch.right + 1) {
      DragStopwatches(*parameter);
      return;
    }
    if (parameter->GetControlKind() == kColorControl) {
      const RECT dropper = EyedropperRect(*parameter);
      const POINT at{x, y};
      if (PtInRect(&dropper, at)) {
        PickColour(*parameter);
        return;
      }
    }
    if (x < outline && PressValueControl(*parameter, x, y)) return;
    if (parameter->GetControlKind() == kLockedPairControl) {
      RECT lock = LockRect(*parameter);
      InflateRect(&lock, 2, 2);
      const POINT at{x, y};
      if (PtInRect(&lock, at)) {
        // The lock is the parameter's setting, not an edit: no undo step.
        parameter->ToggleLock();
        Redraw();
        return;
      }
    }
    // A press on a field that is let go of where it was makes the field the keyboard target;
    // dragged, it scrubs the value.
    bool clicked = false;
    if (x < outline && ScrubValueText(*parameter, x, y, shift, &clicked)) {
      ValueFieldPlace place{};
      if (clicked && FindValueFieldAt(FieldPlaces(*parameter), SInt16(x), SInt16(y), &place)) {
        mOpenClickTime = pressTime;
        mOpenClick = POINT{x, y};
        BeginValueEdit(*parameter, place.axis);
      }
      return;
    }
  }
  if (item->GetKind() == CLayerItem::kKind && x < outline) {
    // A switch posts the opposite of its layer's state, with Alt for every layer; it shows the
    // change when the row follows the composition. A greyed one takes no clicks.
    auto* layer = static_cast<CLayerItem*>(item);
    const CLayerItem::Switch which =
        CLayerItem::SwitchAt(SInt16(x), SInt16(indent), SInt16(outline));
    if (which != CLayerItem::kSwitchCount) {
      // Without Alt a press on an eye goes on over the eyes the drag reaches.
      if (which == CLayerItem::kVisibilitySwitch && !AltHeld())
        DragEyes(*layer);
      else if (layer->IsSwitchEnabled(which))
        Post(layer->ClickSwitch(which, AltHeld()));
      return;
    }
  }
  if (item->GetKind() == CLayerItem::kKind) {
    const RECT popup = ModePopupRect(row);
    const POINT at{x, y};
    if (PtInRect(&popup, at)) {
      PopUpTransferModes(*static_cast<CLayerItem*>(item), popup);
      return;
    }
  }
  if (IsGroupRow(*item) && x < outline) {
    // A heading: its triangle opens or closes it (closed by the user, it stays closed); it
    // selects nothing.
    auto* group = static_cast<CGroupItem*>(item);
    if (x < indent + 12) {
      group->ToggleExpander(AltHeld());
      Redraw();
    }
    return;
  }
  if (x < outline) {
    if (item->CanExpand() && x < indent + 12) {
      item->ToggleExpander(AltHeld());
    } else if (item->GetKind() == CLayerItem::kKind) {
      PressLayerRow(*static_cast<CLayerItem*>(item), y, shift);
      return;
    } else if (shift) {
      if (item->IsSelected())
        item->Unselect();
      else
        item->Select();
    } else {
      table.SelectOnlyItem(item);
      if (item->GetKind() == CParameterItem::kKind) {
        Redraw();
        DragParameterRow(*static_cast<CParameterItem*>(item), x, y);
        return;
      }
    }
    Redraw();
    return;
  }
  if (item->GetKind() == CParameterItem::kKind) {
    auto* parameter = static_cast<CParameterItem*>(item);
    // Keys belong to their layer: working on them selects it.
    if (!shift) table.SelectOnlyItem(&parameter->GetLayerRow());
    if (x < table.GetTimeColumnLeft()) {
      switch (FindNavigatorPart(*parameter, x)) {
        case kMarkPart:
          Post(parameter->ToggleKeyframeAtCurrentTime());
          break;
        case kPreviousPart:
        case kNextPart:
          if (parameter->GoToNeighbourKeyframe(FindNavigatorPart(*parameter, x) == kNextPart) &&
              mChanged)
            mChanged();
          break;
        case kNoPart:
          break;
      }
    } else if (parameter->BeginKeyframeDrag(SInt16(x), shift, AltHeld())) {
      // Every selected key of the composition goes along, each within its layer's span (with
      // Alt the composition's); far above or below the row they show unmoved.
      Redraw();
      const int top = RowTop(row) - CParameterItem::kKeyframeDragReach;
      const int bottom = RowTop(row) + RowHeight(row) + CParameterItem::kKeyframeDragReach;
      TrackPoint([&](int at, int v) {
        mTable->DragKeyframesTo(SInt16(std::clamp(at, -32000, 32000)), v < top || v >= bottom);
      });
      Post(mTable->EndKeyframeDrag());
    } else {
      TrackKeyframeMarquee(x, y, shift);
    }
    Redraw();
    return;
  }
  if (item->GetKind() != CLayerItem::kKind && x >= table.GetTimeColumnLeft()) {
    TrackKeyframeMarquee(x, y, shift);
    return;
  }
  if (item->GetKind() == CLayerItem::kKind && x >= table.GetTimeColumnLeft()) {
    auto* layer = static_cast<CLayerItem*>(item);
    // Handles are taken on the bar's middle line only; above or below it the press moves.
    const bool onBarLine = std::abs(y - (RowTop(row) + RowHeight(row) / 2)) < 4;
    if (!layer->BeginTimeBarDrag(SInt16(x), onBarLine)) return;
    Redraw();
    Track([&](int at) { layer->DragTimeBarTo(SInt16(std::clamp(at, -32000, 32000))); });
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    Post(layer->EndTimeBarDrag(alt));
    Redraw();
  }
}

void TimelineWindow::Impl::PressLayerRow(CLayerItem& layer, int y, bool shift) {
  CLayerTimelineTable& table = *mTable;
  // A press on a selected row keeps the selection, so that the selected rows drag together; it
  // becomes the only one when the press ends where it began.
  const bool wasSelected = layer.IsSelected();
  // A layer newly chosen leaves no key selected: a key drag after it moves only what it picks.
  if (!wasSelected) table.DeselectAllKeyframes();
  if (shift) {
    if (wasSelected)
      layer.Unselect();
    else
      layer.Select();
  } else if (!wasSelected) {
    table.SelectOnlyItem(&layer);
  }
  Redraw();
  if (!layer.IsSelected()) return;
  // The drag carries the layer's id; the row may be rebuilt while it runs.
  const ObjectID dragged = layer.GetLayerID();
  const bool dragging = TrackRowDrag(y, 0, [&](SInt16 v) { return table.GetLayerDropRow(v); });
  const SInt32 dropRow = mDropRow;
  mDropRow = -1;
  if (!dragging) {
    if (!shift) table.SelectOnlyItem(&layer);
    Redraw();
    return;
  }
  // Alt at the drop: copies go there, the dragged layers stay.
  Post(table.DropLayers(dragged, dropRow, AltHeld()));
  Redraw();
}

RECT TimelineWindow::Impl::ModePopupRect(SInt32 row) const {
  const int left = mTable->GetColWidth(1) - CLayerItem::kModePopupInset;
  const int top = RowTop(row) + (RowHeight(row) - 1 - CLayerItem::kModePopupHeight) / 2;
  return RECT{left, top, left + CLayerItem::kModePopupWidth, top + CLayerItem::kModePopupHeight};
}

void TimelineWindow::Impl::PopUpTransferModes(CLayerItem& layer, const RECT& button) {
  std::vector<std::string> items;
  for (SInt32 position = 1; position <= kTransferModeMenuItems; ++position) {
    // The item's command is its position, which is the mode's code.
    const char* name = TransferModeItemName(position);
    items.push_back(name != nullptr ? name : std::string());
  }
  const UINT chosen = PopUpMenu(button, items, layer.GetTransferMode(), true);
  if (chosen != 0) Post(layer.ChooseTransferMode(SInt32(chosen)));
  Redraw();
}

UINT TimelineWindow::Impl::PopUpMenu(const RECT& button, const std::vector<std::string>& items,
                                     SInt32 checked, bool separators,
                                     const std::function<bool(SInt32)>& enabled) {
  HMENU menu = CreatePopupMenu();
  for (size_t i = 0; i < items.size(); ++i) {
    const UINT position = UINT(i + 1);
    if (separators && items[i].empty()) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // Item texts are taken literally: an ampersand is no access key.
    std::string text;
    for (char c : items[i]) text += c == '&' ? std::string("&&") : std::string(1, c);
    const bool greyed = enabled && !enabled(SInt32(position));
    AppendMenuA(
        menu, MF_STRING | (SInt32(position) == checked ? MF_CHECKED : 0) | (greyed ? MF_GRAYED : 0),
        position, text.c_str());
  }
  // Below the button in the screen's upper half, above it in the lower half: where the menu has
  // the most room, so that the system need not shift it over the button (a release there would
  // choose whatever item then lies under the press).
  RECT onScreen = button;
  MapWindowPoints(mWindow, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(mWindow, MONITOR_DEFAULTTONEAREST), &monitor);
  const bool above = onScreen.top > (monitor.rcWork.top + monitor.rcWork.bottom) / 2;
  const UINT chosen = UINT(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_LEFTBUTTON | (above ? TPM_BOTTOMALIGN : TPM_TOPALIGN),
      onScreen.left, above ? onScreen.top : onScreen.bottom, 0, mWindow, nullptr));
  DestroyMenu(menu);
  return chosen;
}

void TimelineWindow::Impl::DragStopwatches(CParameterItem& row) {
  CStopwatchDrag drag((GetKeyState(VK_CONTROL) & 0x8000) != 0,
                      (GetKeyState(VK_MENU) & 0x8000) != 0);
  Post(drag.Reach(&row));
  // Posting may have rebuilt the rows: each point looks its row up again.
  TrackPoint([&](int x, int y) {
    auto* item = static_cast<CLayerTimelineItem*>(mTable->GetItemAt(RowAtY(y)));
    if (item == nullptr || item->GetKind() != CParameterItem::kKind) return;
    auto* reached = static_cast<CParameterItem*>(item);
    const RECT watch = StopwatchRect(*reached);
    if (x >= watch.left && x < watch.right + 1) Post(drag.Reach(reached));
  });
  Redraw();
}

void TimelineWindow::Impl::DragEyes(const CLayerItem& row) {
  CEyeDrag drag;
  Post(drag.Reach(&row));
  const SInt16 outline = mTable->GetColWidth(1);
  // Posting may have made the rows again: each point looks its row up afresh.
  TrackPoint([&](int x, int y) {
    if (x >= outline) return;
    auto* item = static_cast<CLayerTimelineItem*>(mTable->GetItemAt(RowAtY(y)));
    if (item == nullptr || item->GetKind() != CLayerItem::kKind) return;
    const SInt16 indent = SInt16(TimelineWindow::RowIndent(item->GetLevel()));
    if (CLayerItem::SwitchAt(SInt16(x), indent, outline) == CLayerItem::kVisibilitySwitch)
      Post(drag.Reach(static_cast<CLayerItem*>(item)));
  });
  Redraw();
}

namespace {

// Hands what the timeline does not carry out (the composition's commands) to the program's
// commander chain, as the frame's menu would.
class UpTheChain : public LCommander {
 public:
  bool ObeyCommand(CommandT command, void* ioParam) override {
    LCommander* target = LCommander::GetTarget();
    return target != nullptr && target->ProcessCommand(command, ioParam);
  }
};

}  // namespace

void TimelineWindow::Impl::ContextMenu(int x, int y) {
  EndValueEdit(true);
  if (y < kRulerHeight) return;
  auto post = [this](std::unique_ptr<UndoAction> a) { Post(std::move(a)); };
  UpTheChain up;
  const LayerDialogs& dialogs = mTable->GetDialogs();
  LayerMessageCommander layers(*mTable->GetCompGraph(), post, dialogs, &up);
  CLayerTimelineCommander commander(*mTable, post, dialogs, &layers);
  CLayerTimelineCMAttachment attachment(*mTable, &commander, GetTrackerCount() > 0);
  POINT at{x, y};
  ClientToScreen(mWindow, &at);
  SMouseDownEvent event{};
  event.whereLocal.h = SInt16(x);
  event.whereLocal.v = SInt16(y - kRulerHeight);
  event.macEvent.where.h = SInt16(at.x);
  event.macEvent.where.v = SInt16(at.y);
  event.macEvent.modifiers = controlKey;  // the right button's click is a context click
  attachment.ShowContextMenu(event);
  Redraw();
}
