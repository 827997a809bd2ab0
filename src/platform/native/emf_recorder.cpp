// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "platform/native/emf_recorder.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

#include "base/little_endian.h"
#include "platform/native/recording_limit.h"

namespace pdf417::native {
namespace {

// Record types of the Enhanced Metafile format.
constexpr std::uint32_t kHeader = 1;                  // EMR_HEADER
constexpr std::uint32_t kSetWindowExtEx = 9;          // EMR_SETWINDOWEXTEX
constexpr std::uint32_t kSetWindowOrgEx = 10;         // EMR_SETWINDOWORGEX
constexpr std::uint32_t kEof = 14;                    // EMR_EOF
constexpr std::uint32_t kSetMapMode = 17;             // EMR_SETMAPMODE
constexpr std::uint32_t kMoveToEx = 27;               // EMR_MOVETOEX
constexpr std::uint32_t kSelectObject = 37;           // EMR_SELECTOBJECT
constexpr std::uint32_t kCreateBrushIndirect = 39;    // EMR_CREATEBRUSHINDIRECT
constexpr std::uint32_t kDeleteObject = 40;           // EMR_DELETEOBJECT
constexpr std::uint32_t kLineTo = 54;                 // EMR_LINETO
constexpr std::uint32_t kBitBlt = 76;                 // EMR_BITBLT

// The header with both extensions (pixel format, micrometres), as GDI writes it.
constexpr std::size_t kHeaderBytes = 108;
constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kMapModeText = 1;         // MM_TEXT
constexpr std::uint32_t kBrushSolid = 0;          // BS_SOLID
constexpr std::uint32_t kPatCopy = 0x00F00021;    // PATCOPY: the brush, no source
constexpr std::uint32_t kOne = std::bit_cast<std::uint32_t>(1.0f);

// The screen as GDI reports it for a 96 dpi display.
constexpr std::int64_t kDevicePixelsX = 1024, kDevicePixelsY = 768;
constexpr std::int64_t kDeviceMillimetresX = 271, kDeviceMillimetresY = 203;
constexpr std::int64_t kScreenResolution = 96;

std::uint32_t U32(std::int64_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

EmfRecorder::EmfRecorder(std::int32_t width, std::int32_t height, std::int32_t resolution)
    : resolution_(resolution) {
  try {
    bytes_.reserve(8192);
    bytes_.resize(kHeaderBytes);  // written by Finish, once the counts are known
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
  ++records_;
  Record(kSetMapMode, {kMapModeText});
  Record(kSetWindowExtEx, {U32(width), U32(height)});
  Record(kSetWindowOrgEx, {0, 0});
}

std::uint8_t* EmfRecorder::Append(std::size_t bytes) {
  if (failed_ || finished_) return nullptr;
  constexpr std::size_t kEofBytes = 20;
  if (bytes_.size() + bytes + kEofBytes > kMaxRecordingBytes) {
    failed_ = true;  // far inside the header's 32-bit byte count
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

void EmfRecorder::Record(std::uint32_t type, std::initializer_list<std::uint32_t> fields) {
  const std::size_t size = 8 + 4 * fields.size();
  std::uint8_t* out = Append(size);
  if (out == nullptr) return;
  PutU32(out, type);
  PutU32(out + 4, static_cast<std::uint32_t>(size));
  out += 8;
  for (std::uint32_t field : fields) {
    PutU32(out, field);
    out += 4;
  }
  ++records_;
}

bool EmfRecorder::IsBrush(BrushId brush) const {
  return brush >= 1 && brush <= handles_.size() && handles_[brush - 1];
}

BrushId EmfRecorder::CreateSolidBrush(ColorRef color) {
  // A new object takes the lowest free handle, as a player's table assigns them.
  auto free = std::find(handles_.begin(), handles_.end(), false);
  BrushId brush = static_cast<BrushId>(free - handles_.begin()) + 1;
  if (free != handles_.end()) {
    *free = true;
  } else {
    try {
      handles_.push_back(true);
    } catch (const std::bad_alloc&) {
      failed_ = true;
      return 0;
    }
    if (handles_.size() >= std::numeric_limits<std::uint16_t>::max()) failed_ = true;  // a 16-bit count
  }
  Record(kCreateBrushIndirect, {brush, kBrushSolid, color, 0});
  return brush;
}

void EmfRecorder::Select(BrushId brush) {
  if (brush == selected_) return;
  Record(kSelectObject, {brush});
  selected_ = brush;
}

void EmfRecorder::SelectBrush(BrushId brush) {
  if (IsBrush(brush)) Select(brush);
}

// GDI records the deletion even of the selected brush; a player keeps the
// brush in use until another is selected, and nothing is drawn with it here.
void EmfRecorder::DeleteBrush(BrushId brush) {
  if (!IsBrush(brush)) return;
  Record(kDeleteObject, {brush});
  handles_[brush - 1] = false;
  if (selected_ == brush) selected_ = 0;
}

void EmfRecorder::Include(std::int64_t left, std::int64_t top, std::int64_t right,
                          std::int64_t bottom) {
  if (boundsLeft_ > boundsRight_) {
    boundsLeft_ = left, boundsTop_ = top, boundsRight_ = right, boundsBottom_ = bottom;
    return;
  }
  boundsLeft_ = std::min(boundsLeft_, left);
  boundsTop_ = std::min(boundsTop_, top);
  boundsRight_ = std::max(boundsRight_, right);
  boundsBottom_ = std::max(boundsBottom_, bottom);
}

namespace {

constexpr std::size_t kBitBltBytes = 100;  // EMR_BITBLT without a source bitmap

}  // namespace

// EMR_BITBLT with PATCOPY and no source, which is how GDI records FillRect.
void EmfRecorder::PutBitBlt(std::uint8_t* out, const Rect& rect) {
  const std::int64_t width = std::int64_t{rect.right} - rect.left;
  const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
  const std::uint32_t fields[25] = {
      kBitBlt, kBitBltBytes,
      U32(rect.left), U32(rect.top), U32(rect.right - 1), U32(rect.bottom - 1),  // bounds
      U32(rect.left), U32(rect.top), U32(width), U32(height), kPatCopy,
      0, 0,                    // source origin
      kOne, 0, 0, kOne, 0, 0,  // source transform: identity
      0, 0,                    // source background colour and colour usage
      0, 0, 0, 0};             // no source bitmap
  static_assert(sizeof fields == kBitBltBytes);
  PutFields(out, fields);
  Include(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
}

void EmfRecorder::FillRect(const Rect& rect, BrushId brush) {
  FillRects({&rect, 1}, brush);
}

// An empty rectangle paints nothing, so it is not recorded; the brush is
// selected before the first that paints.
void EmfRecorder::FillRects(std::span<const Rect> rects, BrushId brush) {
  if (!IsBrush(brush)) return;
  std::size_t count = 0;
  for (const Rect& rect : rects) count += rect.left < rect.right && rect.top < rect.bottom ? 1 : 0;
  if (count == 0) return;
  Select(brush);
  std::uint8_t* out = Append(kBitBltBytes * count);
  if (out == nullptr) return;
  for (const Rect& rect : rects) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
    PutBitBlt(out, rect);
    out += kBitBltBytes;
  }
  records_ += static_cast<std::uint32_t>(count);
}

void EmfRecorder::ExpectFills(std::size_t count) {
  const std::size_t bytes = bytes_.size() + kBitBltBytes * count + 256;
  if (failed_ || bytes > kMaxRecordingBytes) return;
  try {
    bytes_.reserve(bytes);
  } catch (const std::bad_alloc&) {
    // Only a hint: the records find room one by one, or fail then.
  }
}

void EmfRecorder::MoveTo(std::int32_t x, std::int32_t y) {
  Record(kMoveToEx, {U32(x), U32(y)});
  penX_ = x;
  penY_ = y;
}

// The bounds take both end points of a line, as GDI's do.
void EmfRecorder::LineTo(std::int32_t x, std::int32_t y) {
  Record(kLineTo, {U32(x), U32(y)});
  Include(std::min(penX_, x), std::min(penY_, y), std::max(penX_, x), std::max(penY_, y));
  penX_ = x;
  penY_ = y;
}

platform::Bytes EmfRecorder::Finish() {
  if (!finished_) {
    Record(kEof, {0, 16, 20});  // no palette; its offset; this record's size again
    finished_ = true;
    if (!failed_) {
      // The frame: the bounds in .01 mm, a pixel being 1 / resolution inch.
      // At the screen's resolution that is the bounds scaled by the reference
      // device's millimetres per pixel, as GDI computes it.
      const std::int64_t dpi = resolution_ > 0 ? resolution_ : kScreenResolution;
      auto frameX = [dpi](std::int64_t x) {
        return U32(x * kDeviceMillimetresX * 100 * kScreenResolution / (kDevicePixelsX * dpi));
      };
      auto frameY = [dpi](std::int64_t y) {
        return U32(y * kDeviceMillimetresY * 100 * kScreenResolution / (kDevicePixelsY * dpi));
      };
      std::uint8_t* h = bytes_.data();
      const std::uint32_t fields[] = {
          kHeader, kHeaderBytes,
          U32(boundsLeft_), U32(boundsTop_), U32(boundsRight_), U32(boundsBottom_),
          frameX(boundsLeft_), frameY(boundsTop_), frameX(boundsRight_), frameY(boundsBottom_),
          kSignature, 0x00010000,  // version
          static_cast<std::uint32_t>(bytes_.size()), records_,
          static_cast<std::uint32_t>(handles_.size() + 1),  // with 16 reserved bits of 0 above
          0, 0,  // no description
          0,     // no palette
          U32(kDevicePixelsX), U32(kDevicePixelsY), U32(kDeviceMillimetresX), U32(kDeviceMillimetresY),
          0, 0, 0,  // no pixel format, no OpenGL records
          U32(kDeviceMillimetresX * 1000), U32(kDeviceMillimetresY * 1000)};
      static_assert(sizeof fields == kHeaderBytes);
      for (std::uint32_t field : fields) {
        PutU32(h, field);
        h += 4;
      }
    }
  }
  if (failed_) return {};
  return {bytes_.data(), bytes_.size()};
}

}  // namespace pdf417::native
