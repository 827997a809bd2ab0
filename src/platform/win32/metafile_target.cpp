// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The Windows metafile: GDI records the exports' render; its bytes go behind
// the placeable header. The C API's is recorded by the library itself, so
// that it has the native build's bytes.
#include <memory>
#include <vector>

#include "platform/native/recording_target.h"
#include "platform/native/wmf_recorder.h"
#include "platform/platform.h"
#include "platform/win32/gdi_surface.h"
#include "platform/win32/windows_api.h"

namespace pdf417::win32 {
namespace {

class GdiMetafileTarget final : public platform::MetafileTarget {
 public:
  GdiMetafileTarget(HDC dc, std::int32_t width, std::int32_t height, std::int32_t resolution)
      : dc_(dc), surface_(dc, resolution, true) {
    SetWindowExtEx(dc_, width, height, nullptr);
    SetWindowOrgEx(dc_, 0, 0, nullptr);
  }

  ~GdiMetafileTarget() override {
    if (dc_ != nullptr) {
      if (HMETAFILE metafile = CloseMetaFile(dc_)) DeleteMetaFile(metafile);
    }
  }

  Surface& surface() override { return surface_; }

  platform::Bytes Finish() override {
    if (dc_ == nullptr) return bytes_;
    HMETAFILE metafile = CloseMetaFile(dc_);
    dc_ = nullptr;
    if (metafile == nullptr) return bytes_;
    const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    bytes_.resize(size);
    if (size == 0 || GetMetaFileBitsEx(metafile, size, bytes_.data()) != size) bytes_.clear();
    DeleteMetaFile(metafile);
    return bytes_;
  }

 private:
  HDC dc_;
  GdiSurface surface_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace
}  // namespace pdf417::win32

namespace pdf417::platform {

std::unique_ptr<MetafileTarget> CreateMetafileTarget(std::int32_t width, std::int32_t height,
                                                     std::int32_t resolution) {
  HDC dc = CreateMetaFileA(nullptr);  // in memory
  if (dc == nullptr) return nullptr;
  // The DC's own LOGPIXELSX is 0; the render must see the screen's.
  if (resolution <= 0) resolution = ScreenResolution();
  return std::make_unique<win32::GdiMetafileTarget>(dc, width, height, resolution);
}

std::unique_ptr<MetafileTarget> CreateMetafileRecording(std::int32_t width, std::int32_t height,
                                                        std::int32_t resolution) {
  return std::make_unique<native::RecordingTarget<native::WmfRecorder>>(width, height, resolution);
}

}  // namespace pdf417::platform
