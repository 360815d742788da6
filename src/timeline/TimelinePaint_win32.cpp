// The timeline window's painting: the ruler, the rows with their switches, values and keys,
// the layers' pictures and time bars, the strip over the names and the span band under the rows.
#include "timeline/TimelineDrawing_win32.h"
#include "timeline/TimelineWindowImpl_win32.h"

// Draws the timeline window back to front: ruler, span band and button strip, then the rows
// clipped between ruler and band, and the overlays last. Paint sets the font, transparent text and
// clip that its row helpers rely on, then picks each row's drawing by its item kind. Positions
// come from the table's columns and shared place functions such as RowTop, ValueRect and
// ModePopupRect. Painting mostly reads state, but it also fills the thumbnail cache and copies the
// table's frame range into the span slider.
void TimelineWindow::Impl::Paint(HDC dc) {
  RECT client;
  GetClientRect(mWindow, &client);
  CLayerTimelineTable& table = *mTable;
  const int width = client.right, height = client.bottom;
  // Column 1 holds the names, so its width is also the x where column 2 begins.
  const int outline = table.GetColWidth(1);
  const int timeLeft = table.GetTimeColumnLeft();
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, mFont);

  // The ruler: ticks and labels of the visible frames, the current frame's thumb. Contracted,
  // the time column lies beyond the right edge and the ruler with it.
  Fill(dc, 0, 0, width, kRulerHeight, mExpanded ? kRulerBack : kOutlineBack);
  std::vector<SInt32> ticks, labels;
  CollectRulerMarks(table.GetStart(), table.GetEnd(), ticks, labels);
  if (!mExpanded) {
    ticks.clear();
    labels.clear();
  }
  for (SInt32 f : ticks) {
    const int x = table.ValueToPixel(f);
    // Fill is called with right and bottom one past the last pixel, so this mark is one pixel wide
    // and five high, leaving the ruler's bottom row free.
    Fill(dc, x, kRulerHeight - 6, x + 1, kRulerHeight - 1, RGB(90, 90, 90));
  }
  for (SInt32 f : labels)
    Text(dc, table.ValueToPixel(f) + 2, 1, RulerLabelText(f), RGB(60, 60, 60));
  // The composition's first and last frames, where the time marker stops, when they show.
  if (mExpanded)
    for (SInt32 f : {table.GetMinimum(), table.GetMaximum()})
      if (f >= table.GetStart() && f <= table.GetEnd()) {
        const int x = table.ValueToPixel(f);
        Fill(dc, x, 0, x + 2, kRulerHeight, kEndMarkColor);
      }
  // The thumb over the labels it covers.
  const int now = table.ValueToPixel(table.GetCurrentFrame());
  if (mExpanded) {
    // Reaches 15 pixels either side of the current frame's pixel, 31 in all. DrawStrip stops 15
    // pixels short of the time column to leave room for this box at the first visible frame.
    Fill(dc, now - 15, 1, now + 16, 15, RGB(255, 255, 255));
    Text(dc, now, 2, ThumbLabelText(table.GetCurrentFrame()), kTimeLineColor, TA_CENTER);
  }

  // The band first: the layer buttons lie on it.
  DrawSpanBand(dc, width, height);
  DrawStrip(dc, height);

  // The rows, above the band.
  IntersectClipRect(dc, 0, kRulerHeight, width, height - kSpanBandHeight);
  Fill(dc, 0, kRulerHeight, outline, height, kOutlineBack);
  Fill(dc, outline, kRulerHeight, width, height, kStripBack);
  // Rows count from 1. Every row is drawn, and the clip discards what lies out of view.
  for (SInt32 row = 1; row <= table.CountRows(); ++row) {
    auto* item = static_cast<CLayerTimelineItem*>(table.GetItemAt(row));
    const int rowHeight = RowHeight(row), top = RowTop(row), bottom = top + rowHeight,
              middle = top + rowHeight / 2, textTop = TextTop(row);
    if (item->IsSelected()) Fill(dc, 0, top, outline, bottom - 1, kSelectedBack);
    // Painted after the selection colour, so a row that is both selected and a group row shows the
    // group colour. Both fills stop a pixel short of the bottom, where the separator goes.
    if (IsGroupRow(*item)) Fill(dc, 0, top, outline, bottom - 1, kGroupBack);
    const int indent = TimelineWindow::RowIndent(item->GetLevel());
    // Effect and matte rows are drawn completely in their own branches and skip the rest of the
    // loop body. Each must therefore draw its own separator before its continue.
    if (item->GetKind() == CEffectItem::kKind) {
      // The switch, then the triangle and the name; a switched-off effect's name greys.
      auto* effect = static_cast<CEffectItem*>(item);
      // The box is centred in the row height less the separator pixel: a 17 pixel row and a 10
      // pixel box would leave (17 - 1 - 10) / 2 = 3 pixels above it.
      Box(dc, indent + CEffectItem::kSwitchInset,
          top + (rowHeight - 1 - CEffectItem::kSwitchSize) / 2, CEffectItem::kSwitchSize,
          effect->IsEffectEnabled(), true);
      const int t = indent + kEffectTriangleOffset;
      HBRUSH brush = CreateSolidBrush(RGB(80, 80, 80));
      HGDIOBJ old = SelectObject(dc, brush);
      // Expanded rows point the triangle down, collapsed ones to the right. Polygon fills with the
      // selected brush, which must be deselected before DeleteObject can free it.
      POINT open[] = {{t, middle - 3}, {t + 8, middle - 3}, {t + 4, middle + 2}};
      POINT closed[] = {{t + 2, middle - 4}, {t + 7, middle}, {t + 2, middle + 4}};
      Polygon(dc, item->IsExpanded() ? open : closed, 3);
      SelectObject(dc, old);
      DeleteObject(brush);
      Text(dc, t + 14, textTop, item->GetName(),
           effect->IsEffectEnabled() ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77));
      // Indexed directly by the button's enum value, so the letters must stay in enum order and
      // the values from kResetButton to kOptionsButton must lie within 0 to 2.
      const char* glyphs[] = {"R", "i", "O"};
      for (SInt32 b = CEffectItem::kResetButton; b <= CEffectItem::kOptionsButton; ++b) {
        const RECT button = EffectButtonRect(*effect, CEffectItem::Button(b));
        // An empty rectangle means there is nothing to draw for this button.
        if (button.right > button.left)
          GlyphButton(dc, button, glyphs[b], effect->IsEffectEnabled());
      }
      Fill(dc, 0, bottom - 1, width, bottom, kSeparator);
      continue;
    }
    if (item->GetKind() == CRotoMatteItem::kKind) {
      DrawRotoMatteRow(dc, *static_cast<CRotoMatteItem*>(item));
      Fill(dc, 0, bottom - 1, width, bottom, kSeparator);
      continue;
    }
    if (item->GetKind() == CChannelMatteItem::kKind) {
      DrawMatteRow(dc, *static_cast<CChannelMatteItem*>(item));
      Fill(dc, 0, bottom - 1, width, bottom, kSeparator);
      continue;
    }
    if (item->CanExpand()) {
      HBRUSH brush = CreateSolidBrush(RGB(80, 80, 80));
      HGDIOBJ old = SelectObject(dc, brush);
      POINT open[] = {{indent, middle - 3}, {indent + 8, middle - 3}, {indent + 4, middle + 2}};
      POINT closed[] = {{indent + 2, middle - 4}, {indent + 7, middle}, {indent + 2, middle + 4}};
      Polygon(dc, item->IsExpanded() ? open : closed, 3);
      SelectObject(dc, old);
      DeleteObject(brush);
    }
    auto* parameterRow =
        item->GetKind() == CParameterItem::kKind ? static_cast<CParameterItem*>(item) : nullptr;
    // The -1 stands for a row without a parameter. The tests on control below dereference
    // parameterRow without a null check, so no control kind may have the value -1.
    const SInt32 control = parameterRow ? parameterRow->GetControlKind() : -1;
    // Rows that are not parameters count as active and so take the black ink.
    const bool active = parameterRow == nullptr || parameterRow->IsActive();
    const COLORREF ink = active ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77);
    if (parameterRow != nullptr) {
      const Rect handle = DragHandleRect(SInt16(indent), SInt16(top), SInt16(rowHeight));
      ColourIcon(dc, handle.left, handle.top, parameterRow->GetIconID());
      const RECT watch = StopwatchRect(*parameterRow);
      Stopwatch(dc, watch.left, watch.top, parameterRow->IsAnimated(), active);
    }
    if (control == kLockedPairControl)
      Padlock(dc, LockRect(*parameterRow), parameterRow->IsLocked(), active);
    if (control == kCheckboxControl) {
      // The label beside the box takes the place of the row name, which only the other branches
      // draw.
      const RECT box = ValueRect(*parameterRow);
      Box(dc, box.left, box.top, box.right - box.left, parameterRow->GetCheckboxValue(), active);
      Text(dc, box.right + 5, textTop, parameterRow->GetCheckboxLabel(), ink);
    } else if (item->GetKind() == CLayerItem::kKind) {
      auto* layer = static_cast<CLayerItem*>(item);
      const int switchTop = top + (rowHeight - 1 - CLayerItem::kSwitchSize) / 2;
      for (SInt32 s = 0; s < CLayerItem::kSwitchCount; ++s) {
        const auto which = CLayerItem::Switch(s);
        LayerSwitchGlyph(dc, CLayerItem::GetSwitchLeft(which, SInt16(indent), SInt16(outline)),
                         switchTop, which, layer->IsSwitchOn(which), layer->IsSwitchEnabled(which));
      }
      DrawThumbnail(dc, *layer, indent + CLayerItem::kThumbnailInset,
                    top + (rowHeight - 1 - CLayerItem::kThumbnailHeight) / 2);
      // The name stops at the frame blend switch.
      const int nameRight =
          CLayerItem::GetSwitchLeft(CLayerItem::kFrameBlendSwitch, SInt16(indent), SInt16(outline));
      // The name's narrower clip is undone by RestoreDC, which brings back the clip of the row
      // area. Resetting with SelectClipRgn here would lose that clip for the rows that follow.
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, indent + CLayerItem::kNameInset, top, nameRight, bottom);
      Text(dc, indent + CLayerItem::kNameInset, textTop, item->GetName(), ink);
      RestoreDC(dc, saved);
    } else {
      Text(dc, indent + (parameterRow ? TimelineWindow::kParameterNameInset : 14), textTop,
           item->GetName(), ink);
    }
    // Picks one form for the value: popup, colour swatch, editable fields or plain text. A
    // checkbox row without field places reaches the last branch and adds text only if its value
    // text is not empty.
    if (control == kPopupControl || control == kLayerControl) {
      PopupButton(dc, ValueRect(*parameterRow), item->GetValueText());
    } else if (control == kColorControl) {
      const RECT swatch = ValueRect(*parameterRow);
      // The components are 16 bits wide and RGB takes 8, so the shift keeps the high byte: 0x8000
      // becomes 0x80. While this row's colour is being picked, mPicked is shown instead of the
      // parameter's own colour.
      const RGBColor c = parameterRow->GetColor();
      Fill(dc, swatch.left, swatch.top, swatch.right, swatch.bottom, RGB(60, 60, 60));
      Fill(dc, swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1,
           mPicking == parameterRow ? mPicked : RGB(c.red >> 8, c.green >> 8, c.blue >> 8));
      // The eyedropper: a pipette leaning right, its bulb at the top.
      const RECT dropper = EyedropperRect(*parameterRow);
      const int cx = (dropper.left + dropper.right) / 2, cy = (dropper.top + dropper.bottom) / 2;
      const COLORREF pen = active ? RGB(40, 40, 40) : RGB(0x99, 0x99, 0x99);
      // Eight strips two pixels wide, each one pixel lower and one further left, from (cx + 4, cy
      // - 4) down to (cx - 3, cy + 3). The four pixel square that follows caps the upper end.
      for (int i = -4; i <= 3; ++i) Fill(dc, cx - i, cy + i, cx - i + 2, cy + i + 1, pen);
      Fill(dc, cx + 3, cy - 6, cx + 7, cy - 2, pen);
    } else if (parameterRow != nullptr && !FieldPlaces(*parameterRow).empty()) {
      DrawValueFields(dc, *parameterRow, item->IsSelected() ? kSelectedBack : kOutlineBack);
      if (parameterRow->ShowsPercent())
        Text(dc, PercentSignLeft(SInt16(outline)) + TimelineWindow::kPercentSignWidth / 2, textTop,
             "%", ink, TA_CENTER);
    } else {
      const std::string value = item->GetValueText();
      // A parameter's text ends left of its stopwatch.
      const int right = parameterRow ? outline - TimelineWindow::kValueMargin : outline - 8;
      if (!value.empty())
        Text(dc, right, textTop, value, active ? RGB(0, 0, 140) : RGB(0x77, 0x77, 0x77), TA_RIGHT);
    }

    if (item->GetKind() == CLayerItem::kKind) {
      auto* layer = static_cast<CLayerItem*>(item);
      PopupButton(dc, ModePopupRect(row), TransferModeLabel(layer->GetTransferMode()));
      DrawTimeBar(dc, *layer, timeLeft, width, middle);
    } else if (item->GetKind() == CParameterItem::kKind) {
      auto* parameter = static_cast<CParameterItem*>(item);
      // The navigator: a key at the current time shows filled.
      KeyPosition at = 0;
      Time t = table.GetCompGraph()->GetCurrentTime();
      const bool keyed = parameter->GetParameter().FindKeyframeAtTime(t, &at);
      const int navigator = outline + table.GetColWidth(2) / 2;
      Diamond(dc, navigator, middle, 4, RGB(90, 90, 90));
      // Without a key, a smaller diamond in the background colour hollows out the one just drawn.
      if (!keyed) Diamond(dc, navigator, middle, 2, kOutlineBack);
      // The arrows: dark where a key lies on their side.
      const COLORREF before = parameter->HasKeyframeBefore() ? kArrowColor : kNoArrowColor;
      const COLORREF after = parameter->HasKeyframeAfter() ? kArrowColor : kNoArrowColor;
      // Each arrow is four one pixel columns growing from its tip. On the left, i = 0 is one pixel
      // high at navigator - 11 and i = 3 is seven high at navigator - 8; the right arrow mirrors
      // this.
      for (int i = 0; i < 4; ++i) {
        Fill(dc, navigator - 11 + i, middle - i, navigator - 10 + i, middle + i + 1, before);
        Fill(dc, navigator + 11 - i, middle - i, navigator + 12 - i, middle + i + 1, after);
      }
      std::vector<CParameterItem::KeyframeSegment> segments;
      // The pixels of the visible frame range bound the request. The segments are drawn before the
      // key marks so that the diamonds lie on top of the lines.
      parameter->GetKeyframeSegments(table.ValueToPixel(table.GetStart()),
                                     table.ValueToPixel(table.GetEnd()), segments);
      // The segment colour needs a row that is both active and animated; otherwise the lines are
      // plain.
      const COLORREF line = active && parameter->IsAnimated() ? TimelineWindow::kSegmentColor
                                                              : TimelineWindow::kPlainSegmentColor;
      for (const CParameterItem::KeyframeSegment& segment : segments)
        Segment(dc, segment.left, segment.right, middle, segment.style, line);
      std::vector<std::pair<SInt16, Keyframe*>> marks;
      parameter->GetKeyframePixels(marks);
      for (const auto& mark : marks)
        Diamond(dc, mark.first, middle, 4,
                mark.second->IsSelected() ? kSelectedKeyColor : kKeyColor);
    }
    Fill(dc, 0, bottom - 1, width, bottom, kSeparator);
  }
  // The current time across the table.
  if (mExpanded) Fill(dc, now, kRulerHeight, now + 1, height, kTimeLineColor);
  if (mMarquee) {
    // A dotted frame, as a rubber band is drawn.
    const RECT& r = mMarqueeRect;
    // Every second pixel is painted. The loops need left below right and top below bottom, so a
    // rectangle with swapped edges would not show its frame.
    for (int x = r.left; x < r.right; x += 2) {
      Fill(dc, x, r.top, x + 1, r.top + 1, kMarqueeColor);
      Fill(dc, x, r.bottom - 1, x + 1, r.bottom, kMarqueeColor);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
      Fill(dc, r.left, y, r.left + 1, y + 1, kMarqueeColor);
      Fill(dc, r.right - 1, y, r.right, y + 1, kMarqueeColor);
    }
  }
  // Where dragged layer rows would drop: a dashed line between triangles pointing inwards.
  if (mDropRow >= 0) {
    // Zero is a valid drop position although rows count from 1, so only a negative mDropRow means
    // no drop. The line's y is measured from below the ruler, hence the added ruler height.
    const int y = kRulerHeight + table.GetInsertionLineY(mDropRow);
    const int left = mDropLineLeft;
    for (int x = left + 6; x < width - 6; x += 4) Fill(dc, x, y - 1, x + 2, y + 1, kInsertionColor);
    // Columns shrink from eight pixels high at the outer edge to two at i = 3, which makes the
    // left triangle point right and the right one point left.
    for (int i = 0; i < 4; ++i) {
      Fill(dc, left + i, y - 4 + i, left + i + 1, y + 4 - i, kInsertionColor);
      Fill(dc, width - 1 - i, y - 4 + i, width - i, y + 4 - i, kInsertionColor);
    }
  }
  // The value of the row a dragged tracker would key: framed.
  if (mTrackerDropRow >= 1) {
    const int top = RowTop(mTrackerDropRow), outline = table.GetColWidth(1),
              bottom = top + RowHeight(mTrackerDropRow);
    // The frame lies two pixels outside the value area on each side: its right edge moves out by
    // 2, and the width grows by 4 to cover both sides.
    const int right = outline - TimelineWindow::kValueMargin + 2;
    const int left = right - TimelineWindow::kValueWidth - 4;
    Fill(dc, left, top, right, top + 2, kInsertionColor);
    Fill(dc, left, bottom - 2, right, bottom, kInsertionColor);
    Fill(dc, left, top, left + 2, bottom, kInsertionColor);
    Fill(dc, right - 2, top, right, bottom, kInsertionColor);
  }
  // The divider between the names and the time column, which a press drags.
  if (mExpanded)
    Fill(dc, outline - 1, kRulerHeight, outline, height - kSpanBandHeight, kDividerColor);
  // A null region removes the rows' clip altogether. The caller's font then goes back, so that
  // mFont is not left selected in a device context this method does not own.
  SelectClipRgn(dc, nullptr);
  SelectObject(dc, oldFont);
}

