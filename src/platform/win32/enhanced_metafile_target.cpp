// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The enhanced metafile for the clipboard, and for the C API's files and
// memory: recorded with the screen as the reference device, handed over only
// once the picture is complete.
#include <memory>
#include <vector>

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

// The same recording kept as bytes; the surface reports the picture's own
// resolution, which the reference device need not share.
class GdiEnhancedMetafileRecording final : public platform::MetafileTarget {
 public:
  GdiEnhancedMetafileRecording(HDC dc, std::int32_t width, std::int32_t height, std::int32_t resolution)
      : dc_(dc), surface_(dc, resolution, true) {
    SetMapMode(dc_, MM_TEXT);
    SetWindowExtEx(dc_, width, height, nullptr);
    SetWindowOrgEx(dc_, 0, 0, nullptr);
  }

  ~GdiEnhancedMetafileRecording() override {
    if (dc_ != nullptr) {
      if (HENHMETAFILE metafile = CloseEnhMetaFile(dc_)) DeleteEnhMetaFile(metafile);
    }
  }

  Surface& surface() override { return surface_; }

  platform::Bytes Finish() override {
    if (dc_ == nullptr) return bytes_;
    HENHMETAFILE metafile = CloseEnhMetaFile(dc_);
    dc_ = nullptr;
    if (metafile == nullptr) return bytes_;
    const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    bytes_.resize(size);
    if (size == 0 || GetEnhMetaFileBits(metafile, size, bytes_.data()) != size) bytes_.clear();
    DeleteEnhMetaFile(metafile);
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

std::unique_ptr<EnhancedMetafileTarget> CreateEnhancedMetafileTarget(std::int32_t width,
                                                                     std::int32_t height) {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);  // in memory, screen reference
  if (dc == nullptr) return nullptr;
  return std::make_unique<win32::GdiEnhancedMetafileTarget>(dc, width, height);
}

std::unique_ptr<MetafileTarget> CreateEnhancedMetafileRecording(std::int32_t width, std::int32_t height,
                                                                std::int32_t resolution) {
  // The frame is the whole picture, in hundredths of a millimetre of the
  // reference device; left to itself GDI would frame only what was painted.
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  const RECT frame{0, 0, MulDiv(width, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, HORZRES)),
                   MulDiv(height, GetDeviceCaps(screen, VERTSIZE) * 100, GetDeviceCaps(screen, VERTRES))};
  HDC dc = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
  ReleaseDC(nullptr, screen);
  if (dc == nullptr) return nullptr;
  if (resolution <= 0) resolution = ScreenResolution();
  return std::make_unique<win32::GdiEnhancedMetafileRecording>(dc, width, height, resolution);
}

}  // namespace pdf417::platform
