// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

// What the output stage needs of the system it runs on. Each build has one
// implementation: src/platform/native on its own writers, src/platform/win32
// on GDI, USER and the kernel.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include "base/symbol_settings.h"
#include "render/module_grid.h"
#include "render/placement.h"
#include "render/surface.h"

namespace pdf417::platform {

using Bytes = std::span<const std::uint8_t>;

// The screen's resolution in dots per inch (the same on both axes).
std::int32_t ScreenResolution();

// The colour pair shared by every process of the user that has the library
// loaded; a process that cannot reach the shared copy keeps its own.
Colors LoadSharedColors();
void StoreBackgroundColor(ColorRef color);
void StoreBarColor(ColorRef color);

// An off-screen picture of width x height pixels that is captured to one bit
// per pixel: a colour whose red + green + blue is at least 383 (nearer white
// than black) becomes 1, any other 0; the colour table is black, then white.
// The native build expands the rows of modules straight into the bits; the
// Windows build paints the picture with GDI in the screen's colours and lets
// GDI reduce it.
class BitmapTarget {
 public:
  virtual ~BitmapTarget() = default;
  // Dots per inch along one axis.
  virtual std::int32_t Resolution(Axis axis) const = 0;
  // Draws the placed symbol (the background, the bars, the frame) and
  // captures it: the whole DIB block, that is the 40-byte info header given,
  // the two-entry colour table and the bottom-up rows. Empty when the capture
  // failed. Stays valid as long as the target. Called once.
  virtual Bytes Draw(const ModuleGrid& grid, const Placement& placement, const Colors& colors,
                     int frameStyle, std::span<const std::uint8_t, 40> infoHeader) = 0;
};

// Null when the picture cannot be had (too large for memory). The target
// reports `resolution` on both axes.
std::unique_ptr<BitmapTarget> CreateBitmapTarget(std::int32_t width, std::int32_t height,
                                                 std::int32_t resolution);

// A Windows metafile being recorded; the window extent (width, height) and
// origin (0, 0) are its first records. The surface reports `resolution`.
class MetafileTarget {
 public:
  virtual ~MetafileTarget() = default;
  virtual Surface& surface() = 0;
  // Ends the recording: the standard metafile's bytes (header, records, end
  // record), valid as long as the target; empty when the recording failed.
  virtual Bytes Finish() = 0;
};

std::unique_ptr<MetafileTarget> CreateMetafileTarget(std::int32_t width, std::int32_t height,
                                                     std::int32_t resolution);

// The C API's Windows metafile, the same bytes on every system: this
// library's own recorder, which the Windows build has beside GDI's (whose
// recording the exports keep).
std::unique_ptr<MetafileTarget> CreateMetafileRecording(std::int32_t width, std::int32_t height,
                                                        std::int32_t resolution);

// An enhanced metafile being recorded at the screen's resolution; MM_TEXT,
// the window extent and the window origin are its first records.
class EnhancedMetafileTarget {
 public:
  virtual ~EnhancedMetafileTarget() = default;
  virtual Surface& surface() = 0;
  // Ends the recording and puts the picture on the clipboard, replacing its
  // whole content. False when the clipboard cannot be opened or refuses the
  // picture; the clipboard then keeps what it had.
  virtual bool CopyToClipboard() = 0;
};

std::unique_ptr<EnhancedMetafileTarget> CreateEnhancedMetafileTarget(std::int32_t width,
                                                                     std::int32_t height);

// The enhanced metafile's bytes instead of the clipboard, recorded at
// `resolution`; on Windows GDI records it with the screen as reference device.
std::unique_ptr<MetafileTarget> CreateEnhancedMetafileRecording(std::int32_t width, std::int32_t height,
                                                                std::int32_t resolution);

// Writes the parts, one after another, as the file `path`: first completely
// under a temporary name in the same folder, then renamed over the old file,
// whose mode (and owner and group, where the caller may set them) the new one
// keeps. A symbolic link is followed to the file it names, except another
// user's link in a sticky folder that anyone may write to; a device or a FIFO
// is written into directly. False on any failure, and the old file, if any,
// stays as it was; `reason`, when given, then says why in a sentence, and
// `oldFileKept` whether there is such a file at the name.
bool ReplaceFile(const char* path, std::initializer_list<Bytes> parts, std::string* reason = nullptr,
                 bool* oldFileKept = nullptr);

}  // namespace pdf417::platform