// Draws a layer's small picture from a cache keyed by the two parts of the layer's object ID. The
// picture is made again only when the clip pointer or its change count differs from the cached
// one, or when no pixels are held.
void TimelineWindow::Impl::DrawThumbnail(HDC dc, CLayerItem& row, int left, int top) {
  constexpr int w = CLayerItem::kThumbnailWidth, h = CLayerItem::kThumbnailHeight;
  Fill(dc, left, top, left + w, top + h, RGB(0, 0, 0));
  const CompLayer& layer = row.GetLayer();
  const ClipFrameSource* clip = layer.GetInputNode().GetClip();
  // A layer without a clip counts as change 0, so a null clip still compares equal from one paint
  // to the next.
  const UInt32 change = clip ? clip->GetChangeCount(0) : 0;
  // A layer seen for the first time gets an empty entry here, and its empty pixels force the first
  // rendering below.
  Thumbnail& cached = mThumbnails[{layer.GetObjectID().stamp, layer.GetObjectID().serial}];
  if (cached.pixels.empty() || cached.clip != clip || cached.change != change) {
    cached.clip = clip;
    cached.change = change;
    // Cleared before the attempt, so a failure leaves no picture of the former clip behind. Since
    // empty pixels also fail the test above, a layer whose picture could not be made is tried
    // again at each paint.
    cached.pixels.clear();
    try {
      cached.pixels = row.MakeThumbnail(w - 2, h - 2)->mPixels;
    } catch (const LException&) {
      // No clip or no frames: the frame around the row's background.
    }
  }
  if (cached.pixels.empty()) {
    Fill(dc, left + 1, top + 1, left + w - 1, top + h - 1, kOutlineBack);
    return;
  }
  // The cached picture is two pixels smaller each way than the thumbnail, leaving a one pixel
  // black frame. At 32 bits per pixel the rows need no padding, so the data must be (w - 2) * (h -
  // 2) pixels laid end to end.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w - 2;
  info.bmiHeader.biHeight = -(h - 2);  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, left + 1, top + 1, w - 2, h - 2, 0, 0, 0, h - 2, cached.pixels.data(),
                    &info, DIB_RGB_COLORS);
}

