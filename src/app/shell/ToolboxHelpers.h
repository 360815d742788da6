// Small shared helpers: a byte fill, a comparison of two memory blocks, a
// whole data file written at once.
#pragma once

#include <string>

#include "base/Alerts.h"
#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/QuickDraw.h"

// Sets count bytes at dst to value. A negative count throws LException -1; 0 writes nothing.
void FillBytes(void* dst, SInt32 count, UInt8 value);
void ZeroBytes(void* dst, SInt32 count);

// A new data file of the creator and type holding the bytes; on a failure the file is deleted
// and the error's code answered (0 when written).
SInt16 WriteNewDataFile(const FSSpec& spec, OSType creator, OSType type, const void* data,
                        SInt32 length);

// True when both handles and their blocks exist, the blocks have the same size and the same bytes.
bool HandlesEqual(Handle a, Handle b);

// A dialog of the classic Toolbox kind, as its item helpers see it: numbered items with a text and
// a rectangle, drawn in the dialog's port.
class ClassicDialogItems {
 public:
  virtual ~ClassicDialogItems() = default;
  // False when the dialog has no item of that number.
  virtual bool HasItem(SInt16 item) const = 0;
  virtual void GetItemText(SInt16 item, Str255 outText) const = 0;
  virtual void SetItemText(SInt16 item, ConstStr255Param text) = 0;
  virtual Rect GetItemRect(SInt16 item) const = 0;
  virtual CGrafPtr GetDialogPort() const = 0;
};

// Each looks the item up first: a missing item gives an empty text or rectangle and changes or
// draws nothing.
void GetDialogItemString(const ClassicDialogItems& dialog, SInt16 item, Str255 outText);
void SetDialogItemString(ClassicDialogItems& dialog, SInt16 item, ConstStr255Param text);
void GetDialogItemRect(const ClassicDialogItems& dialog, SInt16 item, Rect& outRect);
// The default-button ring: the item's rectangle grown by 4, outlined as a rounded rectangle with
// 16 x 16 corners and a 3 x 3 pen, in the dialog's port; the pen and the current port as before.
void FrameDefaultButton(ClassicDialogItems& dialog, SInt16 item);

class GWorldView;
// The film-filter dialogs' "Full" button: flips the image view between its main image and its
// second one (the full-size preview); a zoom, a changed value, OK and Cancel call it again to put
// it back when it is on.
void ToggleDialogPreviewFlag(GWorldView& view);
