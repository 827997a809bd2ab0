// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "output/svg_recorder.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace pdf417 {
namespace {

// Red is the low byte of a ColorRef, so the bytes are printed from low to high: 0x00FF8000 becomes
// "#0080ff". The seven characters and the terminator fill the array exactly.
std::string Hex(ColorRef color) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x", static_cast<unsigned>(color & 0xFF),
                static_cast<unsigned>(color >> 8 & 0xFF), static_cast<unsigned>(color >> 16 & 0xFF));
  return text.data();
}

// Pixels at `dpi` as millimetres, to a tenth of a micrometre, without trailing zeros.
std::string Millimetres(std::int32_t pixels, std::int32_t dpi) {
  std::array<char, 32> text{};
  // A resolution of zero or less counts as 96, which avoids dividing by zero. The product is a
  // double, so large pixel counts do not overflow.
  std::snprintf(text.data(), text.size(), "%.4f", pixels * 25.4 / (dpi > 0 ? dpi : 96));
  std::string out = text.data();
  while (out.back() == '0') out.pop_back();
  // The zeros are stripped only as far as the decimal point, which goes last: 254.0000 becomes
  // "254mm" and 12.7000 becomes "12.7mm", while the zeros of 100 survive.
  if (out.back() == '.') out.pop_back();
  return out + "mm";
}

}  // namespace

SvgRecorder::SvgRecorder(std::int32_t width, std::int32_t height, std::int32_t resolution, bool millimetres)
    : width_(width), height_(height), resolution_(resolution), millimetres_(millimetres) {}

// An id is the colour's index plus one, so 0 never names a brush. Colours are not removed, so ids
// stay valid for the recorder's life.
BrushId SvgRecorder::CreateSolidBrush(ColorRef color) {
  brushes_.push_back(color);
  return static_cast<BrushId>(brushes_.size());
}

void SvgRecorder::FillRect(const Rect& rect, BrushId brush) {
  // An unknown id draws nothing, and the check keeps brush - 1 inside the vector.
  if (brush == 0 || brush > brushes_.size()) return;
  Add(rect, brushes_[brush - 1]);
}

// Clipped to the picture, as every other surface clips.
void SvgRecorder::Add(const Rect& rect, ColorRef color) {
  const std::int64_t left = std::max<std::int64_t>(rect.left, 0);
  const std::int64_t top = std::max<std::int64_t>(rect.top, 0);
  const std::int64_t right = std::min<std::int64_t>(rect.right, width_);
  const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, height_);
  // Drops empty and inverted rectangles and those wholly outside the picture.
  if (left >= right || top >= bottom) return;
  // Only the last path is extended. Going back to an earlier path of the same colour would change
  // which fill lies on top.
  if (paths_.empty() || paths_.back().color != color) paths_.push_back({color, {}});
  std::array<char, 96> step{};
  // The rectangle 2, 3, 5, 7 (left, top, right, bottom) becomes "M2 3h3v4h-3z". After clipping
  // each number has at most ten digits, so the text fits the array.
  const int length = std::snprintf(step.data(), step.size(), "M%lld %lldh%lldv%lldh-%lldz",
                                   static_cast<long long>(left), static_cast<long long>(top),
                                   static_cast<long long>(right - left),
                                   static_cast<long long>(bottom - top),
                                   static_cast<long long>(right - left));
  paths_.back().d.append(step.data(), static_cast<std::size_t>(length));
}

void SvgRecorder::MoveTo(std::int32_t x, std::int32_t y) {
  penX_ = x;
  penY_ = y;
}

void SvgRecorder::LineTo(std::int32_t x, std::int32_t y) {
  const std::int64_t x0 = penX_, y0 = penY_;
  Rect line{};
  if (y == y0 && x != x0) {
    // Going right from 1 to 5 covers pixels 1 to 4. Going left from 5 to 1 covers 2 to 5, so both
    // edges shift by one to keep the start and leave out the end.
    line = {static_cast<std::int32_t>(x > x0 ? x0 : std::int64_t{x} + 1), penY_,
            static_cast<std::int32_t>(x > x0 ? x : x0 + 1), static_cast<std::int32_t>(y0 + 1)};
    Add(line, kBlack);
  } else if (x == x0 && y != y0) {
    line = {penX_, static_cast<std::int32_t>(y > y0 ? y0 : std::int64_t{y} + 1),
            static_cast<std::int32_t>(x0 + 1), static_cast<std::int32_t>(y > y0 ? y : y0 + 1)};
    Add(line, kBlack);
  }  // a point or a slanted line: the render draws neither
  // The pen moves even when nothing was painted, since the next line starts from here.
  penX_ = x;
  penY_ = y;
}

std::string SvgRecorder::Finish() const {
  const std::string w = std::to_string(width_), h = std::to_string(height_);
  const std::string shownW = millimetres_ ? Millimetres(width_, resolution_) : w;
  const std::string shownH = millimetres_ ? Millimetres(height_, resolution_) : h;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + shownW +
                    "\" height=\"" + shownH + "\" viewBox=\"0 0 " + w + " " + h +
                    "\" shape-rendering=\"crispEdges\">\n";
  // Paths are written in recording order, because SVG paints later elements over earlier ones.
  for (const Path& path : paths_) {
    out += "<path fill=\"" + Hex(path.color) + "\" d=\"" + path.d + "\"/>\n";
  }
  return out + "</svg>\n";
}

}  // namespace pdf417
