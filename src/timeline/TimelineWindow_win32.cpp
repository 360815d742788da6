#include "timeline/TimelineWindowImpl_win32.h"
#include "win32/OleDragDrop_win32.h"
#include "win32/WindowProcs_win32.h"

// The window's OLE drop target: only the program's own clip rows are taken.
class TimelineWindow::Impl::DropTarget final : public WindowOwnedDropTarget {
 public:
  explicit DropTarget(Impl& window) : mImpl(window) {}
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point,
                                      DWORD* effect) override {
    mAccepted = mImpl.AcceptsDrag(data);
    return Over(point, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
    return Over(point, effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    mImpl.mDropRow = -1;
    mImpl.mTrackerDropRow = -1;
    mImpl.Redraw();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    const bool taken = mAccepted && (mImpl.mTrackerDrag ? mImpl.DropTrackerAt(data, point)
                                                        : mImpl.DropAt(data, point));
    *effect = taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    mAccepted = false;
    return S_OK;
  }

 private:
  HRESULT Over(POINTL point, DWORD* effect) {
    *effect = mAccepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (mAccepted) mImpl.DragOverAt(point);
    return S_OK;
  }
  Impl& mImpl;
  bool mAccepted = false;
};

void TimelineWindow::Impl::MenusMayChange() {
  gCommandStatusDirty = true;
  LCommander::SetUpdateCommandStatus(true);
}

void TimelineWindow::Impl::SetSuperCommander(LCommander* super) {
  if (mCommanderWatch && mCommanderWatch->Get() != nullptr) {
    mCommander->SetSuperCommander(super);
    return;
  }
  mCommander = new Commander(*this, super);
  mCommanderWatch = std::make_unique<StCommanderWatch>(mCommander);
}

void TimelineWindow::Impl::BecomeTarget() {
  LCommander* super = mSuperCommander ? mSuperCommander() : nullptr;
  if (super == nullptr) return;
  if (!mCommanderWatch || mCommanderWatch->Get() == nullptr ||
      mCommander->GetSuperCommander() != super)
    SetSuperCommander(super);
  if (!mCommander->IsTarget()) LCommander::SwitchTarget(mCommander);
  MenusMayChange();
}

bool TimelineWindow::Impl::HandleTableKey(UInt16 character, bool shift) {
  CLayerTimelineTable& table = *mTable;
  switch (character) {
    case 8:     // Backspace
    case 0x7F:  // Delete
      if (table.CanClear()) Post(table.Clear());
      return true;
    case 'E':
    case 'e':
      table.ShowGroupOfKind(CEffectGroupItem::kKind, !shift);
      break;
    case 'M':
    case 'm':
      table.ShowGroupOfKind(CMattesGroupItem::kKind, !shift);
      break;
    case 'P':
    case 'p':
      table.ShowGroupOfKind(CPropertiesGroupItem::kKind, !shift);
      break;
    default:
      return false;
  }
  Redraw();
  return true;
}

TimelineWindow::Impl::Impl(NodeGraph& graph, const std::string& title, int left, int top, int width,
                           int height, std::function<void(UndoAction*)> post,
                           std::function<void()> changed, HWND mdiClient)
    : mPost(std::move(post)), mChanged(std::move(changed)) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExA(instance, kWindowClass, &wc)) {
    wc.lpfnWndProc = &Impl::Proc;
    wc.style = CS_DBLCLKS;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassExA(&wc);
  }
  SPaneInfo info{};
  info.width = SInt16(width);
  info.height = SInt16(height - kRulerHeight - kSpanBandHeight);
  info.visible = true;
  info.enabled = true;
  mTable = std::make_unique<CLayerTimelineTable>(info);
  // The window keeps its keys under the project's chain, where its rows find their dialogs.
  mTable->SetDialogCommander([this] { return mSuperCommander ? mSuperCommander() : nullptr; });
  mTable->SetCompGraph(&graph);
  mTable->BuildLayerRows();
  mFont = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");

  RECT outer{0, 0, width, height};
  // Inside the program's frame, among its documents, when it has an MDI client; else on its own.
  const bool child = mdiClient != nullptr;
  mMDIChild = child;
  const DWORD style =
      child ? WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_THICKFRAME | WS_MAXIMIZEBOX
            : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME |
                  WS_MAXIMIZEBOX;
  const DWORD exStyle = child ? WS_EX_MDICHILD : 0;
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  mWindow = CreateWindowExA(exStyle, kWindowClass, title.c_str(), style, left, top,
                            outer.right - outer.left, outer.bottom - outer.top, mdiClient, nullptr,
                            instance, nullptr);
  if (mWindow == nullptr) ThrowLException(kGenericError, "timeline window: {}", GetLastError());
  SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Edits made elsewhere (Undo and Redo of the Edit menu) announce nothing the window hears:
  // it looks at the composition a few times a second.
  SetTimer(mWindow, kFollowTimer, 250, nullptr);
  mDropTarget = new DropTarget(*this);
  if (RegisterDragDrop(mWindow, mDropTarget) != S_OK) {
    delete mDropTarget;
    mDropTarget = nullptr;
  }
  ShowWindow(mWindow, SW_SHOW);
  UpdateWindow(mWindow);
}

