// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The reentrant C API: the handles, the checks of the arguments and the
// calling thread's last error, over the symbol maker, the sequences and the
// output stage. Nothing here is shared between calls but that last error.
#include "pdf417/pdf417.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "api/messages.h"
#include "api/options.h"
#include "api/sequence_stream.h"
#include "api/symbol_maker.h"
#include "output/layout.h"
#include "output/picture.h"
#include "platform/platform.h"
#include "render/module_grid.h"

// The handle owns its Options by value, so copying the handle copies the settings with it and
// deleting it releases them. Callers see only the incomplete type of the header.
struct pdf417_options {
  pdf417::Options options;
};

// A symbol laid out at other picture options. It keeps a copy of the grid,
// so that it outlives the symbol it was drawn from.
struct pdf417_picture {
  // Filled before `laid`, and not replaced afterwards: the layout refers to this very object, not
  // to the symbol's grid.
  pdf417::ModuleGrid grid;
  pdf417::LaidOutPicture laid;

  // Declared because naming the copy constructor takes away the implicit default one. It also
  // takes away the implicit moves, so an object stays at the address where it was laid out, and
  // only the pointer to it changes hands.
  pdf417_picture() = default;
  pdf417_picture(const pdf417_picture&) = delete;  // `laid` points into `grid`
  pdf417_picture& operator=(const pdf417_picture&) = delete;
};

// A copy of the data, cut once into the segments of a Macro PDF417 sequence.
struct pdf417_sequence {
  pdf417::Sequence sequence;
};

namespace {

using namespace pdf417;

// One string for each thread, so a failure in one thread cannot overwrite the words another is
// about to read. The pointer from pdf417_last_error leads into this string, which is why it lasts
// only until the thread's next Clear or Fail.
thread_local std::string lastError;

// Every call that returns a code starts afresh, so that pdf417_last_error
// speaks of the latest one.
void Clear() { lastError.clear(); }

// Returns the code it was given, so that a check can record its message and leave in one
// statement. The message comes by value and is complete before lastError changes, so it may be
// built from the old lastError.
int Fail(int code, std::string message) {
  lastError = std::move(message);
  return code;
}

// For failures with no particulars to add: the general line for the code becomes the message.
int Fail(int code) { return Fail(code, pdf417_error_text(code)); }

// The code of a step below, its message the last error when it failed.
int Fail(Status status) {
  // Success leaves lastError alone instead of clearing it. The calls that end here run inside
  // Guarded, which has emptied it already.
  if (!status.failed()) return PDF417_OK;
  return Fail(status.code, std::move(status.message));
}

// The caller's data, which may be NULL when there is none.
std::span<const std::uint8_t> DataOf(const void* data, std::size_t size) {
  // With size 0 the pointer is dropped, whatever it was, and an empty span goes on. NULL with a
  // size above 0 must be refused before this, as pdf417_encode and pdf417_sequence_new do.
  return size > 0 ? std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size)
                  : std::span<const std::uint8_t>();
}


// Settles the format from the name given, or from the path's extension when the name is NULL or
// empty. A name that is given wins: "png" with the path "a.bmp" writes a PNG. `out` is set on
// success only.
int FormatOf(const char* format, const char* path, PictureFormat& out) {
  std::string_view name = format == nullptr ? "" : format;
  if (name.empty()) {
    if (path == nullptr) return Fail(PDF417_ERROR_UNKNOWN_FORMAT, "no format given");
    // One rule for what a name asks for, the tool's as well as this call's.
    const char* named = nullptr;
    // This call sets lastError itself when it fails, so its code is passed up as it stands and its
    // message is kept.
    if (const int code = pdf417_format_from_path(path, &named)) return code;
    if (named == nullptr) {
      return Fail(PDF417_ERROR_UNKNOWN_FORMAT,
                  "no format given, and " + Quoted(path) + " has no extension to take it from");
    }
    // The text is the library's own, so the view stays valid after `named` goes out of scope.
    name = named;
  }
  // The comma stores the format first and then gives PDF417_OK as the value returned.
  if (const std::optional<PictureFormat> named = PictureFormatNamed(name)) return out = *named, PDF417_OK;
  // The message shows at most 16 characters, so an overlong argument cannot swell it. The copy
  // into a string adds the terminating zero that the view may lack after the cut.
  const std::string shown(name.substr(0, 16));
  return Fail(PDF417_ERROR_UNKNOWN_FORMAT, "unknown format " + Quoted(shown.c_str()) +
                                               "; bmp, wmf, emf, png or svg");
}

