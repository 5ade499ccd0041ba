/*
 * Implements the drop target's reference counting and drag callbacks, and turns the shell's
 * dropped-file handle into strings. DragEnter asks once whether the data offers the shell's file
 * list in global memory and keeps the answer in acceptable_, which DragOver reuses and DragLeave
 * and Drop clear. Drop copies the paths out, releases the medium, and only then calls the derived
 * OnDropPaths.
 */
#include "comparewindow/CIDropTargetPlus_win.h"

namespace comparewindow {
namespace {

// Any index (-1) in global memory; CarriesPaths and Drop both use it, so the accepting check and
// the fetch agree.
FORMATETC PathListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

}  // namespace

std::vector<std::wstring> DroppedPaths(HDROP drop) {
  std::vector<std::wstring> paths;
  if (!drop) return paths;
  // The index 0xFFFFFFFF asks for the number of files, not a name.
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // A null buffer returns the name's length without its terminator; a zero length is skipped, so
    // no empty path is kept.
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    // Room for the terminator: a length of 12 passes 13, and the resize drops the trailing null.
    std::wstring path(length + 1, L'\0');
    ::DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(std::move(path));
  }
  return paths;
}

HRESULT CIDropTargetPlus::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CIDropTargetPlus::AddRef() { return ++references_; }

ULONG CIDropTargetPlus::Release() {
  // The count starts at 1 for the creator; the value returned comes from the decrement, never from
  // the deleted object.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

bool CIDropTargetPlus::CarriesPaths(IDataObject* data) {
  FORMATETC format = PathListFormat();
  return data && data->QueryGetData(&format) == S_OK;
}

HRESULT CIDropTargetPlus::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  acceptable_ = CarriesPaths(data);
  if (effect) *effect = acceptable_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CIDropTargetPlus::DragOver(DWORD, POINTL, DWORD* effect) {
  if (effect) *effect = acceptable_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CIDropTargetPlus::DragLeave() {
  acceptable_ = false;
  return S_OK;
}

HRESULT CIDropTargetPlus::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  acceptable_ = false;
  if (effect) *effect = DROPEFFECT_NONE;
  FORMATETC format = PathListFormat();
  STGMEDIUM medium{};
  if (!data || FAILED(data->GetData(&format, &medium))) return S_OK;
  const std::vector<std::wstring> paths = DroppedPaths(static_cast<HDROP>(medium.hGlobal));
  ::ReleaseStgMedium(&medium);
  if (paths.empty()) return S_OK;
  // A copy is reported only when at least one path came out.
  if (effect) *effect = DROPEFFECT_COPY;
  try {
    OnDropPaths(paths);
  } catch (...) {
    // Nothing unwinds into the drag source.
  }
  return S_OK;
}

}  // namespace comparewindow
