// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The pictures of the C API: any colours, any resolution, into memory.
#include "output/picture.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <new>

#include "output/bitmap_format.h"
#include "output/placeable_metafile.h"
#include "output/png_file.h"
#include "output/svg_recorder.h"
#include "platform/platform.h"
#include "render/micro_grid.h"
#include "render/raster.h"
#include "render/rectangle_path.h"

namespace pdf417 {

namespace {

constexpr const char* kFormatNames[] = {"bmp", "wmf", "emf", "png", "svg"};  // in PictureFormat's order

}  // namespace

// Tries each entry of kFormatNames in turn; the index of the match is the enum value, so the table
// and PictureFormat must change together. An empty or unknown name gives nullopt.
std::optional<PictureFormat> PictureFormatNamed(std::string_view name) {
  for (std::size_t format = 0; format < std::size(kFormatNames); ++format) {
    const std::string_view word = kFormatNames[format];
    bool same = name.size() == word.size();
    // Setting bit 0x20 folds capitals to lower case: 'B' (0x42) becomes 0x62, which is 'b'. The
    // sizes are compared first, which keeps name[i] inside the name.
    for (std::size_t i = 0; same && i < word.size(); ++i) same = (name[i] | 0x20) == word[i];
    if (same) return static_cast<PictureFormat>(format);
  }
  return std::nullopt;
}

// Indexes the table without a range check, so `format` must be one of the enumerators.
const char* PictureFormatName(PictureFormat format) { return kFormatNames[static_cast<std::size_t>(format)]; }
namespace {

// The bytes of a one-bit row rounded up to a multiple of alignBits, itself a multiple of 8. A
// width of 33 gives (33 + 31) / 32 * 4 = 8 bytes at 32 bits and (33 + 7) / 8 * 1 = 5 at 8 bits.
// Widening before the addition keeps the largest widths from overflowing.
std::uint64_t RowBytes(std::int32_t width, int alignBits) {
  return (static_cast<std::uint64_t>(width) + alignBits - 1) / alignBits * (alignBits / 8);
}

// Palette entry 0 is the bar colour and 1 the background, so that black on
// white is the exports' own colour table; the frame's lines take entry 0.
constexpr RasterColors kPaletteBits{false, true, false};
// The pixels' own bits: 1 for the bar colour, the frame's lines included.
constexpr RasterColors kBarBits{true, false, true};

// `top` is the first byte of the image's top row and `step` the signed distance to the row below
// it, so one call serves both top-down and bottom-up buffers.
void Raster(const LaidOutPicture& picture, RasterColors colors, std::uint8_t* top, std::ptrdiff_t step,
            std::size_t rowBytes) {
  RasterizeSymbol(*picture.grid, picture.placement, colors, picture.frameStyle,
                  {top, step, picture.Width(), picture.Height(), rowBytes, true});
}

// Replays the symbol on a recording surface and stores `header` followed by the recorded bytes.
// The target is owned here until the return, so its bytes are copied into `out` before it is
// destroyed. A null target or an empty recording is a failure.
bool Recorded(const LaidOutPicture& picture, std::unique_ptr<platform::MetafileTarget> target,
              std::span<const std::uint8_t> header, std::vector<std::uint8_t>& out) {
  if (!target) return false;
  DrawSymbolRects(target->surface(), *picture.grid, picture.placement, picture.colors, picture.frameStyle);
  const platform::Bytes bytes = target->Finish();
  if (bytes.empty()) return false;
  out.reserve(header.size() + bytes.size());
  out.assign(header.begin(), header.end());
  out.insert(out.end(), bytes.begin(), bytes.end());
  return true;
}

bool Png(const LaidOutPicture& picture, std::vector<std::uint8_t>& out) {
  const std::uint64_t rowBytes = PixelRowBytes(picture);
  const std::uint64_t size = rowBytes * static_cast<std::uint64_t>(picture.Height());
  // A vector asked for more than its maximum size throws length_error, which the callers'
  // bad_alloc handlers do not catch; this limit turns such sizes away first. It also keeps the row
  // step within ptrdiff_t.
  if (size > std::numeric_limits<std::size_t>::max() / 2) return false;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(size), 0);
  Raster(picture, kPaletteBits, rows.data(), static_cast<std::ptrdiff_t>(rowBytes), static_cast<std::size_t>(rowBytes));
  // The palette order must match kPaletteBits: entry 0 is the bar colour, 1 the background. That
  // is why a transparent background passes entry 1, and -1 means no transparency.
  return EncodePng(picture.Width(), picture.Height(), rows, static_cast<std::size_t>(rowBytes),
                   {picture.colors.barColor, picture.colors.backgroundColor}, picture.resolution, out,
                   picture.transparentBackground ? 1 : -1);
}

bool Svg(const LaidOutPicture& picture, std::vector<std::uint8_t>& out) {
  SvgRecorder recorder(picture.Width(), picture.Height(), picture.resolution, picture.svgInMillimetres);
  DrawSymbolRects(recorder, *picture.grid, picture.placement, picture.colors, picture.frameStyle,
                  !picture.transparentBackground);
  const std::string document = recorder.Finish();
  out.assign(document.begin(), document.end());
  // There is no failure result here: running out of memory throws, and RenderPicture turns that
  // into false.
  return true;
}

// The grid and placement of a SymbolPicture, for the calls that start from codewords.
struct Laid {
  // The picture reaches its grid through a pointer, so the two are kept in one object and live
  // equally long.
  ModuleGrid grid;
  LaidOutPicture picture;
};

bool LayOut(const SymbolPicture& s, Laid& laid) {
  if (s.codewords == nullptr || s.imageWidth <= 0 || s.imageHeight <= 0) return false;
  // Only the MicroPDF417 builder can refuse the codewords. It takes neither ecLevel nor compact,
  // so those two have no effect when micro is set.
  if (s.micro) {
    if (!BuildMicroModuleGrid(*s.codewords, laid.grid)) return false;
  } else {
    BuildModuleGrid(*s.codewords, s.ecLevel, s.compact, laid.grid);
  }
  PictureGeometry g;
  g.clip = true;
  g.imageWidth = s.imageWidth;
  g.imageHeight = s.imageHeight;
  g.moduleWidth = s.moduleWidth;
  g.rowHeight = s.rowHeight;
  g.orientation = s.orientation;
  g.frameStyle = s.frameStyle;
  g.colors = s.colors;
  g.dpi = s.resolution;
  g.dpiInBmp = s.resolutionInBmp;
  // Every status but kOk becomes a plain false; the reason is not passed on.
  return LayOutPicture(laid.grid, g, laid.picture) == LayoutStatus::kOk;
}

}  // namespace

