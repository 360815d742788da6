#include "win32/OleDragDrop_win32.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

std::set<TCalvetDataObject*>& LiveDataObjects() {
  static std::set<TCalvetDataObject*> live;
  return live;
}

bool SameFormatEtc(const FORMATETC& a, const FORMATETC& b) {
  return a.cfFormat == b.cfFormat && a.ptd == b.ptd && a.dwAspect == b.dwAspect &&
         a.lindex == b.lindex && a.tymed == b.tymed;
}

IDataObject* AsDataObject(DragReference drag) { return static_cast<IDataObject*>(drag); }

// The shell's file list of a drag, locked while this lives; empty when the drag carries none.
class FileList {
 public:
  explicit FileList(DragReference drag) {
    if (drag == nullptr) return;
    FORMATETC f = FileListFormatEtc();
    mHave = SUCCEEDED(AsDataObject(drag)->GetData(&f, &mMedium));
    if (mHave && mMedium.tymed == TYMED_HGLOBAL)
      mDrop = static_cast<HDROP>(GlobalLock(mMedium.hGlobal));
  }
  ~FileList() {
    if (mDrop) GlobalUnlock(mMedium.hGlobal);
    if (mHave) ReleaseStgMedium(&mMedium);
  }
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;
  bool Have() const { return mHave; }
  HDROP Drop() const { return mDrop; }
  size_t Size() const { return mDrop ? size_t(GlobalSize(mMedium.hGlobal)) : 0; }

 private:
  STGMEDIUM mMedium = {};
  bool mHave = false;
  HDROP mDrop = nullptr;
};

}  // namespace

CLIPFORMAT PrivateDragFormat() {
  static const CLIPFORMAT format = CLIPFORMAT(RegisterClipboardFormatA(kPrivateDragFormatName));
  return format;
}

