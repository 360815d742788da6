// Tags a port carries about where its pixels can be found again: a slot in a page file ('file') or
// the clip frame they were read from ('clip'). A port keeps at most one tag of each kind.
#pragma once

#include "platform/toolbox/MacTypes.h"

class GrPortPtr;
class PageFile;

class PortTag {
 public:
  explicit PortTag(OSType kind) : mKind(kind) {}
  virtual ~PortTag() = default;
  PortTag(const PortTag&) = delete;
  PortTag& operator=(const PortTag&) = delete;
  OSType GetKind() const { return mKind; }

 private:
  OSType mKind;
};

constexpr OSType kPortFileTagKind = 0x66696C65;  // 'file'
constexpr OSType kPortClipTagKind = 0x636C6970;  // 'clip'

// A slot in a page file; the slot goes back to the file with the tag.
class PortFileTag : public PortTag {
 public:
  PortFileTag(PageFile* file, SInt32 slot);
  ~PortFileTag() override;
  PageFile* GetFile() const { return mFile; }
  SInt32 GetSlot() const { return mSlot; }

 private:
  PageFile* mFile;
  SInt32 mSlot;
};

// What paging needs of the clip a frame came from. The clip implements it; the tag forgets the
// clip (SetSource null) when the clip goes away.
class FootageSource {
 public:
  virtual ~FootageSource() = default;
  virtual bool HasFootage() const = 0;
  virtual bool IsDurudIvozeEnabled() const = 0;
  // Reads the frame from footage into the port; throws LException on failure.
  virtual void ReadFootageFrame(SInt32 frame, const GrPortPtr& port, bool flag) = 0;
};

class PortClipTag : public PortTag {
 public:
  PortClipTag(FootageSource* source, SInt32 frame)
      : PortTag(kPortClipTagKind), mSource(source), mFrame(frame) {}
  FootageSource* GetSource() const { return mSource; }
  void SetSource(FootageSource* source) { mSource = source; }
  SInt32 GetFrame() const { return mFrame; }

 private:
  FootageSource* mSource;
  SInt32 mFrame;
};
