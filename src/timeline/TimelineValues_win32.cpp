// The timeline window's value controls: the value fields typed in place and their dialog, the
// boxes, popups and swatches, the eyedropper and colour picker, the scrubbed value texts.
#include "timeline/TimelineDrawing_win32.h"
#include "timeline/TimelineWindowImpl_win32.h"

std::vector<ValueFieldPlace> TimelineWindow::Impl::FieldPlaces(const CParameterItem& row) const {
  return ValueFieldPlaces(row.GetControlKind(), mTable->GetColWidth(1),
                          SInt16(RowTop(row.GetRow())), SInt16(RowHeight(row.GetRow())),
                          row.ShowsPercent());
}

void TimelineWindow::Impl::DrawValueFields(HDC dc, const CParameterItem& row, COLORREF back) {
  const RGBColor grey = *GetUIColorPtr(kFieldInactiveTextColor);
  const COLORREF ink = row.IsActive() && IsActiveWindow()
                           ? RGB(0, 0, 0)
                           : RGB(grey.red >> 8, grey.green >> 8, grey.blue >> 8);
  for (const ValueFieldPlace& place : FieldPlaces(row)) {
    const Rect& r = place.rect;
    Fill(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1, kPopupFrame);
    Fill(dc, r.left, r.top, r.right, r.bottom, back);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    Text(dc, r.right - 2, r.top + (kValueFieldHeight - kTextHeight) / 2,
         row.GetFieldText(place.axis), ink, TA_RIGHT);
    RestoreDC(dc, saved);
  }
}