std::uint64_t BmpFileSize(const LaidOutPicture& picture) {
  const std::uint64_t imageSize = RowBytes(picture.Width(), 32) * static_cast<std::uint64_t>(picture.Height());
  // The limit applies to the whole file, so the headers and palette are subtracted from it before
  // the comparison. The product above is formed in 64 bits and cannot wrap.
  if (imageSize > std::numeric_limits<std::uint32_t>::max() - kBmpPixelOffset) return 0;
  return kBmpPixelOffset + imageSize;
}

// Call only after BmpFileSize has given a nonzero size: the casts to 32 bits here rely on its
// limit.
void WriteBmp(const LaidOutPicture& picture, std::uint8_t* out) {
  const std::uint64_t stride = RowBytes(picture.Width(), 32);
  const auto imageSize = static_cast<std::uint32_t>(stride * static_cast<std::uint64_t>(picture.Height()));
  std::uint32_t perMetre = 0;
  // Inches to metres, rounded to nearest: 96 dpi is 3779.53, written as 3780. Without
  // resolutionInBmp the field stays 0.
  if (picture.resolutionInBmp) perMetre = static_cast<std::uint32_t>(std::lround(picture.resolution / 0.0254));
  WriteBmpFileHeader(out, kBmpPixelOffset + imageSize);
  WriteBmpInfoHeader(out + kBmpFileHeaderSize, picture.Width(), picture.Height(), imageSize, perMetre);
  WriteBmpPalette(out + kBmpFileHeaderSize + kBmpInfoHeaderSize, picture.colors.barColor,
                  picture.colors.backgroundColor);
  // Bottom-up rows: the image's top row is the last in the file.
  Raster(picture, kPaletteBits, out + kBmpPixelOffset + (static_cast<std::size_t>(picture.Height()) - 1) * stride,
         -static_cast<std::ptrdiff_t>(stride), static_cast<std::size_t>(stride));
}

