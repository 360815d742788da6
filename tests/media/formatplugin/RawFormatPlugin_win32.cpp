// The tests' own file-format plug-in: files of a 4-byte "VRAW" mark, the width and the height as
// 16-bit little-endian numbers, then the rows top first, each pixel as red, green, blue, alpha.
// Reading hands the image to the host in two bands; writing takes it a row at a time. The options
// it answers are a 4-byte handle holding "VRAW", asked for without a dialog. A file may end in a
// note, "NOTE" and its text after the rows: reading keeps the note as the host's resource 'VRnt'
// (in place of one it held), and writing ends the file with the note the host holds.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/pfsdk/FormatInterface.h"

namespace {

constexpr uint8_t kMark[4] = {'V', 'R', 'A', 'W'};
constexpr uint8_t kNoteMark[4] = {'N', 'O', 'T', 'E'};
constexpr uint32_t kNoteType = 0x56526E74;  // 'VRnt'
constexpr int kHeaderBytes = 8;

struct State {
  int width = 0, height = 0;
  int row = 0;
  std::vector<uint8_t> pixels;
};

HANDLE FileOf(const FormatRecord* r) { return reinterpret_cast<HANDLE>(r->dataFork); }

bool ReadAll(HANDLE file, void* to, DWORD count) {
  DWORD got = 0;
  return ReadFile(file, to, count, &got, nullptr) && got == count;
}

bool WriteAll(HANDLE file, const void* from, DWORD count) {
  DWORD put = 0;
  return WriteFile(file, from, count, &put, nullptr) && put == count;
}

// The header's size, or false for a file that is not ours.
bool ReadHeader(const FormatRecord* r, State& s) {
  uint8_t header[kHeaderBytes];
  if (SetFilePointer(FileOf(r), 0, nullptr, FILE_BEGIN) != 0) return false;
  if (!ReadAll(FileOf(r), header, sizeof header)) return false;
  if (std::memcmp(header, kMark, 4) != 0) return false;
  s.width = header[4] | header[5] << 8;
  s.height = header[6] | header[7] << 8;
  return s.width > 0 && s.height > 0 && s.width <= 32767 && s.height <= 32767;
}

// The note after the rows, when the file has one, becomes the host's one 'VRnt' resource.
bool KeepNote(FormatRecord* r) {
  const DWORD size = GetFileSize(FileOf(r), nullptr);
  const DWORD at = SetFilePointer(FileOf(r), 0, nullptr, FILE_CURRENT);
  if (size == INVALID_FILE_SIZE || at == INVALID_SET_FILE_POINTER || size - at < 4) return true;
  std::vector<uint8_t> note(size - at);
  if (!ReadAll(FileOf(r), note.data(), DWORD(note.size()))) return false;
  if (std::memcmp(note.data(), kNoteMark, 4) != 0) return true;
  const FI_ResourceProcs& resources = *r->resourceProcs;
  while (resources.countProc(kNoteType) > 0) resources.deleteProc(kNoteType, 1);
  FI_Handle text = r->hostNewHdl(int32_t(note.size() - 4));
  if (text == nullptr) return false;
  std::memcpy(*text, note.data() + 4, note.size() - 4);
  const bool added = resources.addProc(kNoteType, text) == 0;
  r->hostDisposeHdl(text);
  return added;
}

// The host's note, when it holds one, after the rows written.
bool WriteNote(FormatRecord* r) {
  const FI_ResourceProcs& resources = *r->resourceProcs;
  if (resources.countProc(kNoteType) == 0) return true;
  FI_Handle text = resources.getProc(kNoteType, 1);
  if (text == nullptr) return false;
  return WriteAll(FileOf(r), kNoteMark, 4) &&
         WriteAll(FileOf(r), *text, DWORD(r->handleProcs->getSizeProc(text)));
}

void Band(FormatRecord* r, State& s, int rows) {
  r->data = s.pixels.data() + size_t(s.row) * s.width * 4;
  r->theRect = FI_Rect{int16_t(s.row), 0, int16_t(s.row + rows), int16_t(s.width)};
  r->loPlane = 0;
  r->hiPlane = 3;
  r->colBytes = 4;
  r->rowBytes = s.width * 4;
  r->planeBytes = 1;
}

int16_t Run(int16_t selector, FormatRecord* r, intptr_t* data) {
  State* s = reinterpret_cast<State*>(*data);
  switch (selector) {
    case formatSelectorReadPrepare: {
      s = new State;
      *data = reinterpret_cast<intptr_t>(s);
      if (!ReadHeader(r, *s)) return formatErrCannotRead;
      r->imageSize = FI_Point{int16_t(s->height), int16_t(s->width)};
      return 0;
    }
    case formatSelectorReadStart:
      r->imageMode = formatImageModeRGB;
      r->planes = 4;
      r->depth = 8;
      r->imageSize = FI_Point{int16_t(s->height), int16_t(s->width)};
      s->pixels.resize(size_t(s->width) * s->height * 4);
      if (!ReadAll(FileOf(r), s->pixels.data(), DWORD(s->pixels.size())) || !KeepNote(r))
        return formatErrCannotRead;
      r->data = nullptr;
      return 0;
    case formatSelectorReadContinue:
      if (s->row >= s->height) {
        r->data = nullptr;
        return 0;
      }
      {
        const int rows = s->row == 0 ? (s->height + 1) / 2 : s->height - s->row;
        Band(r, *s, rows);
        s->row += rows;
      }
      return 0;
    case formatSelectorOptionsStart:
      if (r->revertInfo == nullptr) {
        r->revertInfo = r->hostNewHdl(4);
        if (r->revertInfo == nullptr) return formatErrHostInsufficient;
        std::memcpy(*r->revertInfo, kMark, 4);
      }
      return 0;
    case formatSelectorEstimateStart:
      r->data = nullptr;
      r->theRect = FI_Rect{0, 0, 0, 0};
      return 0;
    case formatSelectorWriteStart: {
      if (r->planes < 3) return formatErrBadParameters;
      s = new State;
      *data = reinterpret_cast<intptr_t>(s);
      s->width = r->imageSize.h;
      s->height = r->imageSize.v;
      const uint8_t header[kHeaderBytes] = {kMark[0],           kMark[1],
                                            kMark[2],           kMark[3],
                                            uint8_t(s->width),  uint8_t(s->width >> 8),
                                            uint8_t(s->height), uint8_t(s->height >> 8)};
      if (!WriteAll(FileOf(r), header, sizeof header)) return formatErrBadParameters;
      s->pixels.assign(size_t(s->width) * 4, 255);
      Band(r, *s, 1);
      r->data = s->pixels.data();
      r->hiPlane = int16_t(r->planes > 3 ? 3 : 2);
      return 0;
    }
    case formatSelectorWriteContinue:
      if (!WriteAll(FileOf(r), s->pixels.data(), DWORD(s->pixels.size())))
        return formatErrBadParameters;
      if (++s->row < s->height) {
        r->theRect = FI_Rect{int16_t(s->row), 0, int16_t(s->row + 1), int16_t(s->width)};
      } else {
        r->data = nullptr;
        if (!WriteNote(r)) return formatErrBadParameters;
      }
      return 0;
    case formatSelectorReadFinish:
    case formatSelectorWriteFinish:
      delete s;
      *data = 0;
      return 0;
    default:
      return 0;
  }
}

}  // namespace

extern "C" __declspec(dllexport) void FI_CALL
    PluginMain(int16_t selector, FormatRecord* record, intptr_t* data, int16_t* result) {
  *result = Run(selector, record, data);
}