// Paint calls this after the ruler and the span band. The fill covers whatever the ruler drew left
// of the time column, and the buttons placed at the window's bottom end up on top of the band.
void TimelineWindow::Impl::DrawStrip(HDC dc, int height) {
  const SInt16 timeLeft = mTable->GetTimeColumnLeft();
  // Left of the ruler's thumb at the first frame; contracted, the whole width.
  const int stripRight = mExpanded ? timeLeft - 15 : timeLeft;
  Fill(dc, 0, 0, stripRight, kRulerHeight, kOutlineBack);
  Fill(dc, 0, kRulerHeight - 1, stripRight, kRulerHeight, kSeparator);
  const NodeGraph& graph = *mTable->GetCompGraph();
  for (const StripButtonPlace& p : StripButtonPlaces(timeLeft, SInt16(height), TopShift())) {
    const RECT r{p.left, p.top, p.left + p.width, p.top + p.height};
    const bool enabled = IsStripButtonEnabled(graph, p.button);
    const bool on = IsStripButtonOn(graph, p.button);
    // Staying null marks an override button. A new button kind without a case of its own would
    // therefore be drawn as an override bar.
    const char* glyph = nullptr;
    switch (p.button) {
      case StripButton::kViewOptions:
        glyph = "v";
        break;
      case StripButton::kQuality:
        glyph = "Q";
        break;
      case StripButton::kMotionBlur:
        glyph = "M";
        break;
      case StripButton::kFrameBlend:
        glyph = "F";
        break;
      case StripButton::kDeleteLayer:
        glyph = "x";
        break;
      case StripButton::kNewLayer:
        glyph = "+";
        break;
      case StripButton::kExpandView:
        // Grow Window while contracted, Shrink Window while expanded.
        glyph = mExpanded ? "<" : ">";
        break;
      default:
        break;
    }
    if (glyph == nullptr) {
      // An override: a small bar, filled while on.
      Fill(dc, r.left, r.top, r.right, r.bottom, RGB(110, 110, 110));
      Fill(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1,
           on ? TimelineWindow::kOverrideOnColor : RGB(250, 250, 250));
      continue;
    }
    // These four are commands and have no on or off look, so they are drawn as plain enabled
    // buttons. The letters left over, Q, M and F, are switches and go on to the code below.
    if (p.button == StripButton::kDeleteLayer || p.button == StripButton::kViewOptions ||
        p.button == StripButton::kNewLayer || p.button == StripButton::kExpandView) {
      GlyphButton(dc, r, glyph, true);
      continue;
    }
    // A switch: pushed in and lit while on, its letter grey while its override is off.
    Fill(dc, r.left, r.top, r.right, r.bottom, RGB(110, 110, 110));
    Fill(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1,
         on ? TimelineWindow::kSwitchOnColor : RGB(245, 245, 245));
    SetTextColor(dc, enabled ? RGB(0, 0, 0) : RGB(0xA0, 0xA0, 0xA0));
    // DrawTextA takes a pointer to a rectangle it may change, so it gets a copy of the constant
    // one. Vertical centring works only together with DT_SINGLELINE.
    RECT label = r;
    DrawTextA(dc, glyph, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

// Copies the time column's place and the table's frame range into mSpan, so the table remains the
// source and the slider follows it. The current frame is clamped to the composition's limits, and
// std::clamp requires the minimum not to exceed the maximum.
void TimelineWindow::Impl::SyncSpanSlider() {
  const CLayerTimelineTable& table = *mTable;
  const RECT r = SpanSliderRect(table.GetTimeColumnLeft(), table.GetColWidth(3), ClientHeight());
  mSpan.SetFrame(SInt16(r.left), SInt16(r.top), SInt16(r.right), SInt16(r.bottom));
  mSpan.SetRange(table.GetMinimum(), table.GetMaximum(), table.GetStart(), table.GetEnd());
  mSpan.SetValue(std::clamp(table.GetCurrentFrame(), table.GetMinimum(), table.GetMaximum()));
}

// The background and its top line span the whole width in both states, but the slider is drawn
// only while the window is expanded.
void TimelineWindow::Impl::DrawSpanBand(HDC dc, int width, int height) {
  Fill(dc, 0, height - kSpanBandHeight, width, height, kRulerBack);
  Fill(dc, 0, height - kSpanBandHeight, width, height - kSpanBandHeight + 1, kSeparator);
  if (!mExpanded) return;
  // Must come before mSpan is read: its edges, bar and value pixel below would otherwise reflect
  // an earlier layout or frame range.
  SyncSpanSlider();
  const SInt16 top = mSpan.GetTop(), bottom = mSpan.GetBottom();
  Fill(dc, mSpan.GetLeft(), top, mSpan.GetRight(), bottom, RGB(205, 205, 205));
  SInt16 left = 0, right = 0;
  mSpan.GetBarRect(left, right);
  Fill(dc, left, top + 1, right, bottom - 1, TimelineWindow::kSpanBarColor);
  const int middle = top + (bottom - top) / 2;
  // Drawn after the bar, so the centre line runs across it as well as across the track.
  Fill(dc, mSpan.GetLeft(), middle, mSpan.GetRight(), middle + 1, RGB(120, 120, 120));
  // The grips: a line at each end of the bar with its ridge inside.
  for (const int x : {int(left), right - 1})
    Fill(dc, x, top + 1, x + 1, bottom - 1, RGB(40, 40, 40));
  // The ridges sit symmetrically inside the ends. For a bar from 100 to 150 the end lines are at
  // 100 and 149, and the ridges at 103 and 146.
  Fill(dc, left + 3, top + 3, left + 4, bottom - 3, RGB(40, 40, 40));
  Fill(dc, right - 4, top + 3, right - 3, bottom - 3, RGB(40, 40, 40));
  const SInt16 now = mSpan.ValueToPixel(mSpan.GetValue());
  // The right edge is exclusive, so a marker exactly on it is left out.
  if (now >= mSpan.GetLeft() && now < mSpan.GetRight())
    Fill(dc, now, top, now + 1, bottom, kTimeLineColor);
}

// The part both matte rows share: switch and name. The name starts where an effect row has its
// triangle, and the box itself is drawn enabled even when off so that it does not look locked.
void TimelineWindow::Impl::DrawMatteSwitch(HDC dc, const CLayerTimelineItem& matte, bool on) {
  const int top = RowTop(matte.GetRow());
  const int indent = TimelineWindow::RowIndent(matte.GetLevel());
  Box(dc, indent + CEffectItem::kSwitchInset,
      top + (RowHeight(matte.GetRow()) - 1 - CEffectItem::kSwitchSize) / 2,
      CEffectItem::kSwitchSize, on, true);
  Text(dc, indent + kEffectTriangleOffset, TextTop(matte.GetRow()), matte.GetName(),
       on ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77));
}

void TimelineWindow::Impl::DrawMatteRow(HDC dc, CChannelMatteItem& matte) {
  const SInt32 row = matte.GetRow();
  const bool on = matte.IsMatteEnabled();
  DrawMatteSwitch(dc, matte, on);
  const std::vector<std::string> layers = matte.GetLayerItems();
  const SInt32 layerItem = matte.GetLayerItem();
  // Item numbers count from 1 and the vector from 0. The number must lie between 1 and the size of
  // the list, because the index is not checked; the channel and combine items below follow the
  // same rule.
  PopupButton(dc,
              MattePopupRect(row, TimelineWindow::kMatteLayerPopupLeft,
                             TimelineWindow::kMatteLayerPopupWidth),
              layers[size_t(layerItem - 1)]);
  PopupButton(dc,
              MattePopupRect(row, TimelineWindow::kMatteChannelPopupLeft,
                             TimelineWindow::kMatteChannelPopupWidth),
              CChannelMatteItem::GetChannelItems()[size_t(matte.GetChannelItem() - 1)]);
  const RECT invert = MatteInvertRect(row);
  // With the matte off, the box keeps its mark but is drawn disabled, while the popups look the
  // same either way.
  Box(dc, invert.left, invert.top, invert.right - invert.left, matte.IsInverted(), on);
  // Uses the place where a layer row has its transfer mode popup.
  PopupButton(dc, ModePopupRect(row),
              CChannelMatteItem::GetCombineItems()[size_t(matte.GetCombineItem() - 1)]);
}

// Has no popups: after the shared switch and name comes one checkbox, in the place where a channel
// matte row has its invert box.
void TimelineWindow::Impl::DrawRotoMatteRow(HDC dc, CRotoMatteItem& matte) {
  const SInt32 row = matte.GetRow();
  const bool on = matte.IsMatteEnabled();
  DrawMatteSwitch(dc, matte, on);
  const RECT blur = MatteInvertRect(row);
  Box(dc, blur.left, blur.top, blur.right - blur.left, matte.GetMotionBlur(), on);
  Text(dc, blur.right + 5, TextTop(row), "Motion Blur", on ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77));
}

// Draws one layer's bar between left and right, centred on middle. With in 100, out 200, start 50,
// end 300 and a window from 150 to 400, the thin bar covers 150 to 300, the span 150 to 200, and
// only the out handle shows, at 199 and 200.
void TimelineWindow::Impl::DrawTimeBar(HDC dc, const CLayerItem& layer, int left, int right,
                                       int middle) {
  SInt16 in = 0, out = 0, start = 0, end = 0;
  layer.GetShownPixels(&in, &out, &start, &end);
  const int l = std::max<int>(start, left), r = std::min<int>(end, right);
  // Both ends are inclusive, which is why the fills add 1 on the right. Equal ends still give a
  // bar one pixel wide, and only a bar wholly outside the window is skipped.
  if (l > r) return;
  // A hidden layer's bar is one flat grey, its handles a darker one, even while dragged.
  const bool on = layer.GetLayer().IsEnabled();
  const COLORREF handle = on ? TimelineWindow::kHandleColor : RGB(100, 100, 100);
  // The clip's frames outside the span, thin; the span full height between its handles.
  Fill(dc, l, middle - 2, r + 1, middle + 2, on ? kSourceColor : RGB(150, 150, 150));
  // Limited by the already trimmed clip bar, so the span never reaches beyond the clip's shown
  // frames.
  const int spanLeft = std::max<int>(in, l), spanRight = std::min<int>(out, r);
  if (spanLeft <= spanRight)
    Fill(dc, spanLeft, middle - 4, spanRight + 1, middle + 4, on ? kBarColor : RGB(150, 150, 150));
  const CLayerItem::DragMode mode = layer.GetDragMode();
  // A handle outside the window is not drawn; a grabbed one shows in the grab colour.
  auto mark = [&](int x0, int x1, bool grabbed) {
    if (x1 < left || x0 > right) return;
    Fill(dc, std::max(x0, left), middle - 6, std::min(x1, right) + 1, middle + 6,
         grabbed ? TimelineWindow::kGrabbedHandleColor : handle);
  };
  // Each handle is two pixels wide and lies inside the span: the in handle covers in and in + 1,
  // the out handle out - 1 and out. At twelve pixels high they stand out two above and below the
  // eight pixel span.
  if (in >= left) mark(in, in + 1, mode == CLayerItem::kInHandleDrag);
  if (out <= right) mark(out - 1, out, mode == CLayerItem::kOutHandleDrag);
}
