// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "platform/native/wmf_recorder.h"

#include <limits>
#include <new>

#include "base/little_endian.h"
#include "platform/native/recording_limit.h"

namespace pdf417::native {
namespace {

// Record functions of the Windows Metafile format.
constexpr std::uint16_t kEof = 0x0000;                  // META_EOF
constexpr std::uint16_t kSetWindowOrg = 0x020B;         // META_SETWINDOWORG
constexpr std::uint16_t kSetWindowExt = 0x020C;         // META_SETWINDOWEXT
constexpr std::uint16_t kLineTo = 0x0213;               // META_LINETO
constexpr std::uint16_t kMoveTo = 0x0214;               // META_MOVETO
constexpr std::uint16_t kSelectObject = 0x012D;         // META_SELECTOBJECT
constexpr std::uint16_t kDeleteObject = 0x01F0;         // META_DELETEOBJECT
constexpr std::uint16_t kCreatePenIndirect = 0x02FA;    // META_CREATEPENINDIRECT
constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;  // META_CREATEBRUSHINDIRECT
constexpr std::uint16_t kPolygon = 0x0324;              // META_POLYGON

constexpr std::size_t kHeaderBytes = 18;       // META_HEADER: nine 16-bit words
constexpr std::size_t kRecordHeaderWords = 3;  // size (32 bits) and function
constexpr std::int32_t kBrushSolid = 0;        // BS_SOLID
constexpr std::int32_t kPenSolid = 0;          // PS_SOLID
constexpr std::int32_t kPenNull = 5;           // PS_NULL

std::int32_t Low16(ColorRef color) { return static_cast<std::int32_t>(color & 0xFFFF); }
std::int32_t High16(ColorRef color) { return static_cast<std::int32_t>(color >> 16); }

}  // namespace

WmfRecorder::WmfRecorder(std::int32_t width, std::int32_t height, std::int32_t resolution)
    : resolution_(resolution) {
  try {
    bytes_.reserve(4096);
    bytes_.resize(kHeaderBytes);  // written by Finish, once the counts are known
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
  Record(kSetWindowExt, {height, width});  // the format stores y before x
  Record(kSetWindowOrg, {0, 0});
}

std::uint8_t* WmfRecorder::Append(std::size_t bytes) {
  if (failed_ || finished_) return nullptr;
  // Keep room for META_EOF within the recording limit, which is far inside the
  // header's 32-bit count of 16-bit words.
  if (bytes_.size() + bytes + 2 * kRecordHeaderWords > kMaxRecordingBytes) {
    failed_ = true;
    return nullptr;
  }
  try {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + bytes);
    return &bytes_[at];
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return nullptr;
  }
}

void WmfRecorder::Record(std::uint16_t function, std::initializer_list<std::int32_t> words) {
  const std::size_t recordWords = kRecordHeaderWords + words.size();
  std::uint8_t* out = Append(2 * recordWords);
  if (out == nullptr) return;
  PutU32(out, static_cast<std::uint32_t>(recordWords));
  PutU16(out + 4, function);
  out += 6;
  for (std::int32_t word : words) {
    PutI16(out, word);  // the low 16 bits, as GDI stores a coordinate past the field's range
    out += 2;
  }
  if (recordWords > maxRecordWords_) maxRecordWords_ = static_cast<std::uint32_t>(recordWords);
}

// A new object takes the lowest free index of the object table, as players assign them.
std::uint32_t WmfRecorder::TakeSlot(Slot kind) {
  for (std::uint32_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i] == Slot::kFree) {
      objects_[i] = kind;
      return i;
    }
  }
  try {
    objects_.push_back(kind);
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return kNone;
  }
  if (objects_.size() > std::numeric_limits<std::uint16_t>::max()) failed_ = true;  // a 16-bit count
  return static_cast<std::uint32_t>(objects_.size() - 1);
}

bool WmfRecorder::IsBrush(BrushId brush) const {
  return brush < objects_.size() && objects_[brush] == Slot::kBrush;
}

BrushId WmfRecorder::CreateSolidBrush(ColorRef color) {
  const std::uint32_t slot = TakeSlot(Slot::kBrush);
  Record(kCreateBrushIndirect, {kBrushSolid, Low16(color), High16(color), 0});
  return slot;
}

void WmfRecorder::SelectSlot(std::uint32_t slot) {
  if (objects_[slot] == Slot::kBrush) {
    if (selectedBrush_ == slot) return;
    const std::uint32_t previous = selectedBrush_;
    Record(kSelectObject, {static_cast<std::int32_t>(slot)});
    selectedBrush_ = slot;
    // A brush the render deleted while it was selected goes now that it is not.
    if (previous != kNone && objects_[previous] == Slot::kDeletedBrush) {
      Record(kDeleteObject, {static_cast<std::int32_t>(previous)});
      objects_[previous] = Slot::kFree;
    }
    return;
  }
  if (selectedPen_ == slot) return;
  Record(kSelectObject, {static_cast<std::int32_t>(slot)});
  selectedPen_ = slot;
}