// A transparent background where the format has no way to show one.
int Opaque(const LaidOutPicture& picture, PictureFormat format) {
  // Refuses the combination instead of choosing a colour for the background. Nothing has been
  // drawn at this point.
  if (!picture.transparentBackground || FormatShowsTransparency(format)) return PDF417_OK;
  std::string name = PictureFormatName(format);
  // Clearing bit 0x20 turns a lower-case ASCII letter into its capital: 'b' is 0x62 and becomes
  // 0x42, 'B'. It holds for letters only, which is all that the names bmp, wmf and emf contain.
  for (char& c : name) c = static_cast<char>(c & ~0x20);
  return Fail(PDF417_ERROR_INVALID_VALUE,
              "background-color: transparent, but " + name + " has no transparency; PNG and SVG have");
}

// Draws a whole file into `bytes`. What the format cannot express is refused first, with a message
// of its own, because a failed RenderPicture is reported only as lack of memory.
int Render(const LaidOutPicture& picture, PictureFormat format, std::vector<std::uint8_t>& bytes) {
  if (const int code = Opaque(picture, format)) return code;
  // The limit applies to each side by itself: one side over it is enough to refuse, however short
  // the other is.
  if (format == PictureFormat::kWmf &&
      (picture.Width() > kLargestMetafileSide || picture.Height() > kLargestMetafileSide)) {
    return Fail(PDF417_ERROR_IMAGE_TOO_LARGE,
                "the image is " + Count(picture.Width()) + " x " + Count(picture.Height()) +
                    " pixels; a Windows metafile holds " + Count(kLargestMetafileSide) + " at most each way");
  }
  if (!RenderPicture(picture, format, bytes)) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  return PDF417_OK;
}

// The one place a file is written, so that a more precise reason can come
// through from the platform.
int WriteWhole(const char* path, const std::vector<std::uint8_t>& bytes) {
  // Both are filled by the platform's writer and serve the message alone; the code is
  // PDF417_ERROR_CANNOT_WRITE whatever the reason.
  std::string reason;
  bool oldFileKept = false;
  if (platform::ReplaceFile(path, {platform::Bytes(bytes)}, &reason, &oldFileKept)) return PDF417_OK;
  // One sentence: a reason that already says "cannot write" and the name stands alone.
  if (reason.empty()) reason = "the file could not be written";
  // A bare reason gets the prefix and the quoted path. The fallback text set above has no such
  // prefix either, so it also comes out with the file's name.
  if (!reason.starts_with("cannot write ")) reason = "cannot write " + Quoted(path) + ": " + reason;
  return Fail(PDF417_ERROR_CANNOT_WRITE, reason + (oldFileKept ? "; the old file stays as it was" : ""));
}

// Runs one call, turning an exception into its code: nothing may leave
// through the C interface.
template <typename Call>
int Guarded(Call call) {
  // Clearing comes before the argument checks inside `call`, so a message found afterwards belongs
  // to this call and not to an earlier one.
  Clear();
  try {
    return call();
  } catch (const std::bad_alloc&) {
    // Caught ahead of the general case so that lack of memory keeps its usual text. Other
    // exceptions share the code, and only the message tells the two apart.
    return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  } catch (...) {
    return Fail(PDF417_ERROR_OUT_OF_MEMORY, "unexpected failure");
  }
}

// `name` is the parameter's name as the header spells it, so that the host can tell which pointer
// was at fault.
int NullArgument(const char* name) {
  return Fail(PDF417_ERROR_INVALID_ARGUMENT, std::string(name) + " is NULL");
}

