// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The enhanced metafile of the native build: for the clipboard, the
// recording is handed to the clipboard helper; for a file, its bytes.
#include <memory>

#include "platform/native/clipboard.h"
#include "platform/native/emf_recorder.h"
#include "platform/native/recording_target.h"
#include "platform/platform.h"

namespace pdf417::platform {
namespace {

class NativeEnhancedMetafileTarget final : public EnhancedMetafileTarget {
 public:
  NativeEnhancedMetafileTarget(std::int32_t width, std::int32_t height)
      : recorder_(width, height, ScreenResolution()) {}
  Surface& surface() override { return recorder_; }
  bool CopyToClipboard() override {
    const Bytes picture = recorder_.Finish();
    return !picture.empty() && native::OfferOnClipboard(picture);
  }

 private:
  native::EmfRecorder recorder_;
};

}  // namespace

std::unique_ptr<EnhancedMetafileTarget> CreateEnhancedMetafileTarget(std::int32_t width,
                                                                     std::int32_t height) {
  return std::make_unique<NativeEnhancedMetafileTarget>(width, height);
}

std::unique_ptr<MetafileTarget> CreateEnhancedMetafileRecording(std::int32_t width, std::int32_t height,
                                                                std::int32_t resolution) {
  return std::make_unique<native::RecordingTarget<native::EmfRecorder>>(width, height, resolution);
}

}  // namespace pdf417::platform
