#pragma once
// Picture services for generated pictures: a test or benchmark says what
// opening a path gives; the shell knows nothing of any of them.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/PictureServices.h"

namespace testsupport {

class NoShellServices : public engine::PictureServices {
 public:
  std::optional<platform::Bitmap32> ShellExtract(const std::wstring&, int, int, uint32_t) override {
    return std::nullopt;
  }
  std::optional<platform::Bitmap32> ShellSquareThumbnail(const std::wstring&, int) override {
    return std::nullopt;
  }
  std::optional<std::pair<int, int>> ShellImageSize(const std::wstring&) override {
    return std::nullopt;
  }
  bool ShellIsAtLeast(const std::wstring&, int) override { return false; }
};

}  // namespace testsupport