TimelineWindow::Impl::~Impl() {
  // The fields go first: they are the commander's subcommanders.
  if (mFieldWatch) mEndedPanes.push_back(std::move(mFieldWatch));
  DropEndedFields();
  if (mFieldBrush) DeleteObject(mFieldBrush);
  if (mCommanderWatch && mCommanderWatch->Get() != nullptr) delete mCommander;
  mCommanderWatch.reset();
  if (mWindow) {
    KillTimer(mWindow, kFollowTimer);
    if (mDropTarget) RevokeDragDrop(mWindow);
    SetWindowLongPtrA(mWindow, GWLP_USERDATA, 0);
    if (mMDIChild)
      SendMessageA(GetParent(mWindow), WM_MDIDESTROY, reinterpret_cast<WPARAM>(mWindow), 0);
    else
      DestroyWindow(mWindow);
  }
  if (mFont) DeleteObject(mFont);
  delete mDropTarget;
}

void TimelineWindow::Impl::SetExpanded(bool expanded) {
  if (expanded == mExpanded) return;
  // Set first: the window's least width during the resize is the new layout's.
  mExpanded = expanded;
  RECT r{}, area{};
  GetWindowRect(mWindow, &r);
  if (HWND parent = GetParent(mWindow)) {
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    GetClientRect(parent, &area);
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  // Expanded, the window grows no further than the frame's edge (moved left first), so the time
  // column shows whole on a wide window too.
  const int width = r.right - r.left;
  const SInt16 room = SInt16(std::clamp<int>(area.right - area.left - width, 0, 0x7FFF));
  const SInt16 change = expanded ? ExpandTimeColumn(*mTable, room) : ContractTimeColumn(*mTable);
  const int left = expanded ? std::clamp<int>(r.left, area.left,
                                              std::max<int>(area.left, area.right - width - change))
                            : r.left;
  // The table already has its new width: the size message that follows leaves it as it is.
  SetWindowPos(mWindow, nullptr, left, r.top, width + change, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  Redraw();
}

UInt64 TimelineWindow::Impl::BlendStamp() const {
  NodeGraph& graph = *mTable->GetCompGraph();
  const Time t = graph.GetCurrentTime();
  UInt64 stamp = 1469598103934665603ull;
  auto mix = [&](UInt64 v) { stamp = (stamp ^ v) * 1099511628211ull; };
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    CombineNode& combine = graph.GetLayer(i).GetCombineNode();
    mix(UInt32(combine.GetTransferMode()));
    const auto* opacity =
        dynamic_cast<const LongParameterValue*>(&combine.GetOpacityParameter().GetValueAt(t));
    mix(opacity ? UInt32(opacity->GetValue()) : 0);
    // The effects' switches and values: an undo of one from the menu shows in the composition.
    const CompLayer& layer = graph.GetLayer(i);
    // The order and the track mattes: a move or a matte undone from the menu shows too.
    mix(layer.GetObjectID().stamp);
    mix(layer.GetObjectID().serial);
    mix(UInt32(layer.GetMatteCount()));
    for (SInt32 m = 0; m < layer.GetMatteCount(); ++m) {
      const ChannelMatteNode& matte = layer.GetMatte(m);
      const CompLayer* source = layer.GetMatteSource(m);
      mix(matte.GetObjectID().serial);
      mix(source ? source->GetObjectID().serial : 0);
      mix(UInt32(matte.GetChannel()));
      mix(UInt32(matte.GetCombineMode()));
      mix((matte.GetInvert() ? 2 : 0) + (matte.IsEnabled() ? 1 : 0));
    }
    const RotoMatteNode& roto = layer.GetRotoMatteNode();
    mix((roto.IsEnabled() ? 1 : 0) + (roto.GetMotionBlur() ? 2 : 0));
    // The row's switches that change the frame: a hidden layer put back by undo shows again.
    mix((layer.IsEnabled() ? 1 : 0) + (layer.IsFrameBlend() ? 2 : 0) +
        (layer.GetGeometryNode().GetMotionBlur() ? 4 : 0) + (layer.IsHighQuality() ? 8 : 0));
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
      const CompNode& effect = layer.GetEffect(e);
      mix(effect.GetObjectID().serial);
      mix(effect.IsEnabled() ? 1 : 2);
      for (SInt32 p = 0; p < effect.GetParameterCount(); ++p) {
        const ParameterValue& value = effect.GetParameter(p).GetValueAt(t);
        // A layer chosen and a plug-in's data have no dimensions that show them.
        if (const auto* layerValue = dynamic_cast<const LayerParameterValue*>(&value)) {
          mix(layerValue->GetLayerRef().GetLayerID().stamp);
          mix(layerValue->GetLayerRef().GetLayerID().serial);
        } else if (const auto* data = dynamic_cast<const AEArbitraryParameterValue*>(&value)) {
          for (UInt8 byte : data->GetFlatData()) mix(byte);
        }
        for (SInt32 d = 0; d < value.GetDimensionCount(); ++d) {
          const double v = value.GetDimension(d);
          UInt64 bits = 0;
          std::memcpy(&bits, &v, sizeof bits);
          mix(bits);
        }
      }
    }
  }
  return stamp;
}

