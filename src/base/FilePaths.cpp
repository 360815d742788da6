/*
 * Splits, edits and checks paths held as Pascal strings (length in byte 0, at most 255 characters)
 * or as C strings. The name field of an FSSpec holds a whole path here, not just a leaf. The
 * splitting and extension helpers cut at backslashes alone, while the checks on stored paths take
 * a slash as a separator too. File references are written relative to a base where possible, and
 * reading joins them to the base again before checking the result.
 */
#include "base/FilePaths.h"

#include <cstring>

#include "base/PStrings.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Files.h"

namespace {

// Index of the last backslash in the first `length` characters, or -1.
int LastBackslash(const unsigned char* chars, int length) {
  for (int i = length - 1; i >= 0; --i)
    if (chars[i] == '\\') return i;
  return -1;
}

// Index of the dot that starts the extension, or -1: the scan stops at the first backslash.
int ExtensionDot(const char* chars, int length) {
  for (int i = length - 1; i >= 0; --i) {
    if (chars[i] == '\\') return -1;
    if (chars[i] == '.') return i;
  }
  return -1;
}

// Clamps the length to what the length byte can hold. The move must allow overlap, since
// PStrFolderName passes a part of dst itself as the source.
void SetPString(StringPtr dst, const unsigned char* chars, int length) {
  if (length < 0) length = 0;
  if (length > 255) length = 255;
  std::memmove(dst + 1, chars, size_t(length));
  dst[0] = UInt8(length);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, size_t length, const char* word) {
  if (std::strlen(word) != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (AsciiLower(a[i]) != AsciiLower(word[i])) return false;
  return true;
}

// Names Windows maps to devices whatever folder they stand in, with or without an extension.
bool IsDeviceName(const char* name, size_t length) {
  // Only the part before the first dot counts, so "con.tar.gz" is compared as "con".
  size_t stem = 0;
  while (stem < length && name[stem] != '.') ++stem;
  static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* device : kDevices)
    if (EqualNoCase(name, stem, device)) return true;
  // Exactly one digit from 1 to 9 follows: "com1.txt" is a device name, "com10" and "com0" are
  // not.
  if (stem == 4 && (EqualNoCase(name, 3, "com") || EqualNoCase(name, 3, "lpt")) && name[3] >= '1' &&
      name[3] <= '9')
    return true;
  return false;
}

bool IsSafeComponent(const char* name, size_t length) {
  if (length == 0) return false;
  // Windows drops trailing dots and spaces, so "a." is another name for "a" and ".." escapes.
  char last = name[length - 1];
  if (last == '.' || last == ' ') return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // The control test must come first: strchr also finds the terminating zero, so a zero
    // character would match there. Separators are not listed because the caller has already split
    // at them.
    if (c < 32 || std::strchr("<>:\"|?*", c) != nullptr) return false;
  }
  return !IsDeviceName(name, length);
}

}  // namespace

void SpecGetLeafName(const FSSpec& spec, StringPtr dst) {
  // Without a backslash this is -1, and the arithmetic below then takes the whole name. For
  // "C:\a\b.mov" it is 4, which leaves 10 - 4 - 1 = 5 characters, "b.mov".
  int slash = LastBackslash(spec.name + 1, spec.name[0]);
  SetPString(dst, spec.name + 1 + slash + 1, spec.name[0] - slash - 1);
}

void SpecGetFolderPath(const FSSpec& spec, StringPtr dst) {
  int slash = LastBackslash(spec.name + 1, spec.name[0]);
  // The closing backslash is kept, so a leaf name can be appended directly; a name without one
  // gives an empty path.
  SetPString(dst, spec.name + 1, slash + 1);
}

void SpecGetParentFolderName(const FSSpec& spec, StringPtr dst) {
  int slash = LastBackslash(spec.name + 1, spec.name[0]);
  if (slash < 0) {
    dst[0] = 0;
    return;
  }
  // In "C:\clips\a.mov" the backslashes stand at 8 and 2, so 8 - 2 - 1 = 5 characters are copied,
  // "clips". A file in the root gives "C:".
  int before = LastBackslash(spec.name + 1, slash);
  SetPString(dst, spec.name + 1 + before + 1, slash - before - 1);
}

void PStrFolderName(StringPtr path) {
  int length = path[0];
  if (length > 0 && path[length] == '\\') --length;  // the trailing separator
  int slash = LastBackslash(path + 1, length);
  SetPString(path, path + 1 + slash + 1, length - slash - 1);
}

void CStrKeepRoot(char* path) {
  char* slash = std::strchr(path, '\\');
  // The character after a backslash is at worst the terminator, so the write stays within the
  // string.
  if (slash != nullptr) slash[1] = 0;
}