bool TimelineWindow::Impl::IsActiveWindow() const {
  const HWND active = GetActiveWindow();
  // The program in the background, or a modal dialog up (it disables the frame).
  if (active == nullptr || !IsWindowEnabled(GetAncestor(mWindow, GA_ROOT))) return false;
  if (mMDIChild)
    return reinterpret_cast<HWND>(SendMessageA(GetParent(mWindow), WM_MDIGETACTIVE, 0, 0)) ==
           mWindow;
  // A floating palette in front leaves the document window active.
  return active == mWindow || (GetWindowLongPtrA(active, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

void TimelineWindow::Impl::BeginValueEdit(CParameterItem& row, SInt32 axis) {
  EndValueEdit(false);
  // A locked pair's first value follows its second: the second's field opens.
  if (axis == 0 && !row.TakesValueField(0)) axis = 1;
  ValueFieldPlace place{};
  bool found = false;
  for (const ValueFieldPlace& p : FieldPlaces(row))
    if (p.axis == axis) place = p, found = true;
  if (!found) return;
  const int left = place.rect.left, top = place.rect.top;
  const int width = place.rect.right - place.rect.left, height = place.rect.bottom - top;
  const bool pair = row.GetControlKind() == kLockedPairControl;
  const std::string text = row.GetFieldText(axis);
  // Borderless: the row draws the field's frame around it.
  mValueField = CreateWindowExA(0, "EDIT", text.c_str(),
                                WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_AUTOHSCROLL, left, top, width,
                                height, mWindow, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (mValueField == nullptr) return;
  mEditing = &row;
  mEditingAxis = axis;
  // The in-place field: the table's commander above it, the decimal key filter, its row's value
  // message. Black text (grey while inactive or disabled), white while it has the keys, else the
  // row's background.
  const MessageT message = axis < 0          ? MessageT('EDch')
                           : IsPointRow(row) ? MessageT(axis == 0 ? 'XFch' : 'YFch')
                           : pair            ? MessageT(axis == 0 ? 'XFch' : 'YFch')
                                             : MessageT(axis == 0 ? 'RVch' : 'ANch');
  Str255 initial;
  StdStringToPStr(text, initial);
  SPaneInfo info;
  info.width = SInt16(width);
  info.height = SInt16(height);
  info.left = left;
  info.top = top;
  LCommander* super =
      mCommanderWatch != nullptr && mCommanderWatch->Get() != nullptr ? mCommander : nullptr;
  mFieldPane =
      new CEditText(SEditFieldArgs{info, super, initial, 255, 0, false, FloatKeyFilter, message});
  mFieldWatch = std::make_unique<StCommanderWatch>(mFieldPane);
  mFieldPane->SetDisabledTextColor(*GetUIColorPtr(kFieldInactiveTextColor));
  mFieldPane->SetFocusedBackColor(*GetUIColorPtr(kFieldFocusedBackColor));
  mFieldPane->SetUnfocusedBackColor(
      RGBColorFromSysColor(row.IsSelected() ? kSelectedBack : kOutlineBack));
  if (!mFieldEar) mFieldEar = std::make_unique<FieldEar>(*this);
  mFieldPane->AddListener(mFieldEar.get());
  // Ctrl+Z (the Edit menu's Undo) while the field has the keys undoes its typing.
  HWND edit = mValueField;
  mTypingUndoer = new CTypingUndoer([edit](const std::string& undone) {
    SetWindowTextA(edit, undone.c_str());
    SendMessageA(edit, EM_SETSEL, WPARAM(undone.size()), LPARAM(undone.size()));
  });
  mFieldPane->AddAttachment(mTypingUndoer);
  SendMessageA(mValueField, WM_SETFONT, reinterpret_cast<WPARAM>(mFont), FALSE);
  mFieldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      mValueField, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Impl::ValueFieldProc)));
  SendMessageA(mValueField, EM_SETSEL, 0, -1);
  SetFocus(mValueField);
  LCommander::SwitchTarget(mFieldPane);
}

void TimelineWindow::Impl::DropEndedFields() {
  for (auto& watch : mEndedPanes)
    if (LCommander* field = watch->Get()) delete field;
  mEndedPanes.clear();
}

void TimelineWindow::Impl::FieldMessage(MessageT message, void* param) {
  if (message == CEditText::msg_ReturnKey) {
    // The value message before it committed the text and ended the edit; the field, still
    // alive, gives the keys to the table.
    auto* field = static_cast<CEditText*>(param);
    if (field != nullptr && field->IsTarget() && field->GetSuperCommander() != nullptr)
      LCommander::SwitchTarget(field->GetSuperCommander());
    return;
  }
  if (mFieldPane == nullptr || mFieldWatch == nullptr || mFieldWatch->Get() == nullptr) return;
  if (message == mFieldPane->GetValueMessage()) EndValueEdit(true, false);
}

HBRUSH TimelineWindow::Impl::FieldBrush(HDC dc) {
  const RGBColor back = mFieldPane != nullptr ? mFieldPane->GetDrawBackColor() : RGBColor{};
  const RGBColor text = mFieldPane != nullptr ? mFieldPane->GetDrawTextColor() : RGBColor{};
  const COLORREF backRef = RGB(back.red >> 8, back.green >> 8, back.blue >> 8);
  if (mFieldBrush) DeleteObject(mFieldBrush);
  mFieldBrush = CreateSolidBrush(backRef);
  SetBkColor(dc, backRef);
  SetTextColor(dc, RGB(text.red >> 8, text.green >> 8, text.blue >> 8));
  return mFieldBrush;
}

void TimelineWindow::Impl::EndValueEdit(bool commit, bool giveBackKeys) {
  if (mValueField == nullptr) return;
  char text[256] = {};
  GetWindowTextA(mValueField, text, sizeof text);
  HWND field = mValueField;
  CParameterItem* row = mEditing;
  const SInt32 axis = mEditingAxis;
  mValueField = nullptr;
  mEditing = nullptr;
  mEditingAxis = -1;
  // The field gives the keys back to the table (what it broadcasts then finds the edit over) and
  // is deleted once the key or the broadcast that ended it has run.
  CEditText* pane = mFieldWatch != nullptr ? mFieldPane : nullptr;
  if (pane != nullptr && mFieldWatch->Get() != nullptr) {
    Str255 typed;
    StdStringToPStr(text, typed);
    pane->SetDescriptor(typed);
    if (giveBackKeys && pane->IsTarget() && pane->GetSuperCommander() != nullptr)
      LCommander::SwitchTarget(pane->GetSuperCommander());
  }
  mFieldPane = nullptr;
  mTypingUndoer = nullptr;  // goes with its pane
  if (mFieldWatch) mEndedPanes.push_back(std::move(mFieldWatch));
  PostMessageA(mWindow, kMsgDropField, 0, 0);
  DestroyWindow(field);
  SetFocus(mWindow);
  if (commit && row != nullptr) {
    if (axis < 0)
      Post(row->CommitValueText(text));
    else if (IsPointRow(*row))
      Post(row->CommitPointText(axis, text));
    else if (row->GetControlKind() == kLockedPairControl)
      Post(row->CommitPairText(axis, text));
    else  // an angle: the other field as it shows
      Post(row->CommitAngleText(axis == 0 ? std::string(text) : row->GetAngleFieldText(0),
                                axis == 1 ? std::string(text) : row->GetAngleFieldText(1)));
  }
  Redraw();
}

LRESULT CALLBACK TimelineWindow::Impl::ValueFieldProc(HWND field, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
  HWND window = GetParent(field);
  auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(field, message, wParam, lParam);
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    PostMessageA(window, wParam == VK_RETURN ? kMsgReturnValue : kMsgCancelValue, 0, 0);
    return 0;
  }
  // The field's key filter judges each printing character: digits, "." and "-" go in, the rest
  // are refused with the beep. Editing and control keys stay the edit's.
  if (message == WM_CHAR && wParam >= 32 && wParam != 127 && self->mFieldPane != nullptr &&
      self->mFieldWatch != nullptr && self->mFieldWatch->Get() != nullptr) {
    TEKeyFilterFunc filter = self->mFieldPane->GetKeyFilter();
    if (filter != nullptr && filter(UInt16(wParam), 0) == keyStatus_Reject) {
      MessageBeep(MB_OK);
      return 0;
    }
  }
  if (message == WM_KEYDOWN && wParam == VK_TAB) {
    PostMessageA(window, kMsgTabValue, (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? 1 : 0, 0);
    return 0;
  }
  if (message == WM_CHAR && (wParam == '\r' || wParam == 27 || wParam == '\t'))
    return 0;  // no beep
  const bool open = self->mValueField == field;
  // A double click takes the row's value dialog; the field does not get its click. Its first
  // click may have been the one that opened the field (the window's, not the edit's).
  if (open && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
    POINT at{SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam))};
    MapWindowPoints(field, window, &at, 1);
    const bool second =
        message == WM_LBUTTONDBLCLK ||
        IsSecondClick(self->mOpenClickTime, SInt16(self->mOpenClick.x), SInt16(self->mOpenClick.y),
                      DWORD(GetMessageTime()), SInt16(at.x), SInt16(at.y), GetDoubleClickTime(),
                      SInt16(GetSystemMetrics(SM_CXDOUBLECLK) / 2),
                      SInt16(GetSystemMetrics(SM_CYDOUBLECLK) / 2));
    self->mOpenClickTime = DWORD(GetMessageTime());
    self->mOpenClick = at;
    if (second) {
      PostMessageA(window, kMsgFieldDialog, 0, 0);
      return 0;
    }
  }
  // The field's own undo (Ctrl+Z, its menu) is its typing undo's.
  if (open && (message == WM_UNDO || message == EM_UNDO)) {
    if (self->mTypingUndoer != nullptr) self->mTypingUndoer->Toggle();
    return TRUE;
  }
  // Only a field still open lost the focus to the user: one being closed is already let go of.
  // Losing the keys commits what was typed.
  if (message == WM_KILLFOCUS && open) PostMessageA(window, kMsgLeaveValue, 0, 0);
  const bool edits = message == WM_CHAR || message == WM_KEYDOWN || message == WM_PASTE ||
                     message == WM_CUT || message == WM_CLEAR;
  if (!open || !edits || self->mTypingUndoer == nullptr)
    return CallWindowProcA(self->mFieldProc, field, message, wParam, lParam);
  auto textOf = [field] {
    char text[256] = {};
    GetWindowTextA(field, text, sizeof text);
    return std::string(text);
  };
  const std::string before = textOf();
  const LRESULT result = CallWindowProcA(self->mFieldProc, field, message, wParam, lParam);
  if (self->mValueField == field && self->mTypingUndoer != nullptr)
    self->mTypingUndoer->Typed(before, textOf());
  return result;
}

