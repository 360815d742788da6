// The UI colour table: 95 colours by number for the class library's appearance code, the program's
// own controls and the viewers. Some entries follow the user's Windows colour scheme, the others
// are fixed greys and tints. Each 8-bit system channel c becomes the 16-bit c * 257 (0x82 ->
// 0x8282).
#pragma once

#include "platform/toolbox/MacTypes.h"

constexpr SInt16 kUIColorCount = 95;

// Windows system colour numbers (COLOR_*), for code that must not include windows.h.
enum SystemColorIndex : int {
  kSysColorScrollBar = 0,
  kSysColorBackground = 1,
  kSysColorActiveCaption = 2,
  kSysColorInactiveCaption = 3,
  kSysColorMenu = 4,
  kSysColorWindow = 5,
  kSysColorWindowFrame = 6,
  kSysColorMenuText = 7,
  kSysColorWindowText = 8,
  kSysColorCaptionText = 9,
  kSysColorActiveBorder = 10,
  kSysColorInactiveBorder = 11,
  kSysColorAppWorkspace = 12,
  kSysColorHighlight = 13,
  kSysColorHighlightText = 14,
  kSysColorBtnFace = 15,
  kSysColorBtnShadow = 16,
  kSysColorGrayText = 17,
  kSysColorBtnText = 18,
  kSysColorBtnHighlight = 20,
  kSysColor3DDkShadow = 21,
  kSysColorInfoText = 23,
  kSysColorInfoBk = 24,
};

// Where the system colours come from: GetSysColor on Windows, the classic default scheme on host.
// A colour is a COLORREF (0x00BBGGRR).
struct SystemColorSource {
  virtual ~SystemColorSource() = default;
  virtual UInt32 GetSysColor(int index) = 0;
};
// null puts the system's source back; either way the table is filled again on its next use.
// Process-wide: the system's colours, one table for the Toolbox's drawing calls.
void SetSystemColorSource(SystemColorSource* source);
SystemColorSource& SystemColors();  // the system's source (SystemColors_win32.cpp on Windows)

RGBColor RGBColorFromSysColor(UInt32 colorRef);

// Fills all 95 entries, reading each system colour once. Called on the first request and on every
// system-colour or display change.
void LoadSystemColors();
// Entry numbers outside 0 to 94 are clamped into that range.
void GetUIColor(SInt16 entry, RGBColor& out);
// The entry's address stays valid for the program's life; a reload changes it in place.
const RGBColor* GetUIColorPtr(SInt16 entry);
