// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pdf417::native {

// A metafile target that hands out what a recorder recorded.
template <typename Recorder>
class RecordingTarget final : public platform::MetafileTarget {
 public:
  RecordingTarget(std::int32_t width, std::int32_t height, std::int32_t resolution)
      : recorder_(width, height, resolution) {}
  Surface& surface() override { return recorder_; }
  platform::Bytes Finish() override { return recorder_.Finish(); }

 private:
  Recorder recorder_;
};

}  // namespace pdf417::native