// Shared by symbols and pictures. The order matters: arguments, format and drawing are all done in
// memory before WriteWhole is reached, so a failure in any of them leaves the disk untouched.
int WriteFile(const LaidOutPicture& picture, const char* format, const char* path) {
  if (path == nullptr) return NullArgument("path");
  if (*path == '\0') return Fail(PDF417_ERROR_INVALID_ARGUMENT, "the path is empty");
  PictureFormat chosen{};
  if (const int code = FormatOf(format, path, chosen)) return code;
  std::vector<std::uint8_t> bytes;
  if (const int code = Render(picture, chosen, bytes)) return code;
  return WriteWhole(path, bytes);
}

// A block of `size` zero bytes for the caller to free with pdf417_free.
std::uint8_t* ZeroedBlock(std::uint64_t size) {
  // NULL stands for an unusable size as well as for lack of memory, and the callers report both
  // alike. The upper limit is half the range of size_t, 2147483647 bytes where it has 32 bits, so
  // the cast below loses nothing of the 64-bit size.
  if (size == 0 || size > std::numeric_limits<std::size_t>::max() / 2) return nullptr;
  // It has to come from the C allocator, since pdf417_free hands the block to std::free.
  return static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1));
}

// `*data` and `*size` are assigned only after the last step that can fail, so after an error the
// caller still has its old values and nothing to free.
int WriteMemory(const LaidOutPicture& picture, const char* format, unsigned char** data, size_t* size) {
  if (data == nullptr) return NullArgument("data");
  if (size == nullptr) return NullArgument("size");
  // Checked ahead of FormatOf, which would also refuse a missing name without a path, but in words
  // that do not explain why memory needs one.
  if (format == nullptr || *format == '\0') {
    return Fail(PDF417_ERROR_UNKNOWN_FORMAT, "no format given, and memory has no file name to take it from");
  }
  PictureFormat chosen{};
  if (const int code = FormatOf(format, nullptr, chosen)) return code;
  // Needed here because the BMP branch does not pass through Render, where the other formats meet
  // the same check again.
  if (const int code = Opaque(picture, chosen)) return code;
  if (chosen == PictureFormat::kBmp) {
    // Drawn straight into the block the caller gets.
    const std::uint64_t bytes = BmpFileSize(picture);
    // A size of 0 is treated as a picture that cannot be built; no block is asked for.
    if (bytes == 0) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
    std::uint8_t* block = ZeroedBlock(bytes);
    if (block == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
    WriteBmp(picture, block);
    *data = block;
    *size = static_cast<std::size_t>(bytes);
    return PDF417_OK;
  }
  std::vector<std::uint8_t> bytes;
  if (const int code = Render(picture, chosen, bytes)) return code;
  // The vector frees its own storage on return, so the bytes are copied into a block that the
  // caller can keep and release with pdf417_free.
  auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (copy == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  std::memcpy(copy, bytes.data(), bytes.size());
  *data = copy;
  *size = bytes.size();
  return PDF417_OK;
}

int WritePixelsOf(const LaidOutPicture& picture, unsigned char** pixels, size_t* size, int* row_bytes) {
  if (pixels == nullptr) return NullArgument("pixels");
  if (size == nullptr) return NullArgument("size");
  // Required here, although pdf417_symbol_modules lets its row_bytes be NULL.
  if (row_bytes == nullptr) return NullArgument("row_bytes");
  const std::uint64_t stride = PixelRowBytes(picture);
  // Multiplied in 64 bits, so a large picture reaches ZeroedBlock with its true size and is
  // refused there instead of wrapping round. A picture of 600 x 300 pixels has rows of (600 + 7) /
  // 8 = 75 bytes and takes 22500 bytes.
  const std::uint64_t bytes = stride * static_cast<std::uint64_t>(picture.Height());
  std::uint8_t* block = ZeroedBlock(bytes);
  if (block == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  WritePixels(picture, block);
  *pixels = block;
  *size = static_cast<std::size_t>(bytes);
  *row_bytes = static_cast<int>(stride);
  return PDF417_OK;
}
}  // namespace

extern "C" {

pdf417_options* pdf417_options_new(void) {
  Clear();
  auto* options = new (std::nothrow) pdf417_options;
  // The code that Fail returns is dropped: NULL tells the caller that the call failed, and
  // lastError says why.
  if (options == nullptr) Fail(PDF417_ERROR_OUT_OF_MEMORY);
  return options;
}

pdf417_options* pdf417_options_copy(const pdf417_options* options) {
  Clear();
  if (options == nullptr) {
    NullArgument("options");
    return nullptr;
  }
  // The copy is independent of its source: setting an option in one leaves the other as it is, and
  // each needs its own pdf417_options_free.
  auto* copy = new (std::nothrow) pdf417_options(*options);
  if (copy == nullptr) Fail(PDF417_ERROR_OUT_OF_MEMORY);
  return copy;
}

// Deleting NULL does nothing, so a host may free a handle that was never made. The same holds for
// the other handles' free functions.
void pdf417_options_free(pdf417_options* options) { delete options; }

int pdf417_options_set(pdf417_options* options, const char* name, const char* value) {
  return Guarded([&]() -> int {
    if (options == nullptr) return NullArgument("options");
    if (name == nullptr) return NullArgument("name");
    if (value == nullptr) return NullArgument("value");
    std::string message;
    // SetOption words the message, as it knows the option and what it takes. Any status besides
    // the two named here counts as a bad value.
    switch (SetOption(options->options, name, value, message)) {
      case OptionStatus::kOk: return PDF417_OK;
      case OptionStatus::kUnknownName: return Fail(PDF417_ERROR_UNKNOWN_OPTION, message);
      default: return Fail(PDF417_ERROR_INVALID_VALUE, message);
    }
  });
}

// Encoding and layout both happen in MakeSymbol, so a picture that cannot be laid out fails here
// and not in a later write.
int pdf417_encode(const pdf417_options* options, const void* data, size_t size, pdf417_symbol** symbol) {
  return Guarded([&]() -> int {
    if (options == nullptr) return NullArgument("options");
    if (data == nullptr && size > 0) return NullArgument("data");
    if (symbol == nullptr) return NullArgument("symbol");
    // Owns the symbol until every step has succeeded. Only then is it released to the caller, so
    // an error or an exception on the way neither leaks it nor touches `*symbol`.
    std::unique_ptr<pdf417_symbol> made;
    if (const int code = Fail(MakeSymbol(options->options, DataOf(data, size), made))) return code;
    *symbol = made.release();
    return PDF417_OK;
  });
}

void pdf417_symbol_free(pdf417_symbol* symbol) { delete symbol; }

int pdf417_sequence_new(const pdf417_options* options, const void* data, size_t size, pdf417_sequence** sequence) {
  return Guarded([&]() -> int {
    if (options == nullptr) return NullArgument("options");
    if (data == nullptr && size > 0) return NullArgument("data");
    if (sequence == nullptr) return NullArgument("sequence");
    // If memory runs out here, make_unique throws and Guarded turns that into
    // PDF417_ERROR_OUT_OF_MEMORY; no check for NULL is needed.
    auto made = std::make_unique<pdf417_sequence>();
    if (const int code = Fail(MakeSequence(options->options, DataOf(data, size), made->sequence))) return code;
    *sequence = made.release();
    return PDF417_OK;
  });
}

void pdf417_sequence_free(pdf417_sequence* sequence) { delete sequence; }

// The cut was made when the sequence was, so counting encodes nothing.
int pdf417_sequence_count(const pdf417_sequence* sequence, int* count) {
  Clear();
  if (sequence == nullptr) return NullArgument("sequence");
  if (count == nullptr) return NullArgument("count");
  *count = sequence->sequence.cut->Count();
  return PDF417_OK;
}

// Each call makes a new symbol that the caller must free, even for an index asked for before. The
// sequence is only read, which is what lets the symbols be taken in any order.
int pdf417_sequence_symbol(const pdf417_sequence* sequence, int index, pdf417_symbol** symbol) {
  return Guarded([&]() -> int {
    if (sequence == nullptr) return NullArgument("sequence");
    if (symbol == nullptr) return NullArgument("symbol");
    const int count = sequence->sequence.cut->Count();
    // Indexes start at 0: in a sequence of 5 symbols, 0 to 4 are taken and 5 is refused.
    if (index < 0 || index >= count) {
      return Fail(PDF417_ERROR_INVALID_ARGUMENT,
                  "symbol " + std::to_string(index) + " of a sequence of " + Count(count) + " (0 to " +
                      Count(count - 1) + ")");
    }
    std::unique_ptr<pdf417_symbol> made;
    if (const int code = Fail(MakeSequenceSymbol(sequence->sequence, index, made))) return code;
    *symbol = made.release();
    return PDF417_OK;
  });
}

int pdf417_sequence_stream(const pdf417_options* options, pdf417_read_fn read, pdf417_rewind_fn rewind,
                           void* read_context, pdf417_symbol_fn take, void* take_context) {
  return Guarded([&]() -> int {
    // `rewind` is not among the checks, because NULL is a valid choice there: it asks for a single
    // reading.
    if (options == nullptr) return NullArgument("options");
    if (read == nullptr) return NullArgument("read");
    if (take == nullptr) return NullArgument("take");
    // Adapts the caller's C function to the form StreamSequence calls. The symbol and the segment
    // are lent by pointer for the length of that call, and nothing is handed over for the caller
    // to free.
    const TakeSymbol taken = [&](const pdf417_symbol& made, int index, int count,
                                 std::span<const std::uint8_t> segment) -> Status {
      // A non-zero value becomes the code of the failure and so the result of the whole call, even
      // when it equals none of the library's codes. A function that returns the 8 of its failed
      // pdf417_write_file makes the stream return 8.
      if (const int stop = take(take_context, &made, index, count, segment.data(), segment.size()); stop != 0) {
        // The symbol function's own call into the library may have said why.
        const std::string said = lastError;
        return Failure(stop, "the symbol function stopped the sequence at symbol " + Count(index) + " with " +
                                 std::to_string(stop) + (said.empty() ? std::string() : ": " + said));
      }
      // The function may have had a call of its own fail and still returned 0. Without this, that
      // message would be joined to a later stop, or would remain after the stream had succeeded.
      Clear();
      return {};
    };
    return Fail(StreamSequence(options->options, read, rewind, read_context, taken));
  });
}

int pdf417_symbol_info(const pdf417_symbol* symbol, int* rows, int* columns, int* image_width,
                       int* image_height) {
  // The values were stored when the symbol was made, so this reads them without drawing or
  // measuring anything.
  Clear();
  if (symbol == nullptr) return NullArgument("symbol");
  if (rows) *rows = symbol->details.rows;
  if (columns) *columns = symbol->details.columns;
  if (image_width) *image_width = symbol->details.image_width;
  if (image_height) *image_height = symbol->details.image_height;
  return PDF417_OK;
}

// Callers built against the first struct have room for its fields only.
constexpr std::size_t kFirstDetailsSize = offsetof(pdf417_details, recommended_ec_level);
// Twelve int fields take 48 bytes, two doubles bring it to 64 and three more ints to 76, with no
// padding between them. A field added, removed or widened ahead of recommended_ec_level moves that
// offset and stops the build, before it can break callers that rely on the first layout.
static_assert(kFirstDetailsSize == 76, "the first struct ends with macro_count");

int pdf417_symbol_details(const pdf417_symbol* symbol, pdf417_details* details) {
  // The fixed size makes the copy end just before recommended_ec_level, so a caller with the
  // shorter struct has nothing written past its end.
  return pdf417_symbol_details_sized(symbol, details, kFirstDetailsSize);
}

int pdf417_symbol_details_sized(const pdf417_symbol* symbol, pdf417_details* details, size_t size) {
  Clear();
  if (symbol == nullptr) return NullArgument("symbol");
  if (details == nullptr) return NullArgument("details");
  if (size < kFirstDetailsSize) {
    return Fail(PDF417_ERROR_INVALID_ARGUMENT, "a details struct of " + Count(static_cast<long long>(size)) +
                                                   " bytes; the smallest has " +
                                                   Count(static_cast<long long>(kFirstDetailsSize)));
  }
  // The smaller size decides. With 80 bytes the caller gets recommended_ec_level as well, 76 + 4;
  // with more than this struct has, the bytes beyond it stay as the caller left them.
  std::memcpy(details, &symbol->details, std::min(size, sizeof(pdf417_details)));
  return PDF417_OK;
}

// Guarded deals in codes while this call returns a pointer, so the result travels through `made`.
// It stays NULL unless the last step is reached, and the code itself is dropped.
pdf417_picture* pdf417_picture_new(const pdf417_symbol* symbol, const pdf417_options* picture) {
  pdf417_picture* made = nullptr;
  Guarded([&]() -> int {
    if (symbol == nullptr) return NullArgument("symbol");
    // NULL means the geometry stored with the symbol, which gives its own picture again.
    const PictureGeometry geometry = picture != nullptr ? GeometryOf(picture->options) : symbol->geometry;
    auto laid = std::make_unique<pdf417_picture>();
    // The grid is copied into the heap object before the layout, so that what `laid` refers to
    // lives as long as the picture. Laying out symbol->grid instead would leave it dangling once
    // the symbol is freed.
    laid->grid = symbol->grid;
    if (const LayoutStatus status = LayOutPicture(laid->grid, geometry, laid->laid); status != LayoutStatus::kOk) {
      return Fail(LayoutFailure(status, geometry, laid->laid));
    }
    made = laid.release();
    return PDF417_OK;
  });
  return made;
}

void pdf417_picture_free(pdf417_picture* picture) { delete picture; }

int pdf417_picture_size(const pdf417_picture* picture, int* width, int* height) {
  Clear();
  if (picture == nullptr) return NullArgument("picture");
  // The size in pixels as laid out, the same that the writers draw.
  if (width) *width = picture->laid.Width();
  if (height) *height = picture->laid.Height();
  return PDF417_OK;
}

int pdf417_picture_write_file(const pdf417_picture* picture, const char* format, const char* path) {
  return Guarded([&]() -> int {
    if (picture == nullptr) return NullArgument("picture");
    // The same helper serves pdf417_write_file, only with the symbol's own layout, so checks,
    // messages and bytes cannot drift apart between the two.
    return WriteFile(picture->laid, format, path);
  });
}

int pdf417_picture_write_memory(const pdf417_picture* picture, const char* format, unsigned char** data,
                                size_t* size) {
  return Guarded([&]() -> int {
    if (picture == nullptr) return NullArgument("picture");
    return WriteMemory(picture->laid, format, data, size);
  });
}

int pdf417_picture_write_pixels(const pdf417_picture* picture, unsigned char** pixels, size_t* size,
                                int* row_bytes) {
  return Guarded([&]() -> int {
    if (picture == nullptr) return NullArgument("picture");
    return WritePixelsOf(picture->laid, pixels, size, row_bytes);
  });
}

int pdf417_symbol_modules(const pdf417_symbol* symbol, unsigned char** bits, size_t* size, int* rows, int* width,
                          int* row_bytes) {
  Clear();
  if (symbol == nullptr) return NullArgument("symbol");
  if (bits == nullptr) return NullArgument("bits");
  if (size == nullptr) return NullArgument("size");
  const ModuleGrid& grid = symbol->grid;
  // The compact form's trailing space is the quiet zone's, not a module.
  const int modules = symbol->details.row_modules;
  // Rounded up to whole bytes: three columns in the full form give 17 x 3 + 69 = 120 modules and
  // 15 bytes, four give 137 modules and 18 bytes, the last with 7 unused bits.
  const int stride = (modules + 7) / 8;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(grid.rows);
  // Not zeroed, unlike the pixel block, so CopyRows has to write every byte, the unused bits at
  // the end of each row included.
  auto* block = static_cast<std::uint8_t*>(std::malloc(bytes));
  if (block == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  grid.CopyRows(modules, static_cast<std::size_t>(stride), block);
  *bits = block;
  *size = bytes;
  // Symbol rows, not pixel rows: each counts once, whatever its height in the picture.
  if (rows) *rows = grid.rows;
  if (width) *width = modules;
  if (row_bytes) *row_bytes = stride;
  return PDF417_OK;
}

int pdf417_symbol_codewords(const pdf417_symbol* symbol, unsigned short** codewords, size_t* count) {
  Clear();
  if (symbol == nullptr) return NullArgument("symbol");
  if (codewords == nullptr) return NullArgument("codewords");
  if (count == nullptr) return NullArgument("count");
  // Only the first codewordCount entries of the symbol's store are codewords of this symbol; the
  // copy stops there.
  const auto n = static_cast<std::size_t>(symbol->codewords.codewordCount);
  // A codeword is at most 928, so an unsigned short holds it with room to spare.
  auto* block = static_cast<unsigned short*>(std::malloc(n * sizeof(unsigned short)));
  if (block == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  std::copy_n(symbol->codewords.codewords.begin(), n, block);
  *codewords = block;
  *count = n;
  return PDF417_OK;
}

int pdf417_write_file(const pdf417_symbol* symbol, const char* format, const char* path) {
  return Guarded([&]() -> int {
    if (symbol == nullptr) return NullArgument("symbol");
    // The layout was made along with the symbol, so writing the same symbol repeatedly, in several
    // formats, does not lay it out again.
    return WriteFile(symbol->picture, format, path);
  });
}

int pdf417_write_memory(const pdf417_symbol* symbol, const char* format, unsigned char** data, size_t* size) {
  return Guarded([&]() -> int {
    if (symbol == nullptr) return NullArgument("symbol");
    return WriteMemory(symbol->picture, format, data, size);
  });
}

int pdf417_write_pixels(const pdf417_symbol* symbol, unsigned char** pixels, size_t* size, int* row_bytes) {
  return Guarded([&]() -> int {
    if (symbol == nullptr) return NullArgument("symbol");
    return WritePixelsOf(symbol->picture, pixels, size, row_bytes);
  });
}

// For the blocks of the memory, pixel, module and codeword calls, which come from malloc or
// calloc. Handles are made with new and must go to their own free functions instead. NULL is
// allowed.
void pdf417_free(void* data) { std::free(data); }

// Returns literals and leaves lastError alone, so a host may ask for the general text and the
// particular message in either order.
const char* pdf417_error_text(int code) {
  switch (code) {
    case PDF417_OK: return "no error";
    case PDF417_ERROR_INVALID_ARGUMENT: return "invalid argument";
    case PDF417_ERROR_UNKNOWN_OPTION: return "unknown option";
    case PDF417_ERROR_INVALID_VALUE: return "invalid option value";
    case PDF417_ERROR_DATA_TOO_LONG: return "the data does not fit one symbol";
    case PDF417_ERROR_IMAGE_TOO_SMALL: return "the symbol is larger than the image";
    case PDF417_ERROR_MODULE_TOO_SMALL: return "a module or a row is less than one pixel";
    case PDF417_ERROR_IMAGE_TOO_LARGE: return "the image is too large";
    case PDF417_ERROR_CANNOT_WRITE: return "cannot write the file";
    case PDF417_ERROR_OUT_OF_MEMORY: return "out of memory";
    case PDF417_ERROR_UNKNOWN_FORMAT: return "unknown format";
    case PDF417_ERROR_EMPTY_DATA: return "no data";
    case PDF417_ERROR_DATA_NOT_ENCODABLE: return "the data cannot be encoded with the chosen compaction";
    case PDF417_ERROR_CANNOT_READ: return "cannot read the data";
    // Also reached by the values that a symbol function returned to stop a stream, which can be
    // any number.
    default: return "unknown error";
  }
}

// Does not clear the message, so asking twice gives the same text.
const char* pdf417_last_error(void) { return lastError.c_str(); }

// The option catalogue, the format of a name and the version: what the tool
// and the bindings ask instead of keeping copies of their own.

const char* pdf417_option_name(int index) {
  const auto catalogue = OptionCatalogue();
  // Running past the end is the normal way for a caller's loop to finish, so it gives NULL without
  // recording an error.
  if (index < 0 || static_cast<std::size_t>(index) >= catalogue.size()) return nullptr;
  return catalogue[static_cast<std::size_t>(index)].name.data();
}

int pdf417_option_info_get(int index, pdf417_option_info* info) {
  Clear();
  if (info == nullptr) return NullArgument("info");
  // `size` is read before anything is written, so the caller must set it beforehand. A larger
  // value is accepted, and the bytes beyond this struct are not touched.
  if (info->size < sizeof(pdf417_option_info)) {
    return Fail(PDF417_ERROR_INVALID_ARGUMENT, "info->size is " + std::to_string(info->size) + "; set it to " +
                                                   std::to_string(sizeof(pdf417_option_info)));
  }
  const auto catalogue = OptionCatalogue();
  if (index < 0 || static_cast<std::size_t>(index) >= catalogue.size()) {
    return Fail(PDF417_ERROR_INVALID_ARGUMENT, "option " + std::to_string(index) + " of " +
                                                   std::to_string(catalogue.size()) + " (0 to " +
                                                   std::to_string(catalogue.size() - 1) + ")");
  }
  // The catalogue's texts are literals, each ending in a zero byte.
  const OptionEntry& entry = catalogue[static_cast<std::size_t>(index)];
  // The caller gets pointers into the catalogue, not copies, and has nothing to free.
  info->name = entry.name.data();
  info->type = entry.type.data();
  info->values = entry.values.data();
  info->default_value = entry.defaultValue.data();
  info->help = entry.help.data();
  info->picture = entry.picture ? 1 : 0;
  return PDF417_OK;
}

int pdf417_options_get(const pdf417_options* options, const char* name, char* buffer, size_t size) {
  return Guarded([&]() -> int {
    if (options == nullptr) return NullArgument("options");
    if (name == nullptr) return NullArgument("name");
    if (buffer == nullptr) return NullArgument("buffer");
    // The name is looked up before the buffer's size matters, so an unknown option is reported as
    // such even with a buffer of 0 bytes.
    const OptionEntry* entry = FindOption(name);
    if (entry == nullptr) {
      std::string message;
      Options scratch;
      SetOption(scratch, name, "", message);  // the message of an unknown name, worded once
      return Fail(PDF417_ERROR_UNKNOWN_OPTION, message);
    }
    const std::string value = entry->get(options->options);
    // Equal sizes are refused too, because the terminating zero needs a byte: "auto" has 4
    // characters and needs 5. The value is never cut short, since a shortened number could pass
    // for a real one.
    if (value.size() >= size) {
      if (size > 0) buffer[0] = '\0';
      return Fail(PDF417_ERROR_INVALID_ARGUMENT, std::string(entry->name) + " needs a buffer of " +
                                                     std::to_string(value.size() + 1) + " bytes, not " +
                                                     std::to_string(size));
    }
    // One byte more than the length, to take the zero along.
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return PDF417_OK;
  });
}

int pdf417_format_from_path(const char* path, const char** format) {
  Clear();
  if (path == nullptr) return NullArgument("path");
  if (format == nullptr) return NullArgument("format");
  const std::string_view p = path;
  const std::size_t slash = p.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? p : p.substr(slash + 1);
  // Searched in the last component only, so the dot of a directory does not count: "out.d/code"
  // has no extension. The last dot decides, "a.b.png" asking for png, and a name that ends in its
  // dot, as "label.", counts as having none.
  const std::size_t dot = base.find_last_of('.');
  // A name that only starts with a dot (".png", a hidden file) has none.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == base.size()) {
    *format = nullptr;
    // A missing extension is no failure here; FormatOf, which needs a format, makes it one.
    return PDF417_OK;
  }
  const std::string_view extension = base.substr(dot + 1);
  if (const std::optional<PictureFormat> named = PictureFormatNamed(extension)) {
    // Gives the library's own spelling, not a pointer into the path, so it outlives the caller's
    // string.
    return *format = PictureFormatName(*named), PDF417_OK;
  }
  const std::string shown(extension.substr(0, 16));
  return Fail(PDF417_ERROR_UNKNOWN_FORMAT, "unknown format " + Quoted(shown.c_str()) + " in the name " +
                                               Quoted(path) + "; bmp, wmf, emf, png or svg");
}

const char* pdf417_version(void) { return PDF417_VERSION_STRING; }

}  // extern "C"
