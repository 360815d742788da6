// The program's clipboard as the canvas uses it, by flavour: 'PICT' a picture of the copied
// pixels (written first, replacing what the clipboard held), 'MATT' a picture of the selection's
// whole mask (white selected, black not; empty when nothing was selected). Putting the pixels
// also hands them to the system clipboard through the exporter the platform installs, so another
// program can paste them (on Windows: a device-independent bitmap).
#pragma once

#include <vector>

#include "graphics/GraphicPort.h"

constexpr OSType kClipboardPicture = 'PICT';
constexpr OSType kClipboardMatte = 'MATT';

namespace CanvasClipboard {

// The system side: 32-bit pixels and the area to give. Null: nothing leaves the program.
using SystemExport = void (*)(const GrPortPtr& pixels, const Rect& area);

// Empties the clipboard, then holds the picture of `area` of the pixels and gives them to the
// system clipboard through `toSystem` (the platform's, which a canvas finds with its window's).
void PutPicture(const GrPortPtr& pixels, const Rect& area, SystemExport toSystem = nullptr);
// Adds a flavour beside the picture.
void Put(OSType flavour, std::vector<UInt8> bytes);
bool Has(OSType flavour);
// The flavour's bytes, or null.
const std::vector<UInt8>* Get(OSType flavour);
void Clear();

}  // namespace CanvasClipboard

// A picture's bytes (the handle's), and back.
std::vector<UInt8> PictureBytes(const GrPortPtr& port, const Rect& area);
// The picture's frame; LException with the picture layer's words when the bytes are no picture.
Rect PictureBytesFrame(const std::vector<UInt8>& bytes);
// Draws the picture into the port at rect.
void DrawPictureBytes(const std::vector<UInt8>& bytes, const GrPortPtr& port, const Rect& rect);

// Windows: copied pixels also go to the Windows clipboard (CanvasClipboard_win32.cpp).
CanvasClipboard::SystemExport Win32CanvasExport();