std::uint64_t PixelRowBytes(const LaidOutPicture& picture) { return RowBytes(picture.Width(), 8); }

// The same row layout as the PNG's pixels but the opposite polarity: the bars are 1 here and 0
// there.
void WritePixels(const LaidOutPicture& picture, std::uint8_t* out) {
  const std::uint64_t rowBytes = PixelRowBytes(picture);
  Raster(picture, kBarBits, out, static_cast<std::ptrdiff_t>(rowBytes), static_cast<std::size_t>(rowBytes));
}

// `out` may be half filled when a format fails or memory runs out, so `made` is set only on
// success and everything else ends in the clear at the bottom.
bool RenderPicture(const LaidOutPicture& picture, PictureFormat format, std::vector<std::uint8_t>& out) {
  out.clear();
  if (picture.grid == nullptr || picture.Width() <= 0 || picture.Height() <= 0) return false;
  bool made = false;
  try {
    const std::int32_t w = picture.Width(), h = picture.Height();
    switch (format) {
      case PictureFormat::kBmp: {
        const std::uint64_t size = BmpFileSize(picture);
        // Leaves `made` false, so a BMP beyond the 32-bit size field is reported as a failure.
        if (size == 0) break;
        out.assign(static_cast<std::size_t>(size), 0);
        WriteBmp(picture, out.data());
        made = true;
        break;
      }
      case PictureFormat::kWmf:
        made = Recorded(picture, platform::CreateMetafileRecording(w, h, picture.resolution),
                        PlaceableHeader(w, h, picture.resolution), out);
        break;
      case PictureFormat::kEmf:
        // An enhanced metafile needs no placeable header, so the header span is empty.
        made = Recorded(picture, platform::CreateEnhancedMetafileRecording(w, h, picture.resolution), {}, out);
        break;
      case PictureFormat::kPng:
        made = Png(picture, out);
        break;
      case PictureFormat::kSvg:
        made = Svg(picture, out);
        break;
    }
  } catch (const std::bad_alloc&) {
    made = false;
  }
  if (!made) out.clear();
  return made;
}

bool RenderPicture(const SymbolPicture& picture, PictureFormat format, std::vector<std::uint8_t>& out) {
  out.clear();
  try {
    // Allocated inside the try, so that a lack of memory for the grid also returns false with
    // `out` empty.
    auto laid = std::make_unique<Laid>();
    if (!LayOut(picture, *laid)) return false;
    return RenderPicture(laid->picture, format, out);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool RenderPixels(const SymbolPicture& picture, std::vector<std::uint8_t>& out, std::size_t& rowBytes) {
  out.clear();
  try {
    auto laid = std::make_unique<Laid>();
    if (!LayOut(picture, *laid)) return false;
    const std::uint64_t bytes = PixelRowBytes(laid->picture);
    const std::uint64_t size = bytes * static_cast<std::uint64_t>(picture.imageHeight);
    if (size > std::numeric_limits<std::size_t>::max() / 2) return false;
    // WritePixels expects zeroed memory, hence the fill.
    out.assign(static_cast<std::size_t>(size), 0);
    // Set after the allocation has succeeded; a failure before this leaves the caller's value as
    // it was.
    rowBytes = static_cast<std::size_t>(bytes);
    WritePixels(laid->picture, out.data());
    return true;
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
}

}  // namespace pdf417