void WmfRecorder::SelectBrush(BrushId brush) {
  if (!IsBrush(brush)) return;
  renderBrush_ = brush;
  SelectSlot(brush);
}

// A brush still selected in the recording cannot be deleted there. If only the
// recorder's fills selected it, the render's own choice goes back first; if the
// render selected it itself, nothing is recorded, as GDI records nothing then,
// and the brush stays in the table until another one replaces it.
void WmfRecorder::DeleteBrush(BrushId brush) {
  if (!IsBrush(brush)) return;
  if (brush == selectedBrush_ && renderBrush_ != brush && renderBrush_ != kNone && IsBrush(renderBrush_)) {
    SelectSlot(renderBrush_);
  }
  if (renderBrush_ == brush) renderBrush_ = kNone;
  if (brush == selectedBrush_) {
    objects_[brush] = Slot::kDeletedBrush;
    return;
  }
  Record(kDeleteObject, {static_cast<std::int32_t>(brush)});
  objects_[brush] = Slot::kFree;
}

void WmfRecorder::UsePen(Slot pen, std::uint32_t& slot) {
  if (slot == kNone) {
    slot = TakeSlot(pen);
    if (slot == kNone) return;
    // LOGPEN: style, width as a point (x, y), colour; black is 0.
    Record(kCreatePenIndirect, {pen == Slot::kNullPen ? kPenNull : kPenSolid, 1, 0, 0, 0});
  }
  SelectSlot(slot);
}

void WmfRecorder::FillRect(const Rect& rect, BrushId brush) { FillRects({&rect, 1}, brush); }

// An empty rectangle paints nothing, and a polygon of it would at best do the
// same. The brush and the null pen are selected before the first that paints.
void WmfRecorder::FillRects(std::span<const Rect> rects, BrushId brush) {
  if (!IsBrush(brush)) return;
  std::size_t count = 0;
  for (const Rect& rect : rects) count += rect.left < rect.right && rect.top < rect.bottom ? 1 : 0;
  if (count == 0) return;
  SelectSlot(brush);
  UsePen(Slot::kNullPen, nullPen_);
  constexpr std::size_t kPolygonWords = kRecordHeaderWords + 9;
  std::uint8_t* out = Append(2 * kPolygonWords * count);
  if (out == nullptr) return;
  for (const Rect& rect : rects) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
    // The size in two words, the function, four points; the low 16 bits of
    // each coordinate, as GDI stores one past the field's range.
    auto low = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
    const std::uint16_t words[kPolygonWords] = {
        kPolygonWords, 0, kPolygon, 4, low(rect.left), low(rect.top), low(rect.right), low(rect.top),
        low(rect.right), low(rect.bottom), low(rect.left), low(rect.bottom)};
    PutFields(out, words);
    out += 2 * kPolygonWords;
  }
  if (kPolygonWords > maxRecordWords_) maxRecordWords_ = kPolygonWords;
}

void WmfRecorder::ExpectFills(std::size_t count) {
  const std::size_t bytes = bytes_.size() + 24 * count + 64;
  if (failed_ || bytes > kMaxRecordingBytes) return;
  try {
    bytes_.reserve(bytes);
  } catch (const std::bad_alloc&) {
    // Only a hint: the records find room one by one, or fail then.
  }
}

void WmfRecorder::MoveTo(std::int32_t x, std::int32_t y) {
  UsePen(Slot::kBlackPen, blackPen_);
  Record(kMoveTo, {y, x});
}

void WmfRecorder::LineTo(std::int32_t x, std::int32_t y) {
  UsePen(Slot::kBlackPen, blackPen_);
  Record(kLineTo, {y, x});
}

platform::Bytes WmfRecorder::Finish() {
  if (!finished_) {
    Record(kEof, {});
    finished_ = true;
    if (!failed_) {
      std::uint8_t* h = bytes_.data();
      PutU16(h + 0, 1);       // a metafile in memory
      PutU16(h + 2, 9);       // header size in words
      PutU16(h + 4, 0x0300);  // version: with device-independent bitmaps
      PutU32(h + 6, static_cast<std::uint32_t>(bytes_.size() / 2));
      PutU16(h + 10, static_cast<std::uint32_t>(objects_.size()));
      PutU32(h + 12, maxRecordWords_);
      PutU16(h + 16, 0);  // number of members, unused
    }
  }
  if (failed_) return {};
  return {bytes_.data(), bytes_.size()};
}

}  // namespace pdf417::native
