/*
 * Edits a 5 by 5 kernel with its scale and offset in a modal dialog, and loads and saves it as a
 * small file. The text fields hold the working state: show fills them from a record and read
 * builds a record from them. OK and Save both go through read, and Load goes through show.
 */
#include "app/filmimage/CustomKernelDialog.h"

#include <algorithm>

#include "app/filmimage/FilmDialogPanes.h"
#include "base/AppStrings.h"
#include "base/FilePaths.h"
#include "platform/classlib/LFile.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/movie/StandardFile.h"

using filmimage::FieldValue;
using filmimage::FindPane;

namespace {

enum : MessageT { msg_LoadKernel = 503128, msg_SaveKernel = 503129 };
constexpr OSType kKernelFileType = 0x3842434B;  // '8BCK'
constexpr OSType kProgramCreator = 0x5A545250;  // 'ZTRP'

// The first 54 bytes of a kernel file; every failure of the file throws with its error.
imageops::KernelFileRecord ReadKernelFileAt(const FSSpec& spec) {
  LFile file(spec);
  const SInt16 ref = file.OpenDataFork(fsRdPerm);
  uint8_t bytes[imageops::kKernelFileSize];
  // In and out: the room in the buffer before the call, the bytes really read after it.
  SInt32 count = SInt32(sizeof bytes);
  OSErr error = SetFPos(ref, fsFromStart, 0);
  if (error == noErr) error = FSRead(ref, &count, bytes);
  // Closed before the error is looked at, so a failed read does not leave the fork open.
  file.CloseDataFork();
  // End of file passes this test: a short file goes on to ReadKernelFile with its true byte count.
  // The max keeps a negative count from turning into a huge size_t.
  if (error != noErr && error != eofErr)
    ThrowLException(error, "kernel file: reading failed with error {}", error);
  return imageops::ReadKernelFile(bytes, size_t(std::max<SInt32>(count, 0)));
}

// Takes the spec by value because the extension is added to it; the caller's reply keeps the
// chosen name.
void WriteKernelFileAt(FSSpec spec, bool replacing, const imageops::KernelFileRecord& kernel) {
  // A Pascal string: the length byte 5, then the five characters.
  static const UInt8 kExtension[] = "\x05.8BCK";
  // Goes before the delete and the create, so that both act on the final name.
  EnsureSpecExtension(spec, kExtension);
  if (replacing) FSpDelete(&spec);
  LFile file(spec);
  file.CreateNewDataFile(kProgramCreator, kKernelFileType, 0);
  const SInt16 ref = file.OpenDataFork(fsWrPerm);
  const auto bytes = imageops::WriteKernelFile(kernel);
  SInt32 count = SInt32(bytes.size());
  OSErr error = SetFPos(ref, fsFromStart, 0);
  if (error == noErr) error = FSWrite(ref, &count, bytes.data());
  file.CloseDataFork();
  if (error != noErr) ThrowLException(error, "kernel file: writing failed with error {}", error);
}

// A field's value as a signed 16-bit number (an empty field is 0).
SInt16 Int16Field(const LEditText& field) {
  // Clamped before the cast: 40000 becomes 32767, where a bare cast would wrap to -25536.
  return SInt16(std::clamp<SInt32>(FieldValue(field), -32768, 32767));
}

}  // namespace

bool RunCustomKernelDialog(imageops::KernelFileRecord& kernel, const FilmImageContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(22009, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& scale = FindPane<LEditText>(dialog, 26);
  auto& offset = FindPane<LEditText>(dialog, 27);
  LEditText* cells[25];
  // Panes 1 to 25 are the weights in order, so pane n fills weights[n - 1].
  for (PaneIDT n = 1; n <= 25; ++n) cells[n - 1] = &FindPane<LEditText>(dialog, n);
  kernel.scale = 1;
  kernel.offset = 0;
  const auto show = [&](const imageops::KernelFileRecord& shown) {
    for (size_t i = 0; i < 25; ++i) cells[i]->SetValue(shown.weights[i]);
    scale.SetValue(shown.scale);
    offset.SetValue(shown.offset);
  };
  const auto read = [&] {
    imageops::KernelFileRecord typed;
    for (size_t i = 0; i < 25; ++i) typed.weights[i] = Int16Field(*cells[i]);
    typed.scale = Int16Field(scale);
    typed.offset = Int16Field(offset);
    return typed;
  };
  show(kernel);
  cells[0]->SelectAll();
  LCommander::SwitchTarget(cells[0]);
  for (;;) {
    switch (handler.DoDialog()) {
      case msg_OK:
        kernel = read();
        return true;
      case msg_Cancel:
        return false;
      case msg_LoadKernel: {
        const OSType types[] = {kKernelFileType};
        StandardFileReply reply;
        StandardGetFile(nullptr, 1, types, &reply);
        // Fills the fields alone; the caller's weights change when OK is chosen. A cancelled file
        // dialog leaves the fields as they are.
        if (reply.sfGood) show(ReadKernelFileAt(reply.sfFile));
        break;
      }
      case msg_SaveKernel: {
        Str255 prompt, name;
        GetAppStringCopy(181, prompt);  // "Save Kernel:"
        GetAppStringCopy(182, name);    // "Untitled"
        StandardFileReply reply;
        StandardPutFile(prompt, name, &reply);
        // Saves what the fields hold now, confirmed or not, and the dialog stays open.
        if (reply.sfGood) WriteKernelFileAt(reply.sfFile, reply.sfReplacing, read());
        break;
      }
      default:
        break;
    }
  }
}