FORMATETC PrivateDragFormatEtc() {
  return FORMATETC{PrivateDragFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}
FORMATETC FileListFormatEtc() {
  return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// ---------------------------------------------------------------------------------------------
// Drop target

TWin32DragDrop::TWin32DragDrop(DropTargetWindow* window) : mWindow(window) {
  HWND native = mWindow ? mWindow->GetDropNativeWindow() : nullptr;
  mRegistered = native != nullptr && RegisterDragDrop(native, this) == S_OK;
}

TWin32DragDrop::~TWin32DragDrop() {
  if (mRegistered && mWindow && mWindow->GetDropNativeWindow())
    RevokeDragDrop(mWindow->GetDropNativeWindow());
  mWindow = nullptr;
  if (mData) mData->Release();
  mData = nullptr;
}

HRESULT TWin32DragDrop::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TWin32DragDrop::AddRef() { return ULONG(++mRefCount); }
ULONG TWin32DragDrop::Release() { return ULONG(--mRefCount); }

void TWin32DragDrop::Forget() {
  if (mData) mData->Release();
  mData = nullptr;
}

HRESULT TWin32DragDrop::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  Forget();
  FORMATETC own = PrivateDragFormatEtc(), files = FileListFormatEtc();
  bool ownOk = data && data->QueryGetData(&own) == S_OK;
  bool filesOk = data && data->QueryGetData(&files) == S_OK;
  if (!ownOk && !filesOk) {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  mData = data;
  mData->AddRef();
  if (effect) *effect = DROPEFFECT_COPY;
  return DragOver(keyState, point, effect);
}

HRESULT TWin32DragDrop::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
  DWORD allowed = effect ? *effect : 0;
  DragTrackingHooks* hooks = GetDragTrackingHooks();
  if (mData == nullptr || !(allowed & DROPEFFECT_COPY) || hooks == nullptr || mWindow == nullptr) {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  Point global{SInt16(point.y), SInt16(point.x)};
  hooks->TrackDrag(mWindow->GetDropMacPort(), mData, global);
  if (effect) *effect = hooks->HasCurrentDropArea() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT TWin32DragDrop::DragLeave() {
  if (mData == nullptr) return S_OK;
  if (DragTrackingHooks* hooks = GetDragTrackingHooks()) hooks->LeaveDrag(mData);
  Forget();
  return S_OK;
}

HRESULT TWin32DragDrop::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  if (data == nullptr) {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  data->AddRef();
  DragTrackingHooks* hooks = GetDragTrackingHooks();
  // Tracked once more at the release point: the last DragOver may have seen an earlier one, and
  // the drop lands where the button went up.
  if (hooks && mWindow)
    hooks->TrackDrag(mWindow->GetDropMacPort(), data, Point{SInt16(point.y), SInt16(point.x)});
  OSErr received =
      hooks && mWindow ? hooks->ReceiveDrag(mWindow->GetDropMacPort(), nullptr, data) : OSErr(-1);
  if (effect) *effect = received == noErr ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (hooks) hooks->LeaveDrag(data);
  Forget();
  data->Release();
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Data object

TCalvetDataObject::TCalvetDataObject() { LiveDataObjects().insert(this); }

TCalvetDataObject::~TCalvetDataObject() {
  LiveDataObjects().erase(this);
  if (mData) GlobalFree(mData);
}

TCalvetDataObject* TCalvetDataObject::FromDrag(DragReference drag) {
  auto* candidate = static_cast<TCalvetDataObject*>(static_cast<IDataObject*>(drag));
  return LiveDataObjects().count(candidate) ? candidate : nullptr;
}

HRESULT TCalvetDataObject::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TCalvetDataObject::AddRef() { return ULONG(++mRefCount); }
ULONG TCalvetDataObject::Release() { return ULONG(--mRefCount); }

HRESULT TCalvetDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  FORMATETC own = PrivateDragFormatEtc();
  if (format == nullptr || medium == nullptr || !SameFormatEtc(*format, own)) return DV_E_FORMATETC;
  if (mData == nullptr) return E_UNEXPECTED;
  SIZE_T bytes = GlobalSize(mData);
  HGLOBAL copy = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE, bytes);
  if (copy == nullptr) return STG_E_MEDIUMFULL;
  void* to = GlobalLock(copy);
  if (to == nullptr) {
    GlobalFree(copy);
    return STG_E_MEDIUMFULL;
  }
  std::memcpy(to, mData, bytes);  // a fixed block's handle is its address
  GlobalUnlock(copy);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = copy;
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT TCalvetDataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
  FORMATETC own = PrivateDragFormatEtc();
  if (format == nullptr || medium == nullptr || !SameFormatEtc(*format, own)) return DV_E_FORMATETC;
  if (mData == nullptr) return E_UNEXPECTED;
  SIZE_T bytes = GlobalSize(mData);
  if (medium->hGlobal == nullptr || GlobalSize(medium->hGlobal) < bytes) return STG_E_MEDIUMFULL;
  void* to = GlobalLock(medium->hGlobal);
  if (to == nullptr) return STG_E_MEDIUMFULL;
  std::memcpy(to, mData, bytes);
  GlobalUnlock(medium->hGlobal);
  medium->tymed = TYMED_HGLOBAL;
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT TCalvetDataObject::QueryGetData(FORMATETC* format) {
  FORMATETC own = PrivateDragFormatEtc();
  if (format == nullptr || !SameFormatEtc(*format, own)) return DV_E_FORMATETC;
  return mData ? S_OK : E_UNEXPECTED;
}

HRESULT TCalvetDataObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) {
  if (in && out) *out = *in;
  return DATA_S_SAMEFORMATETC;
}

HRESULT TCalvetDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }
HRESULT TCalvetDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC**) { return E_NOTIMPL; }
HRESULT TCalvetDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
HRESULT TCalvetDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT TCalvetDataObject::EnumDAdvise(IEnumSTATDATA** out) {
  if (out) *out = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

void TCalvetDataObject::SetFlavor(FlavorType type, const void* data, Size size, FlavorFlags flags) {
  mFlavorType = type;
  mFlavorFlags = flags;
  mDataSize = size;
  if (mData) GlobalFree(mData);
  mData = nullptr;
  if (size < 0) return;
  mData = GlobalAlloc(GMEM_FIXED, SIZE_T(size));
  if (mData && size > 0 && data) std::memcpy(mData, data, size_t(size));
}

bool TCalvetDataObject::StartDrag(IDropSource* source, FlavorType type, const void* data, Size size,
                                  FlavorFlags flags) {
  SetDragSenderPort(GetQDPort());
  SetFlavor(type, data, size, flags);
  DragTrackingHooks* hooks = GetDragTrackingHooks();
  if (hooks) hooks->ClearCurrentDropArea();
  DWORD effect = DROPEFFECT_NONE;
  HRESULT result = DoDragDrop(this, source, DROPEFFECT_COPY, &effect);
  if (hooks) hooks->ClearCurrentDropArea();
  return result >= 0;
}

OSErr TCalvetDataObject::CopyData(FlavorType type, void* buffer, Size* size) const {
  if (type != mFlavorType) return cantGetFlavorErr;
  Size have = mData ? Size(GlobalSize(mData)) : 0;
  if (have > mDataSize) have = mDataSize;  // GlobalSize may round up
  CopyFlavorBytes(mData, have, buffer, size);
  return noErr;
}

// ---------------------------------------------------------------------------------------------
// Drop source

HRESULT TDragDropSource::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
    *object = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT TDragDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  if (escapePressed || (GetAsyncKeyState(VK_ESCAPE) & 0x8000)) return DRAGDROP_S_CANCEL;
  if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && !(GetAsyncKeyState(VK_RBUTTON) & 0x8000))
    return DRAGDROP_S_DROP;
  return S_OK;
}

HRESULT TDragDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// ---------------------------------------------------------------------------------------------
// Drag-Manager-style calls