void CStrGetExtension(char* path, char* ext) {
  int dot = ExtensionDot(path, int(std::strlen(path)));
  if (dot < 0) {
    ext[0] = 0;
    return;
  }
  // The extension, dot included, must be copied before the path is cut at the dot. The caller's
  // ext buffer needs room for everything from the dot on.
  std::strcpy(ext, path + dot);
  path[dot] = 0;
}

void StdStringSplitExtension(std::string& path, std::string& ext) {
  int dot = ExtensionDot(path.data(), int(path.size()));
  if (dot < 0) {
    ext.clear();
    return;
  }
  ext = path.substr(size_t(dot));
  path.resize(size_t(dot));
}

void CStrReplaceExtension(char* path, const char* ext) {
  size_t length = std::strlen(path), add = std::strlen(ext);
  // Callers provide 256-byte buffers. The sum still counts the old extension, and a path over the
  // limit is left unchanged.
  if (length + add > 255) return;
  int dot = ExtensionDot(path, int(length));
  if (dot >= 0) path[dot] = 0;
  std::strcat(path, ext);
}

void CStrInsertBeforeExtension(char* path, const char* text) {
  size_t length = std::strlen(path), add = std::strlen(text);
  if (length + add > 255) return;
  int dot = ExtensionDot(path, int(length));
  size_t at = dot >= 0 ? size_t(dot) : length;
  // The extra byte moves the terminator along. Inserting "_1" into "a.mov" shifts ".mov" and its
  // zero by two, giving "a_1.mov"; without an extension the text lands at the end.
  std::memmove(path + at + add, path + at, length - at + 1);
  std::memcpy(path + at, text, add);
}

void EnsureSpecExtension(FSSpec& spec, ConstStr255Param ext) {
  const char* chars = reinterpret_cast<const char*>(spec.name + 1);
  int length = spec.name[0];
  int dot = ExtensionDot(chars, length);
  // The comparison is exact, case included, and a different extension stays in place: "clip.MOV"
  // with ".mov" becomes "clip.MOV.mov".
  if (dot >= 0 && length - dot == ext[0] && std::memcmp(chars + dot, ext + 1, ext[0]) == 0) return;
  if (length + ext[0] > 255) return;
  PStrConcat(spec.name, ext);
}

void MakeDefaultFileName(StringPtr dst, ConstStr255Param title, ConstStr255Param ext) {
  static const unsigned char kUntitled[] = "\x08Untitled";
  PStrCopy(dst, title != nullptr ? title : kUntitled);
  // Measured before the title's own extension is dropped; when the sum is too long, the title is
  // returned as it stands.
  if (dst[0] + ext[0] > 255) return;
  int dot = ExtensionDot(reinterpret_cast<const char*>(dst + 1), dst[0]);
  if (dot >= 0) dst[0] = UInt8(dot);
  PStrConcat(dst, ext);
}

// Judges the text alone and never looks at the disk. The path must be absolute and free of zero
// characters, at which a C string would end early.
bool IsSafeStoredPath(const char* path, size_t length) {
  if (length == 0 || std::memchr(path, 0, length) != nullptr) return false;
  size_t at;
  // The separator is required because "C:clip" is relative to that drive's current directory.
  bool isDrive = length >= 3 && AsciiLower(path[0]) >= 'a' && AsciiLower(path[0]) <= 'z' &&
                 path[1] == ':' && IsSeparator(path[2]);
  if (isDrive) {
    at = 3;
  } else {
#ifndef _WIN32
    if (path[0] != '/' || (length > 1 && IsSeparator(path[1]))) return false;
    at = 1;
#else
    return false;  // relative to the current directory, or a device or network path
#endif
  }
  // Each component up to the next separator; a folder path may end with one.
  while (at < length) {
    size_t end = at;
    while (end < length && !IsSeparator(path[end])) ++end;
    // A doubled separator yields an empty component and is refused here, while a single one at the
    // end just finishes the loop.
    if (!IsSafeComponent(path + at, end - at)) return false;
    at = end + 1;
  }
  return true;
}