void TimelineWindow::Impl::Post(std::unique_ptr<UndoAction> action) {
  if (!action) return;
  mPost(action.release());
  Sync();
}

void TimelineWindow::Impl::Sync() {
  MenusMayChange();
  mTable->SyncLayerRows();
  Redraw();
  mShownBlend = BlendStamp();
  if (mChanged) mChanged();
}

LRESULT CALLBACK TimelineWindow::Impl::Proc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  auto byDefault = [&] {
    return self != nullptr && self->mMDIChild ? DefMDIChildProcA(window, message, wParam, lParam)
                                              : DefWindowProcA(window, message, wParam, lParam);
  };
  if (self == nullptr)
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0
               ? DefMDIChildProcA(window, message, wParam, lParam)
               : DefWindowProcA(window, message, wParam, lParam);
  // The selection and the layers' modes decide the Layer menu's items: a press or a right click
  // here may change them, and the frame's menu bar knows nothing of this window's clicks.
  const bool click =
      message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONUP;
  if (click) MenusMayChange();
  if ((click || message == WM_KEYDOWN) && self->mPressed) self->mPressed();
  // Nothing may leave the window procedure: a failed edit leaves the composition as it was and
  // the window as the composition is.
  try {
    // Nor may a click reach the row of an effect (or a layer) gone since the last look: the row
    // would touch a node that is no longer there.
    if (click && GetCapture() != window && self->mValueField == nullptr)
      self->mTable->SyncLayerRows();
    switch (message) {
      case WM_ERASEBKGND:
        return 1;
      case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
          const int width = LOWORD(lParam), height = HIWORD(lParam);
          self->mTable->ResizeFrameTo(SInt16(width),
                                      SInt16(std::max(0, height - kRulerHeight - kSpanBandHeight)));
          InvalidateRect(window, nullptr, FALSE);
        }
        break;
      case WM_GETMINMAXINFO: {
        // The names, the switches and a time column of some width; the strip and a row or two.
        RECT least{0, 0, MinimumViewWidth(*self->mTable, self->mExpanded),
                   kRulerHeight + kSpanBandHeight + CLayerItem::kRowHeight + kRowHeight};
        AdjustWindowRectEx(&least, DWORD(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrA(window, GWL_EXSTYLE)));
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = least.right - least.left;
        info->ptMinTrackSize.y = least.bottom - least.top;
        break;
      }
      case WM_PAINT: {
        // Rows of layers gone since the last look go before anything draws them.
        if (GetCapture() != window && self->mValueField == nullptr) self->mTable->SyncLayerRows();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        self->Paint(memory);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        EndPaint(window, &ps);
        return 0;
      }
      case WM_LBUTTONDBLCLK: {
        const int x = SInt16(LOWORD(lParam)), y = SInt16(HIWORD(lParam));
        auto* item = static_cast<CLayerTimelineItem*>(self->mTable->GetItemAt(self->RowAtY(y)));
        auto* row = item != nullptr && item->GetKind() == CParameterItem::kKind
                        ? static_cast<CParameterItem*>(item)
                        : nullptr;
        if (row != nullptr && !row->IsActive()) return 0;
        // A double click on a key opens the row's value dialog at the key's time (the first
        // click selected the key).
        const SInt32 kind = row != nullptr ? row->GetControlKind() : -1;
        const bool dialog = kind == kIntegerSliderControl || kind == kFixedSliderControl ||
                            kind == kAngleControl || kind == kPointControl ||
                            kind == kLockedPairControl;
        if ((dialog || kind == kColorControl) && x >= self->mTable->GetTimeColumnLeft()) {
          if (const Keyframe* key = row->KeyframeAtPixel(SInt16(x))) {
            const Time at = key->GetTime();
            RGBColor picked{};
            if (kind != kColorControl)
              self->Post(row->RunValueDialog(at));
            else if (self->ChooseColour(row->GetColorAt(at), &picked))
              self->Post(row->SetColorAt(picked, at));
            self->Redraw();
            return 0;
          }
        }
        // A double click on a layer's name or picture opens its clip (the first click selected
        // the layer); on its switches, triangle or popup it is a second click.
        if (item != nullptr && item->GetKind() == CLayerItem::kKind &&
            x < self->mTable->GetColWidth(1)) {
          auto* layer = static_cast<CLayerItem*>(item);
          const SInt16 indent = SInt16(TimelineWindow::RowIndent(item->GetLevel()));
          const SInt16 outline = self->mTable->GetColWidth(1);
          const RECT popup = self->ModePopupRect(item->GetRow());
          const POINT at{x, y};
          if (x >= indent + 12 &&
              CLayerItem::SwitchAt(SInt16(x), indent, outline) == CLayerItem::kSwitchCount &&
              !PtInRect(&popup, at) && layer->DoubleClick())
            return 0;
        }
        // In a value field: the row's value dialog at the current time.
        if (row != nullptr && row->GetValueFieldCount() > 0 &&
            FindValueFieldAt(self->FieldPlaces(*row), SInt16(x), SInt16(y), nullptr)) {
          self->RunFieldDialog(*row);
          return 0;
        }
        self->Press(x, y, wParam);
        return 0;
      }
      case kMsgFieldDialog:
        if (self->mEditing != nullptr) self->RunFieldDialog(*self->mEditing);
        return 0;
      case kMsgApplyTrackers:
        self->ApplyQueuedTrackers();
        return 0;
      case kMsgReturnValue:
        // The field's Return: its value message (the commit), then 'RTky'.
        if (self->mValueField != nullptr && self->mFieldWatch != nullptr &&
            self->mFieldWatch->Get() != nullptr) {
          char text[256] = {};
          GetWindowTextA(self->mValueField, text, sizeof text);
          Str255 typed;
          StdStringToPStr(text, typed);
          self->mFieldPane->SetDescriptor(typed);
          EventRecord event{};
          event.what = 3;  // a key down
          event.message = 13;
          self->mFieldPane->HandleKeyPress(event);
        }
        self->EndValueEdit(true);  // the field gone (or never there): committed here
        return 0;
      case kMsgCancelValue:
        self->EndValueEdit(false);
        return 0;
      case kMsgLeaveValue:
        self->EndValueEdit(true);
        return 0;
      case kMsgDropField:
        self->DropEndedFields();  // never the open field's: that one is not in the list
        return 0;
      case WM_CTLCOLOREDIT:
        if (self->mValueField != nullptr && reinterpret_cast<HWND>(lParam) == self->mValueField)
          return reinterpret_cast<LRESULT>(self->FieldBrush(reinterpret_cast<HDC>(wParam)));
        break;
      case kMsgTabValue: {
        // The typed value is kept, as Return keeps it, before the next field opens.
        if (self->mEditing == nullptr) return 0;
        CLayerTimelineTable::ValueField to;
        if (!self->mTable->FindTabField({self->mEditing->GetRow(), self->mEditingAxis}, wParam != 0,
                                        &to))
          return 0;
        self->EndValueEdit(true);
        if (to.row > self->mTable->CountRows()) return 0;
        auto* item = static_cast<CLayerTimelineItem*>(self->mTable->GetItemAt(to.row));
        if (item->GetKind() == CParameterItem::kKind &&
            static_cast<CParameterItem*>(item)->GetValueFieldCount() > 0)
          self->BeginValueEdit(*static_cast<CParameterItem*>(item), to.axis);
        return 0;
      }
      case WM_SETFOCUS:
        self->BecomeTarget();
        break;
      case WM_NCACTIVATE:
      case WM_MDIACTIVATE:
        // The value fields' text greys while the window is not the active one.
        InvalidateRect(window, nullptr, FALSE);
        break;
      case WM_KEYDOWN:
        // Delete makes no character; the other keys come as WM_CHAR.
        if (wParam == VK_DELETE && self->mValueField == nullptr &&
            (GetKeyState(VK_CONTROL) & 0x8000) == 0) {
          self->HandleTableKey(0x7F, false);
          return 0;
        }
        break;
      case WM_CHAR: {
        if (self->mValueField != nullptr) break;
        self->BecomeTarget();
        EventRecord event{};
        event.what = 3;  // a key down
        event.message = UInt32(wParam) & 0xFF;
        event.modifiers = CurrentModifierKeys();
        if (self->mCommanderWatch != nullptr && self->mCommanderWatch->Get() != nullptr)
          self->mCommander->ProcessKeyPress(event);
        else
          self->HandleTableKey(UInt16(wParam), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return 0;
      }
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && GetCapture() != window) {
          POINT at{};
          GetCursorPos(&at);
          ScreenToClient(window, &at);
          if (self->OnDivider(at.x, at.y)) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
          }
        }
        break;
      case WM_LBUTTONDOWN:
        SetFocus(window);
        self->Press(SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam)), wParam);
        return 0;
      case WM_TIMER:
        if (wParam == kFollowTimer && GetCapture() != window && self->mValueField == nullptr) {
          self->mTable->SyncLayerRows();
          InvalidateRect(window, nullptr, FALSE);
          // A mode or opacity undone from the menu: the composition's other views follow too.
          const UInt64 blend = self->BlendStamp();
          if (blend != self->mShownBlend) {
            self->mShownBlend = blend;
            if (self->mChanged) self->mChanged();
          }
        }
        return 0;
      case WM_RBUTTONUP:
        self->ContextMenu(SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam)));
        return 0;
      case WM_CLOSE:
        // It lives as long as the composition's windows: the close box hides it, and Windows >
        // Timeline brings it back.
        if (self->mMDIChild) SendMessageA(GetParent(window), WM_MDINEXT, WPARAM(window), 0);
        ShowWindow(window, SW_HIDE);
        return 0;
      default:
        break;
    }
  } catch (const LException&) {
    if (GetCapture() == window) ReleaseCapture();
    self->mTable->SyncLayerRows();
    InvalidateRect(window, nullptr, FALSE);
    return 0;
  }
  return byDefault();
}

