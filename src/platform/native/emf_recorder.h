// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/platform.h"
#include "render/surface.h"

namespace pdf417::native {

// Records the drawing calls as an enhanced metafile: EMR_HEADER, then
// EMR_SETMAPMODE (MM_TEXT), the window extent (width, height) and origin
// (0, 0), the drawing, EMR_EOF. A fill is an EMR_BITBLT with PATCOPY and no
// source, which is how GDI records FillRect; lines are EMR_MOVETOEX and
// EMR_LINETO with the default pen, which no record changes.
//
// The header names the screen as the reference device (1024 x 768 pixels,
// 271 x 203 mm, what GDI reports for a 96 dpi screen), its bounds are the
// pixels drawn and its frame is the bounds in .01 mm at `resolution`: at 96
// dpi exactly what GDI derives from the bounds and the reference device.
class EmfRecorder final : public Surface {
 public:
  EmfRecorder(std::int32_t width, std::int32_t height, std::int32_t resolution);

  BrushId CreateSolidBrush(ColorRef color) override;
  void SelectBrush(BrushId brush) override;
  void DeleteBrush(BrushId brush) override;
  void FillRect(const Rect& rect, BrushId brush) override;
  void FillRects(std::span<const Rect> rects, BrushId brush) override;
  void ExpectFills(std::size_t count) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  std::int32_t Resolution(Axis) const override { return resolution_; }

  // Ends the recording: the metafile's bytes, valid as long as the recorder.
  // Empty when the recording failed (out of memory, or past the header's
  // 32-bit byte count). Later calls return the same.
  platform::Bytes Finish();

 private:
  void Record(std::uint32_t type, std::initializer_list<std::uint32_t> fields);
  // Room for `bytes` more at the end of the recording; null when the
  // recording failed or would pass its limit (with room kept for EMR_EOF).
  std::uint8_t* Append(std::size_t bytes);
  void PutBitBlt(std::uint8_t* out, const Rect& rect);
  bool IsBrush(BrushId brush) const;
  void Select(BrushId brush);
  void Include(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);

  std::int32_t resolution_;
  std::vector<std::uint8_t> bytes_;
  std::vector<bool> handles_;  // in use; entry i is handle i + 1, 0 being the metafile's own
  std::uint32_t records_ = 0;
  BrushId selected_ = 0;  // in the recording; 0 for none of ours
  std::int32_t penX_ = 0, penY_ = 0;
  // Inclusive bounds of what is drawn; empty while left > right.
  std::int64_t boundsLeft_ = 0, boundsTop_ = 0, boundsRight_ = -1, boundsBottom_ = -1;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace pdf417::native
