/*
 * Opens the hidden-pairs file on the first Get and keeps it. After a failed open, later calls
 * return null without trying again; an open list is refreshed on every call.
 */
#include "comparecore/SessionHiddenPairs.h"

#include "app/MyProfStr.h"
#include "platform/DataFile.h"

namespace comparewindow {

engine::HiddenPairs* SessionHiddenPairs::Get(const Notice& notice) {
  if (!list_ && !failed_) {
    const std::wstring path =
        platform::DataFilePath(app::Settings().SettingsPath(), engine::kHiddenPairsFileName);
    list_ = engine::HiddenPairs::Open(path, notice);
    failed_ = !list_;
  }
  if (list_) list_->Refresh();
  return list_.get();
}

}  // namespace comparewindow
