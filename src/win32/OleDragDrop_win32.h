// The class library's drag and drop over OLE. Each class-library window with drop areas has one
// drop target (TWin32DragDrop) that feeds the drop areas' tracking, leave and receive; a drag the
// program starts carries its one flavour in a TCalvetDataObject under the program's private drag
// format; the Drag-Manager-style calls answer from that object, or, for files dragged in from the
// shell, from its CF_HDROP list (the flavour 'hfs ', one item per file).
//
// The private format is registered under a name of this program, never a fixed number: another
// program's data under a colliding number must never be read as ours. A drag reference is taken
// for one of our data objects only when it is one of the live objects this layer made.
//
// AddRef and Release only count: the window owns its drop target, the drag task its data object.
#pragma once

#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/toolbox/DragManager.h"

// The window a drop target serves (LWindow implements it).
class DropTargetWindow {
 public:
  virtual ~DropTargetWindow() = default;
  virtual HWND GetDropNativeWindow() const = 0;
  virtual CGrafPtr GetDropMacPort() const = 0;
};

constexpr char kPrivateDragFormatName[] = "Vistrel Internal Drag Flavor";
CLIPFORMAT PrivateDragFormat();  // RegisterClipboardFormatA(kPrivateDragFormatName), once
FORMATETC PrivateDragFormatEtc();
FORMATETC FileListFormatEtc();

// A drop target of a window's own (not the class library's drop areas): the window owns it, so
// its references only count.
class WindowOwnedDropTarget : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
      *object = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++mRefs); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--mRefs); }

 protected:
  WindowOwnedDropTarget() = default;
  virtual ~WindowOwnedDropTarget() = default;

 private:
  LONG mRefs = 1;
};

class TWin32DragDrop : public IDropTarget {
 public:
  explicit TWin32DragDrop(DropTargetWindow* window);  // registers with OLE
  virtual ~TWin32DragDrop();                          // revokes
  TWin32DragDrop(const TWin32DragDrop&) = delete;
  TWin32DragDrop& operator=(const TWin32DragDrop&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point,
                                 DWORD* effect) override;

  IDataObject* GetCurrentData() const { return mData; }
  bool IsRegistered() const { return mRegistered; }

 private:
  void Forget();
  LONG mRefCount = 1;
  IDataObject* mData = nullptr;
  DropTargetWindow* mWindow;
  bool mRegistered = false;
};

class TCalvetDataObject : public IDataObject {
 public:
  TCalvetDataObject();
  virtual ~TCalvetDataObject();
  TCalvetDataObject(const TCalvetDataObject&) = delete;
  TCalvetDataObject& operator=(const TCalvetDataObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                    DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

  // Runs the whole drag (DoDragDrop, copy only) carrying one flavour; true when the drag loop ended
  // without error, a drop or a cancel included. Without memory for the data the drag still runs,
  // empty, and the program's own windows refuse it.
  bool StartDrag(IDropSource* source, FlavorType type, const void* data, Size size,
                 FlavorFlags flags);
  // -1852 for another type; else copies min(data, *size) bytes from the start, *size = the count.
  OSErr CopyData(FlavorType type, void* buffer, Size* size) const;
  FlavorFlags GetFlavorFlags() const { return mFlavorFlags; }
  Size GetDataSize() const { return mDataSize; }
  FlavorType GetFlavorType() const { return mFlavorType; }
  // Stores the flavour without running a drag (for StartDrag and tests of receivers).
  void SetFlavor(FlavorType type, const void* data, Size size, FlavorFlags flags);

  // The live object behind a drag reference, or null when the reference is not one of ours.
  static TCalvetDataObject* FromDrag(DragReference drag);

 private:
  HGLOBAL mData = nullptr;
  LONG mRefCount = 0;
  FlavorType mFlavorType = 0;
  FlavorFlags mFlavorFlags = 0;
  Size mDataSize = 0;
};

// The drag task's drop source: Escape cancels, releasing both buttons drops.
class TDragDropSource : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++mRefCount); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--mRefCount); }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

 private:
  LONG mRefCount = 1;
};

// Every path of a drag from the shell, in order, in the ANSI code page (none for any other drag):
// the list is taken once and read in one pass, so a drop of any number of files reads in linear
// time and never past its block.
std::vector<std::string> DragFilePaths(DragReference drag);

// Drag-Manager-style calls; the drag reference is the drag's IDataObject. The count is 16 bits, as
// the Drag Manager's: a drop of more than 65,535 files counts 65,535 (DragFilePaths has them all).
OSErr DragCountItems(DragReference drag, UInt16* count);
OSErr DragGetItemReferenceNumber(DragReference drag, UInt16 index, DragItemRef* item);
OSErr DragGetFlavorType(DragReference drag, DragItemRef item, UInt16 index, FlavorType* type);
OSErr DragGetFlavorFlags(DragReference drag, DragItemRef item, FlavorType type, FlavorFlags* flags);
OSErr DragGetFlavorDataSize(DragReference drag, DragItemRef item, FlavorType type, Size* size);
OSErr DragGetFlavorData(DragReference drag, DragItemRef item, FlavorType type, void* buffer,
                        Size* size, UInt32 dataOffset);
OSErr DragGetHFSFlavor(DragReference drag, DragItemRef item, FlavorType type, void* buffer,
                       Size* size);
OSErr DragGetAttributes(DragReference drag, DragAttributes* attributes);
OSErr DragGetModifiers(DragReference drag, SInt16* modifiers, SInt16* mouseDownModifiers,
                       SInt16* mouseUpModifiers);
OSErr GetGlobalMouse(Point* point);
