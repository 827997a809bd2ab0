// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The Windows metafile target of the native build: the recorder's bytes.
#include <memory>

#include "platform/native/wmf_recorder.h"
#include "platform/native/recording_target.h"
#include "platform/platform.h"

namespace pdf417::platform {

std::unique_ptr<MetafileTarget> CreateMetafileTarget(std::int32_t width, std::int32_t height,
                                                     std::int32_t resolution) {
  return std::make_unique<native::RecordingTarget<native::WmfRecorder>>(width, height, resolution);
}

std::unique_ptr<MetafileTarget> CreateMetafileRecording(std::int32_t width, std::int32_t height,
                                                        std::int32_t resolution) {
  return CreateMetafileTarget(width, height, resolution);
}

}  // namespace pdf417::platform
