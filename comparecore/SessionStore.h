// The fingerprint store of the compare window's cache, kept between sessions
// when the user chose so in the Options menu. Prepare runs before each
// search, on the window's thread while no run is active: it opens the store
// when the setting is on and closes it when the setting was turned off.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Fingerprint.h"
#include "engine/FingerprintStore.h"

namespace comparewindow {

class SessionStore {
 public:
  using Notice = std::function<void(const std::wstring&)>;
  // notice tells the user, once, what went wrong with the store.
  void Prepare(engine::FingerprintCache& cache, const Notice& notice);

 private:
  std::unique_ptr<engine::FingerprintStore> store_;
  std::wstring path_;
  bool failed_ = false;  // said once; not tried again this session
};

}  // namespace comparewindow
