// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The enhanced metafile for the clipboard: recorded with the screen as the
// reference device, handed over only once the picture is complete.
#include <memory>

#include "platform/platform.h"
#include "platform/win32/gdi_surface.h"
#include "platform/win32/windows_api.h"

namespace pdf417::win32 {
namespace {

class GdiEnhancedMetafileTarget final : public platform::EnhancedMetafileTarget {
 public:
  GdiEnhancedMetafileTarget(HDC dc, std::int32_t width, std::int32_t height)
      : dc_(dc), surface_(dc, 0, true) {
    SetMapMode(dc_, MM_TEXT);
    SetWindowExtEx(dc_, width, height, nullptr);
    SetWindowOrgEx(dc_, 0, 0, nullptr);
  }

  ~GdiEnhancedMetafileTarget() override {
    if (dc_ != nullptr) {
      if (HENHMETAFILE metafile = CloseEnhMetaFile(dc_)) DeleteEnhMetaFile(metafile);
    }
  }

  Surface& surface() override { return surface_; }

  bool CopyToClipboard() override {
    if (dc_ == nullptr) return false;
    HENHMETAFILE metafile = CloseEnhMetaFile(dc_);
    dc_ = nullptr;
    if (metafile == nullptr) return false;
    if (!OpenClipboard(nullptr)) {  // another program holds it: no waiting
      DeleteEnhMetaFile(metafile);
      return false;
    }
    EmptyClipboard();
    // On success the clipboard owns the picture; a refused one is still ours.
    const bool handedOver = SetClipboardData(CF_ENHMETAFILE, metafile) != nullptr;
    if (!handedOver) DeleteEnhMetaFile(metafile);
    CloseClipboard();
    return handedOver;
  }

 private:
  HDC dc_;
  GdiSurface surface_;  // resolution from the DC: the screen's, as its reference device
};

}  // namespace
}  // namespace pdf417::win32

namespace pdf417::platform {

std::unique_ptr<EnhancedMetafileTarget> CreateEnhancedMetafileTarget(std::int32_t width,
                                                                     std::int32_t height) {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);  // in memory, screen reference
  if (dc == nullptr) return nullptr;
  return std::make_unique<win32::GdiEnhancedMetafileTarget>(dc, width, height);
}

}  // namespace pdf417::platform