void TimelineWindow::Impl::RunFieldDialog(CParameterItem& row) {
  const ObjectID id = row.GetParameter().GetObjectID();
  EndValueEdit(false);
  // Ending the edit may rebuild the rows: the row is found again by its parameter.
  CParameterItem* again = nullptr;
  for (SInt32 r = 1; r <= mTable->CountRows() && again == nullptr; ++r) {
    auto* item = static_cast<CLayerTimelineItem*>(mTable->GetItemAt(r));
    if (item->GetKind() == CParameterItem::kKind &&
        static_cast<CParameterItem*>(item)->GetParameter().GetObjectID() == id)
      again = static_cast<CParameterItem*>(item);
  }
  if (again != nullptr && again->IsActive())
    Post(again->RunValueDialog(mTable->GetCompGraph()->GetCurrentTime()));
  SetFocus(mWindow);
  BecomeTarget();
  Redraw();
}

RECT TimelineWindow::Impl::ValueRect(const CParameterItem& row) const {
  const int top = RowTop(row.GetRow()), rowHeight = RowHeight(row.GetRow());
  const int right = mTable->GetColWidth(1) - kValueMargin;
  switch (row.GetControlKind()) {
    case kCheckboxControl: {
      const int left =
          TimelineWindow::RowIndent(row.GetLevel()) + TimelineWindow::kParameterNameInset;
      const int boxTop = top + (rowHeight - 1 - kCheckboxSize) / 2;
      return RECT{left, boxTop, left + kCheckboxSize, boxTop + kCheckboxSize};
    }
    case kPopupControl:
    case kLayerControl: {
      const int popupTop = top + (rowHeight - 1 - CLayerItem::kModePopupHeight) / 2;
      return RECT{right - kValueWidth, popupTop, right, popupTop + CLayerItem::kModePopupHeight};
    }
    case kColorControl: {
      const int swatchTop = top + (rowHeight - 1 - kSwatchHeight) / 2;
      return RECT{right - kSwatchWidth, swatchTop, right, swatchTop + kSwatchHeight};
    }
    default:
      return RECT{right - kValueWidth, top, right, top + rowHeight};
  }
}

