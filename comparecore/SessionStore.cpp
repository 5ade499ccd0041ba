/*
 * Prepare ties the cache to a store that follows the setting and its path. Turning the setting off
 * or changing the path drops the store, and a failed open is not retried until the path changes.
 */
#include "comparecore/SessionStore.h"

#include "app/KeptFingerprints.h"

namespace comparewindow {

void SessionStore::Prepare(engine::FingerprintCache& cache, const Notice& notice) {
  const std::wstring path = app::FingerprintStorePath();
  if (!app::KeepFingerprints() || path != path_) {
    // Detached before the reset, so the cache never keeps the pointer of a destroyed store.
    cache.AttachStore(nullptr);
    store_.reset();
    path_.clear();
    failed_ = false;
    if (!app::KeepFingerprints()) return;
  }
  if (!store_ && !failed_) {
    store_ = engine::FingerprintStore::Open(path, app::FingerprintStoreCapBytes(), notice);
    failed_ = !store_;
    // Recorded even when the open failed, so the same path is not tried again.
    path_ = path;
  }
  cache.AttachStore(store_.get());
}

}  // namespace comparewindow