TimelineWindow::TimelineWindow(NodeGraph& graph, const std::string& title, int left, int top,
                               int width, int height, std::function<void(UndoAction*)> post,
                               std::function<void()> changed, HWND mdiClient)
    : mImpl(std::make_unique<Impl>(graph, title, left, top, width, height, std::move(post),
                                   std::move(changed), mdiClient)) {}

TimelineWindow::~TimelineWindow() = default;

HWND TimelineWindow::GetWindow() const { return mImpl->mWindow; }
void TimelineWindow::SetSuperCommander(std::function<LCommander*()> super) {
  mImpl->mSuperCommander = std::move(super);
}
CLayerTimelineTable& TimelineWindow::GetTable() { return *mImpl->mTable; }
void TimelineWindow::Sync() { mImpl->Sync(); }
void TimelineWindow::FollowUndo() {
  if (IsWindow(mImpl->mWindow) && GetCapture() != mImpl->mWindow && mImpl->mValueField == nullptr)
    mImpl->Sync();
}
bool TimelineWindow::IsExpanded() const { return mImpl->mExpanded; }
void TimelineWindow::SetExpanded(bool expanded) { mImpl->SetExpanded(expanded); }
void TimelineWindow::SetNewLayerCommand(std::function<void()> command) {
  mImpl->mNewLayer = std::move(command);
}
void TimelineWindow::SetPressListener(std::function<void()> listener) {
  mImpl->mPressed = std::move(listener);
}

SInt32 TimelineWindow::HintAt(int x, int y) const {
  const CLayerTimelineTable& table = *mImpl->mTable;
  const SInt16 height = SInt16(mImpl->ClientHeight());
  for (const StripButtonPlace& p :
       StripButtonPlaces(table.GetTimeColumnLeft(), height, StripTopShift(table)))
    if (x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height) return p.hint;
  return 0;
}

void TimelineWindow::GetVisibleSpan(SInt32* first, SInt32* last) const {
  *first = mImpl->mTable->GetStart();
  *last = mImpl->mTable->GetEnd();
}

void TimelineWindow::SetVisibleSpan(SInt32 first, SInt32 last) {
  mImpl->mTable->SetVisibleSpan(first, last);
  mImpl->Redraw();
}

void TimelineWindow::GetLayerAreaCentre(SInt32* h, SInt32* v) const {
  RECT client;
  GetClientRect(mImpl->mWindow, &client);
  *h = client.right / 2;
  *v = std::max(0, int(client.bottom) - kRulerHeight - kSpanBandHeight) / 2;
}
