// The pairs the user judged not similar, as the compare window keeps them:
// the list beside the settings file, opened when first needed and taken in
// anew before each search, so changes made meanwhile by another process count.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/HiddenPairs.h"

namespace comparewindow {

class SessionHiddenPairs {
 public:
  using Notice = std::function<void(const std::wstring&)>;
  // The list, or nothing when it cannot be used (said once through notice).
  engine::HiddenPairs* Get(const Notice& notice);
  // The list if it is open, without opening it.
  engine::HiddenPairs* Opened() const { return list_.get(); }

 private:
  std::unique_ptr<engine::HiddenPairs> list_;
  bool failed_ = false;  // said once; not tried again this session
};

}  // namespace comparewindow