RECT TimelineWindow::Impl::LockRect(const CParameterItem& row) const {
  const int right = mTable->GetColWidth(1) - kValueMargin - 2 * TimelineWindow::kPairFieldWidth -
                    TimelineWindow::kLockGap;
  const int top =
      RowTop(row.GetRow()) + (RowHeight(row.GetRow()) - 1 - TimelineWindow::kLockSize) / 2;
  return RECT{right - TimelineWindow::kLockSize, top, right, top + TimelineWindow::kLockSize};
}

RECT TimelineWindow::Impl::StopwatchRect(const CParameterItem& row) const {
  const int left = TimelineWindow::StopwatchLeft(mTable->GetColWidth(1));
  const int top =
      RowTop(row.GetRow()) + (RowHeight(row.GetRow()) - 1 - TimelineWindow::kStopwatchSize) / 2;
  return RECT{left, top, left + TimelineWindow::kStopwatchSize,
              top + TimelineWindow::kStopwatchSize};
}

RECT TimelineWindow::Impl::EyedropperRect(const CParameterItem& row) const {
  const RECT swatch = ValueRect(row);
  const int top = RowTop(row.GetRow());
  return RECT{swatch.left - 5 - 22, top + 1, swatch.left - 5, top + RowHeight(row.GetRow()) - 2};
}

