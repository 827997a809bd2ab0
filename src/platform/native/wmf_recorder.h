// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "render/surface.h"

namespace pdf417::native {

// Records the drawing calls as a standard Windows metafile: META_HEADER, the
// records, META_EOF. The window extent (width, height) and origin (0, 0) come
// first. Coordinates are stored in the format's 16-bit fields, their low 16
// bits, as GDI itself records them.
//
// A fill is a META_POLYGON of the rectangle's four corners drawn with a null
// pen: under GDI's fill rule that covers exactly left <= x < right and
// top <= y < bottom, like FillRect, and unlike the META_PATBLT that GDI
// records it is drawn by every reader we know. Since the recording selects
// pens of its own, lines get an explicit solid black one-pixel pen, which is
// what the default pen is on the device the render assumes. Each brush,
// and each of the two pens, is created once; selections are recorded only
// where they change what the next record draws with.
class WmfRecorder final : public Surface {
 public:
  WmfRecorder(std::int32_t width, std::int32_t height, std::int32_t resolution);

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
  // Empty when the recording failed (out of memory, or larger than the
  // header's 32-bit word counts can state). Later calls return the same.
  platform::Bytes Finish();

 private:
  enum class Slot : std::uint8_t { kFree, kBrush, kDeletedBrush, kNullPen, kBlackPen };
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  void Record(std::uint16_t function, std::initializer_list<std::int32_t> words);
  // Room for `bytes` more at the end of the recording; null when the
  // recording failed or would pass its limit (with room kept for META_EOF).
  std::uint8_t* Append(std::size_t bytes);
  std::uint32_t TakeSlot(Slot kind);
  bool IsBrush(BrushId brush) const;
  void SelectSlot(std::uint32_t slot);
  void UsePen(Slot pen, std::uint32_t& slot);

  std::int32_t resolution_;
  std::vector<std::uint8_t> bytes_;
  std::vector<Slot> objects_;  // the player's object table, index by index
  std::uint32_t maxRecordWords_ = 0;
  std::uint32_t selectedBrush_ = kNone;  // in the recording
  std::uint32_t renderBrush_ = kNone;    // the one the render last selected
  std::uint32_t selectedPen_ = kNone;
  std::uint32_t nullPen_ = kNone;
  std::uint32_t blackPen_ = kNone;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace pdf417::native