bool PathIsInsideFolder(ConstStr255Param path, ConstStr255Param folder) {
  const char* p = reinterpret_cast<const char*>(path + 1);
  const char* f = reinterpret_cast<const char*>(folder + 1);
  size_t pathLength = path[0], folderLength = folder[0];
  // The folder must end with a separator, or "C:\ab\x" would count as inside "C:\a". A path equal
  // to the folder is not inside it.
  if (folderLength == 0 || !IsSeparator(f[folderLength - 1]) || pathLength <= folderLength)
    return false;
  // The prefix comparison below proves something only once ".." components are ruled out. Case is
  // ignored for ASCII letters alone, so others must match byte for byte.
  if (!IsSafeStoredPath(p, pathLength) || !IsSafeStoredPath(f, folderLength)) return false;
  for (size_t i = 0; i < folderLength; ++i) {
    if (IsSeparator(p[i]) && IsSeparator(f[i])) continue;
    if (AsciiLower(p[i]) != AsciiLower(f[i])) return false;
  }
  return true;
}

void WriteFileRefAsPath(LStream& stream, const FSSpec& base, const FSSpec& file) {
  size_t baseLength = base.name[0];
  // The rest is limited to 253 because the ".\" in front brings the length to 255. With base
  // "C:\proj\", the file "C:\proj\a.mov" is stored as ".\a.mov", which follows the base when that
  // moves.
  size_t rest = file.name[0] >= baseLength ? file.name[0] - baseLength : 0;
  // A rest too long for the relative form keeps the whole path rather than a cut one.
  if (baseLength > 0 && baseLength <= file.name[0] && rest <= 253 &&
      std::memcmp(base.name + 1, file.name + 1, baseLength) == 0) {
    Str255 relative;
    relative[1] = '.';
    relative[2] = '\\';
    std::memcpy(relative + 3, file.name + 1 + baseLength, rest);
    relative[0] = UInt8(2 + rest);
    stream.WritePString(relative);
  } else {
    stream.WritePString(file.name);
  }
}

void ReadFileRefFromPath(LStream& stream, const FSSpec& base, FSSpec& file) {
  Str255 stored;
  stream.ReadPString(stored);
  // Built aside and assigned at the end, so a throw leaves the caller's file unchanged, although
  // the stream has already moved past the string.
  FSSpec result;
  std::memset(&result, 0, sizeof result);
  if (stored[0] >= 2 && stored[1] == '.' && stored[2] == '\\') {
    PStrCopy(result.name, base.name);
    Str255 rest;
    rest[0] = UInt8(stored[0] - 2);
    std::memcpy(rest + 1, stored + 3, rest[0]);
    PStrConcat(result.name, rest);
  } else {
    PStrCopy(result.name, stored);
  }
  // The joined path is checked, not the stored text, so ".\..\x" is refused too. An empty name
  // passes as a reference to no file.
  if (result.name[0] != 0 &&
      !IsSafeStoredPath(reinterpret_cast<const char*>(result.name + 1), result.name[0]))
    ThrowLException(kGenericError, "file reference: path \"{}\" is not a safe stored path",
                    std::string(reinterpret_cast<const char*>(result.name + 1), result.name[0]));
  file = result;
}

// Rebuilds src in dst component by component, using the names the folders themselves report. It
// stops at the first one it can't find or fit, so dst may hold just the leading part. Nothing is
// reported back, and dst must have room for 256 bytes.
void GetLongPathName(const char* src, char* dst) {
  constexpr size_t kCapacity = 256;
  dst[0] = 0;
  if (!src) return;
  size_t length = std::strlen(src);
  size_t rootEnd = 0;
  while (rootEnd < length && !IsSeparator(src[rootEnd])) ++rootEnd;
  if (rootEnd == length || rootEnd + 1 >= kCapacity) return;
  std::memcpy(dst, src, rootEnd + 1);
  size_t out = rootEnd + 1;
  dst[out] = 0;

  size_t pos = rootEnd + 1;
  while (pos < length) {
    size_t end = pos;
    while (end < length && !IsSeparator(src[end])) ++end;
    if (end == pos) break;  // an empty component: nothing to look up
    char name[kCapacity];
    if (end - pos >= kCapacity) break;
    std::memcpy(name, src + pos, end - pos);
    name[end - pos] = 0;

    char longName[kCapacity];
    bool isFolder = false;
    // dst serves as the folder to search as well as the result, so it has to end in a separator
    // and a zero before each lookup.
    if (!FindFolderEntry(dst, name, longName, sizeof longName, &isFolder)) break;
    size_t add = std::strlen(longName) + (isFolder ? 1 : 0);
    if (out + add >= kCapacity) break;
    std::memcpy(dst + out, longName, std::strlen(longName));
    out += std::strlen(longName);
    // A folder that ends the path has no separator of its own to copy and gets the root's, so
    // "C:/clips" comes out with a closing slash.
    if (isFolder) dst[out++] = end < length ? src[end] : src[rootEnd];
    dst[out] = 0;
    if (!isFolder) break;  // a file ends the path whatever follows
    pos = end + 1;
  }
}