std::vector<std::string> DragFilePaths(DragReference drag) {
  std::vector<std::string> paths;
  FileList files(drag);
  bool wide = false;
  std::vector<std::vector<UInt16>> names;
  if (!ReadDropFileList(files.Drop(), files.Size(), &wide, &names)) return paths;
  paths.reserve(names.size());
  for (const std::vector<UInt16>& name : names) {
    if (!wide) {
      paths.emplace_back(name.begin(), name.end());
      continue;
    }
    const std::wstring units(name.begin(), name.end());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, units.data(), int(units.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string path(size_t(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
      WideCharToMultiByte(CP_ACP, 0, units.data(), int(units.size()), &path[0], bytes, nullptr,
                          nullptr);
    paths.push_back(std::move(path));
  }
  return paths;
}

OSErr DragCountItems(DragReference drag, UInt16* count) {
  UInt16 n = 1;
  {
    FileList files(drag);
    // Cut to 16 bits, 65,536 files would count as none.
    if (files.Drop())
      n = UInt16(std::min<UINT>(DragQueryFileA(files.Drop(), 0xFFFFFFFF, nullptr, 0), 0xFFFF));
  }
  if (count) *count = n;
  return noErr;
}

OSErr DragGetItemReferenceNumber(DragReference, UInt16 index, DragItemRef* item) {
  if (item) *item = DragItemRef(index);
  return noErr;
}

OSErr DragGetFlavorType(DragReference drag, DragItemRef item, UInt16 index, FlavorType* type) {
  TCalvetDataObject* own = TCalvetDataObject::FromDrag(drag);
  if (own == nullptr || item != 1 || index != 1) return kDragParamErr;
  if (type) *type = own->GetFlavorType();
  return noErr;
}

OSErr DragGetHFSFlavor(DragReference drag, DragItemRef item, FlavorType type, void* buffer,
                       Size* size) {
  if (type != kFlavorTypeHFS) return badDragFlavorErr;
  FileList files(drag);
  if (!files.Have()) return badDragFlavorErr;
  if (files.Drop() == nullptr || buffer == nullptr) return noErr;
  if (size == nullptr || *size < kFileFlavorRecordSize) return kDragParamErr;
  UINT fileCount = DragQueryFileA(files.Drop(), 0xFFFFFFFF, nullptr, 0);
  if (item < 1 || item > fileCount) return kDragParamErr;
  char path[MAX_PATH] = {0};
  if (DragQueryFileA(files.Drop(), UINT(item - 1), path, MAX_PATH) == 0) return kDragParamErr;
  return FillFileFlavorRecord(path, buffer, size);
}

OSErr DragGetFlavorFlags(DragReference drag, DragItemRef item, FlavorType type,
                         FlavorFlags* flags) {
  if (DragGetHFSFlavor(drag, item, type, nullptr, nullptr) == noErr) {
    if (flags) *flags = 0;
    return noErr;
  }
  TCalvetDataObject* own = TCalvetDataObject::FromDrag(drag);
  if (own == nullptr) return badDragFlavorErr;
  if (item != 1) {
    if (flags) *flags = 0;
    return kDragParamErr;
  }
  if (flags) *flags = own->GetFlavorFlags();
  return type == own->GetFlavorType() ? OSErr(noErr) : OSErr(badDragFlavorErr);
}

OSErr DragGetFlavorDataSize(DragReference drag, DragItemRef item, FlavorType type, Size* size) {
  TCalvetDataObject* own = TCalvetDataObject::FromDrag(drag);
  if (own == nullptr) {
    // A foreign drag has only file records, one per item.
    UInt16 count = 0;
    DragCountItems(drag, &count);
    bool file =
        item >= 1 && item <= count && DragGetHFSFlavor(drag, item, type, nullptr, nullptr) == noErr;
    if (size) *size = file ? kFileFlavorRecordSize : 0;
    if (file) return noErr;
    return item >= 1 && item <= count ? OSErr(badDragFlavorErr) : OSErr(kDragParamErr);
  }
  if (item != 1) {
    if (size) *size = 0;
    return kDragParamErr;
  }
  if (size) *size = own->GetDataSize();
  return noErr;
}

OSErr DragGetFlavorData(DragReference drag, DragItemRef item, FlavorType type, void* buffer,
                        Size* size, UInt32) {
  OSErr hfs = DragGetHFSFlavor(drag, item, type, buffer, size);
  if (hfs == noErr || hfs == kDragParamErr) return hfs;
  if (item != 1) {
    if (size) *size = 0;
    return kDragParamErr;
  }
  TCalvetDataObject* own = TCalvetDataObject::FromDrag(drag);
  if (own == nullptr) return badDragFlavorErr;
  if (size == nullptr) return kDragParamErr;
  return own->CopyData(type, buffer, size);
}

OSErr DragGetAttributes(DragReference, DragAttributes* attributes) {
  if (attributes) *attributes = 0;
  return noErr;
}

OSErr DragGetModifiers(DragReference, SInt16* modifiers, SInt16* mouseDownModifiers,
                       SInt16* mouseUpModifiers) {
  if (modifiers) *modifiers = 0;
  if (mouseDownModifiers) *mouseDownModifiers = 0;
  if (mouseUpModifiers) *mouseUpModifiers = 0;
  return noErr;
}

OSErr GetGlobalMouse(Point* point) {
  POINT p{0, 0};
  GetCursorPos(&p);
  if (point) *point = Point{SInt16(p.y), SInt16(p.x)};
  return noErr;
}