void TimelineWindow::Impl::PickColour(CParameterItem& row) {
  mTable->SelectOnlyItem(&row.GetLayerRow());
  while (PrimaryButtonDown()) Sleep(10);  // the press on the eyedropper ends first
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_CROSS));
  SetCapture(mWindow);
  mPicking = &row;
  bool sampled = false;
  // Nothing else is handled until the picking press: only this window's painting goes on.
  while (!PrimaryButtonDown()) {
    POINT at{};
    GetCursorPos(&at);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    if (c != CLR_INVALID && (!sampled || c != mPicked)) {
      mPicked = c;
      sampled = true;
      Redraw();
    }
    MSG msg;
    while (PeekMessageA(&msg, mWindow, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(15);
  }
  while (PrimaryButtonDown()) Sleep(10);
  ReleaseCapture();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  SetCursor(before);
  mPicking = nullptr;
  if (sampled) Post(row.PickColor(GetRValue(mPicked), GetGValue(mPicked), GetBValue(mPicked)));
  Redraw();
}

bool TimelineWindow::Impl::PressValueControl(CParameterItem& row, int x, int y) {
  const SInt32 control = row.GetControlKind();
  if (control != kCheckboxControl && control != kPopupControl && control != kLayerControl &&
      control != kColorControl)
    return false;
  RECT hit = ValueRect(row);
  InflateRect(&hit, 2, 2);
  const POINT at{x, y};
  if (!PtInRect(&hit, at)) return false;
  // Working on a parameter selects its layer.
  mTable->SelectOnlyItem(&row.GetLayerRow());
  if (control == kCheckboxControl) {
    Post(row.ToggleCheckbox());
  } else if (control == kPopupControl) {
    const UINT chosen = PopUpMenu(ValueRect(row), row.GetPopupItems(), row.GetPopupItem(), false);
    if (chosen != 0) Post(row.ChoosePopupItem(SInt32(chosen)));
  } else if (control == kLayerControl) {
    const UINT chosen = PopUpMenu(ValueRect(row), row.GetLayerItems(), row.GetLayerItem(), false);
    if (chosen != 0) Post(row.ChooseLayerItem(SInt32(chosen)));
  } else {
    RGBColor picked{};
    if (ChooseColour(row.GetColor(), &picked)) Post(row.SetColor(picked));
  }
  Redraw();
  return true;
}

bool TimelineWindow::Impl::ChooseColour(const RGBColor& start, RGBColor* picked) {
  static COLORREF custom[16] = {};
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = mWindow;
  choose.rgbResult = RGB(start.red >> 8, start.green >> 8, start.blue >> 8);
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorA(&choose)) return false;
  *picked = WidenColor(GetRValue(choose.rgbResult), GetGValue(choose.rgbResult),
                       GetBValue(choose.rgbResult));
  return true;
}

bool TimelineWindow::Impl::ScrubValueText(CParameterItem& row, int x, int y, bool shift,
                                          bool* clicked) {
  const RECT place = ValueRect(row);
  if (x < place.left || x >= place.right) return false;
  if (!row.BeginValueScrub(SInt16(x), SInt16(y), SInt16(place.right - place.left))) return false;
  // As a press elsewhere on the row, it selects the row.
  if (shift)
    row.Select();
  else
    mTable->SelectOnlyItem(&row);
  Redraw();
  // The modifiers as the keyboard has them now: the loop polls them as it polls the button.
  auto held = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  bool moved = false;
  TrackPoint([&](int atX, int atY) {
    moved = moved || std::abs(atX - x) > kDragSlop || std::abs(atY - y) > kDragSlop;
    const bool live = held(VK_MENU);
    row.ScrubValueTo(SInt16(std::clamp(atX, -32000, 32000)), SInt16(std::clamp(atY, -32000, 32000)),
                     held(VK_SHIFT), live);
    if (live && mChanged) mChanged();
  });
  std::unique_ptr<UndoAction> scrubbed = row.EndValueScrub();
  if (clicked != nullptr) *clicked = scrubbed == nullptr && !moved;
  Post(std::move(scrubbed));
  Redraw();
  return true;
}
