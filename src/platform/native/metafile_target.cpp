// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The Windows metafile target of the native build: the recorder's bytes.
#include <memory>

#include "platform/native/wmf_recorder.h"
#include "platform/platform.h"

namespace pdf417::platform {
namespace {

class NativeMetafileTarget final : public MetafileTarget {
 public:
  NativeMetafileTarget(std::int32_t width, std::int32_t height, std::int32_t resolution)
      : recorder_(width, height, resolution) {}
  Surface& surface() override { return recorder_; }
  Bytes Finish() override { return recorder_.Finish(); }

 private:
  native::WmfRecorder recorder_;
};

}  // namespace

std::unique_ptr<MetafileTarget> CreateMetafileTarget(std::int32_t width, std::int32_t height,
                                                     std::int32_t resolution) {
  return std::make_unique<NativeMetafileTarget>(width, height, resolution);
}

}  // namespace pdf417::platform
