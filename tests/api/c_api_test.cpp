// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The C API's contract, through the shared library: what each option does to
// the symbol, each error code and its words, nulls, and failures that change
// nothing.
#include "support/sanitizer.h"
#include "pdf417/pdf417.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/c_api_options.h"
#include "support/decode.h"

namespace {

using pdf417::testing::ReadFileBytes;
using pdf417::testing::TempDir;
using pdf417::testing::WriteFileBytes;

using pdf417::testing::MakeOptions;
using pdf417::testing::OptionsPtr;
using pdf417::testing::Settings;
using pdf417::testing::SymbolPtr;

// The checks here do not stop the test, since gtest's fatal ASSERT macros work only in functions
// returning void. After a failed encode the result can therefore hold null, and a caller that goes
// on to use the symbol has to test it first. The returned SymbolPtr owns the symbol.
SymbolPtr Encode(const pdf417_options* options, const std::string& data) {
  pdf417_symbol* symbol = nullptr;
  EXPECT_EQ(pdf417_encode(options, data.data(), data.size(), &symbol), PDF417_OK) << pdf417_last_error();
  return SymbolPtr(symbol);
}

// The struct starts zeroed, so after a failed call the checks that follow compare against zeros
// and not against stray memory.
pdf417_details Details(const pdf417_symbol* symbol) {
  pdf417_details details{};
  EXPECT_EQ(pdf417_symbol_details(symbol, &details), PDF417_OK);
  return details;
}

// Its length counts: in byte compaction the 24 bytes take 20 codewords, and with the length
// codeword and the latch 22. Eight of error correction make 30, which is 15 rows of 2 columns and
// so the 214 x 113 pixels that the image_too_small row expects. Another message needs new numbers
// there.
const std::string kMessage = "PDF417 through the C API";

// Each option as the symbol shows it: the defaults give 2-pixel modules,
// 7-pixel rows (0.07 cm, ratio 3, 96 dpi) and a quiet zone of 2 modules.
struct Effect {
  const char* name;
  // Applied in this order to fresh options; what is not listed keeps its default.
  std::vector<std::pair<const char*, const char*>> settings;
  // A plain function pointer, so the lambdas in the table cannot capture anything; they judge by
  // the details alone.
  bool (*holds)(const pdf417_details&);
};
// gtest finds this by argument-dependent lookup and prints the row's name in its messages in place
// of the struct's raw bytes.
void PrintTo(const Effect& row, std::ostream* out) { *out << row.name; }

// Pixel sizes are cut down to whole pixels, and the row height comes from the uncut module width.
// At the defaults 0.07 cm x 96 / 2.54 is 2.65, so 2 pixels, and three times 2.65 is 7.94, so 7
// pixels, not 3 x 2 = 6. With ratio 5 the row is 13.2, so 13. A module-width given in pixels is
// the base itself: 3 x 2.5 = 7.5 gives 7. Level n has 2 to the power n + 1 error-correction
// codewords: 64 at level 5, 2 at level 0.
const Effect kEffects[] = {
    {"defaults", {},
     [](const pdf417_details& d) {
       // A row is 17 modules for each column plus 69 that do not depend on the columns, or 36 in a
       // compact symbol. The 4 is the quiet zone of 2 modules on both sides. Upright it is counted
       // in pixels, 2 x 2 x 2 = 8, as rows are not measured in modules.
       return d.module_width == 2 && d.row_height == 7 && d.quiet_zone == 2 && d.ec_level == 2 &&
              d.image_width == (17 * d.columns + 69 + 4) * 2 && d.image_height == d.rows * 7 + 8 &&
              d.dpi == 96 && d.x_dimension == 0.07 && d.orientation == 0 && d.columns_asked == 0;
     }},
    {"ec_level", {{"ec-level", "5"}}, [](const pdf417_details& d) { return d.ec_level == 5 && d.ec_codewords == 64; }},
    {"ec_level_0", {{"ec-level", "0"}}, [](const pdf417_details& d) { return d.ec_level == 0 && d.ec_codewords == 2; }},
    {"columns", {{"columns", "7"}}, [](const pdf417_details& d) { return d.columns == 7 && d.columns_asked == 7; }},
    {"min_rows", {{"min-rows", "40"}}, [](const pdf417_details& d) { return d.rows == 40; }},
    {"compact", {{"compact", "true"}, {"columns", "3"}},
     [](const pdf417_details& d) { return d.image_width == (17 * 3 + 36 + 4) * 2; }},
    {"orientation", {{"orientation", "90"}, {"columns", "3"}},
     [](const pdf417_details& d) {
       // A quarter turn swaps the two formulas: the 17 x 3 + 69 + 4 = 124 modules now run down the
       // image, 248 pixels, and the rows make up its width.
       return d.orientation == 90 && d.image_height == (17 * 3 + 69 + 4) * 2 && d.image_width == d.rows * 7 + 8;
     }},
    {"size", {{"size", "600x300"}},
     [](const pdf417_details& d) { return d.image_width == 600 && d.image_height == 300 && d.quiet_zone == 0; }},
    {"quiet_zone", {{"quiet-zone", "5"}, {"columns", "3"}},
     [](const pdf417_details& d) { return d.quiet_zone == 5 && d.image_width == (17 * 3 + 69 + 10) * 2; }},
    {"x_dimension", {{"x-dimension", "0.1"}},
     [](const pdf417_details& d) { return d.module_width == 3 && d.row_height == 11 && d.x_dimension == 0.1; }},
    // 0.0254 cm at 100 dpi is one pixel, though the product is a hair below 1.
    {"x_dimension_whole", {{"x-dimension", "0.0254"}, {"dpi", "100"}},
     [](const pdf417_details& d) { return d.module_width == 1 && d.row_height == 3; }},
    {"dpi", {{"dpi", "300"}}, [](const pdf417_details& d) { return d.module_width == 8 && d.row_height == 24 && d.dpi == 300; }},
    {"module_width", {{"module-width", "4"}},
     [](const pdf417_details& d) { return d.module_width == 4 && d.row_height == 12 && d.x_dimension == 0; }},
    {"row_height", {{"row-height", "5"}}, [](const pdf417_details& d) { return d.module_width == 2 && d.row_height == 5; }},
    {"ratio", {{"ratio", "5"}}, [](const pdf417_details& d) { return d.row_height == 13; }},
    {"ratio_of_module_width", {{"module-width", "3"}, {"ratio", "2.5"}},
     [](const pdf417_details& d) { return d.module_width == 3 && d.row_height == 7; }},
};

class EffectTest : public ::testing::TestWithParam<Effect> {};

// Sets the row's options one by one, encodes the common message and hands the details to the row's
// own predicate. Two checks then hold for all rows alike: the codeword sum, and the agreement of
// the short info call with the full details.
TEST_P(EffectTest, TheSymbolShowsIt) {
  OptionsPtr options(pdf417_options_new());
  for (auto [name, value] : GetParam().settings) {
    ASSERT_EQ(pdf417_options_set(options.get(), name, value), PDF417_OK) << pdf417_last_error();
  }
  const SymbolPtr symbol = Encode(options.get(), kMessage);
  // Encode only records a failure, so the test has to stop here before the null symbol is used.
  ASSERT_TRUE(symbol);
  const pdf417_details d = Details(symbol.get());
  EXPECT_TRUE(GetParam().holds(d)) << "rows " << d.rows << ", columns " << d.columns << ", module "
                                   << d.module_width << ", row " << d.row_height << ", image "
                                   << d.image_width << " x " << d.image_height;
  // The matrix has no empty cell: what data and error correction leave over is filled with pad
  // codewords.
  EXPECT_EQ(d.data_codewords + d.pad_codewords + d.ec_codewords, d.rows * d.columns);
  int rows = 0, columns = 0, width = 0, height = 0;
  ASSERT_EQ(pdf417_symbol_info(symbol.get(), &rows, &columns, &width, &height), PDF417_OK);
  EXPECT_EQ(std::vector({rows, columns, width, height}),
            std::vector({d.rows, d.columns, d.image_width, d.image_height}));
}

// The name becomes part of the test's name, so it must be unique in its table and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(CApi, EffectTest, ::testing::ValuesIn(kEffects),
                         [](const auto& row) { return std::string(row.param.name); });

// Every code, reached through the calls that give it, with its particulars.
struct Failure {
  const char* name;
  int code;
  // Returns the code of the call under test, whose message must still be the thread's last error
  // when the function returns.
  std::function<int(const TempDir&)> call;
  // The first "*" stands for the path of the test's temporary folder, which is not known until the
  // test runs.
  const char* words;  // what pdf417_last_error says; after a "~", a part of it
};
void PrintTo(const Failure& row, std::ostream* out) { *out << row.name; }

// The symbol and the options are freed before the test reads pdf417_last_error, so the rows that
// use this also rely on the frees leaving the message alone. After a failure the pointer is still
// null, which pdf417_symbol_free accepts.
int EncodeWith(const Settings& settings, const std::string& data) {
  OptionsPtr options = MakeOptions(settings);
  pdf417_symbol* symbol = nullptr;
  const int code = pdf417_encode(options.get(), data.data(), data.size(), &symbol);
  pdf417_symbol_free(symbol);
  return code;
}

// The encoding has to succeed, or Encode records a failure of its own; the code returned is that
// of the write alone. A null or empty format leaves the choice to the path's extension.
int WriteWith(const Settings& settings, const char* format,
              const std::string& path) {
  OptionsPtr options = MakeOptions(settings);
  SymbolPtr symbol = Encode(options.get(), kMessage);
  return pdf417_write_file(symbol.get(), format, path.c_str());
}

// A write that stops part-way, as on a full disk: the file-size limit does
// that for root too, with SIGXFSZ ignored so that the write fails with EFBIG.
int WriteCutShort(const std::string& path) {
  rlimit saved{};
  // No row expects -1, so a limit that cannot be read or set shows up as a wrong code.
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return -1;
  rlimit limited = saved;
  // Only the soft limit goes down, because a process without privileges could not raise a lowered
  // hard limit again. The picture must be larger than these 64 bytes for its write to fail.
  limited.rlim_cur = 64;
  // By default SIGXFSZ ends the process, and the whole test run with it.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  if (setrlimit(RLIMIT_FSIZE, &limited) != 0) return -1;
  const int code = WriteWith({}, nullptr, path);
  // The limit applies to the whole process, so it is lifted as soon as the write returns, and
  // before the signal gets its old handling back.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  return code;
}

// A symbol has 928 codewords at most, so 864 are left for data at level 5, 416 at level 8 and 926
// at level 0. Byte compaction packs 6 bytes into 5 codewords, takes one for each byte left over,
// and adds a length codeword and a latch. 2,000 bytes are 333 groups and 2 bytes: 1,665 + 2 + 2 =
// 1,669. 1,109 bytes are 184 groups and 5 bytes: 920 + 5 + 2 = 927, one too many.
const Failure kFailures[] = {
    {"invalid_argument", PDF417_ERROR_INVALID_ARGUMENT,
     [](const TempDir&) { return pdf417_options_set(nullptr, "ec-level", "1"); }, "options is NULL"},
    {"unknown_option", PDF417_ERROR_UNKNOWN_OPTION,
     [](const TempDir&) {
       OptionsPtr options(pdf417_options_new());
       return pdf417_options_set(options.get(), "colour", "red");
     },
     "unknown option colour"},
    {"invalid_value", PDF417_ERROR_INVALID_VALUE,
     [](const TempDir&) {
       OptionsPtr options(pdf417_options_new());
       return pdf417_options_set(options.get(), "ec-level", "9");
     },
     "ec-level: 9 is not 0 to 8 or auto"},
    {"data_too_long", PDF417_ERROR_DATA_TOO_LONG,
     [](const TempDir&) { return EncodeWith({{"ec-level", "5"}, {"compaction", "byte"}}, std::string(2000, 'x')); },
     "1,669 data codewords needed, 864 at most at error-correction level 5; the macro option spreads it over 2 symbols"},
    {"data_too_long_at_level", PDF417_ERROR_DATA_TOO_LONG,
     [](const TempDir&) { return EncodeWith({{"ec-level", "8"}, {"compaction", "byte"}}, std::string(500, 'x')); },
     "419 data codewords needed, 416 at most at error-correction level 8; the macro option spreads it over 2 symbols"},
    {"data_past_any_symbol", PDF417_ERROR_DATA_TOO_LONG,
     [](const TempDir&) { return EncodeWith({{"ec-level", "0"}}, std::string(PDF417_MAX_DATA + 1, '1')); },
     "2,711 bytes of data; no symbol holds more than 2,710; the macro option spreads larger data over a sequence"},
    // Not read at all: a size past the largest with no memory behind it.
    {"data_not_read_past_any_symbol", PDF417_ERROR_DATA_TOO_LONG,
     [](const TempDir&) {
       OptionsPtr options(pdf417_options_new());
       pdf417_symbol* symbol = nullptr;
       return pdf417_encode(options.get(), "x", std::size_t{1} << 40, &symbol);
     },
     "1,099,511,627,776 bytes of data; no symbol holds more than 2,710; the macro option spreads larger data over a "
     "sequence"},
    {"one_byte_past_level_0", PDF417_ERROR_DATA_TOO_LONG,
     [](const TempDir&) { return EncodeWith({{"ec-level", "0"}, {"compaction", "byte"}}, std::string(1109, 'x')); },
     "927 data codewords needed, 926 at most at error-correction level 0; the macro option spreads it over 2 symbols"},
    {"data_too_long_for_the_rows", PDF417_ERROR_DATA_TOO_LONG,
     [](const TempDir&) { return EncodeWith({{"columns", "30"}, {"min-rows", "90"}, {"compaction", "byte"}}, "x"); },
     "~but not in whole rows of the columns and minimum rows asked for: 928 codewords at most"},
    {"image_too_small", PDF417_ERROR_IMAGE_TOO_SMALL,
     [](const TempDir&) { return EncodeWith({{"size", "100x50"}, {"columns", "2"}, {"compaction", "byte"}}, kMessage); },
     "the symbol with its quiet zone is 214 x 113 pixels, the image 100 x 50"},
    {"module_too_small", PDF417_ERROR_MODULE_TOO_SMALL,
     [](const TempDir&) { return EncodeWith({{"x-dimension", "0.02"}}, kMessage); },
     "a module would be 0.76 pixels wide and a row 2.27 pixels high at 96 dpi; each needs one pixel at least"},
    {"row_too_small", PDF417_ERROR_MODULE_TOO_SMALL,
     [](const TempDir&) { return EncodeWith({{"ratio", "0.3"}}, kMessage); },
     "a module would be 2.65 pixels wide and a row 0.79 pixels high at 96 dpi; each needs one pixel at least"},
    {"image_too_large", PDF417_ERROR_IMAGE_TOO_LARGE,
     [](const TempDir&) { return EncodeWith({{"x-dimension", "10"}, {"dpi", "10000"}}, kMessage); },
     "a module would be 39,370 pixels wide and a row 118,110 pixels high"},
    {"image_too_large_for_wmf", PDF417_ERROR_IMAGE_TOO_LARGE,
     [](const TempDir& dir) {
       // The encoding succeeds and only the metafile refuses. The width is (17 x 30 + 69 + 4) x
       // 100 = 58,300 pixels; the height is 3 rows of 300 and a quiet zone of 400, so 1,300.
       return WriteWith({{"module-width", "100"}, {"columns", "30"}}, "wmf", dir.File("x.wmf"));
     },
     "the image is 58,300 x 1,300 pixels; a Windows metafile holds 32,767 at most each way"},
    {"write_cut_short", PDF417_ERROR_CANNOT_WRITE,
     [](const TempDir& dir) { return WriteCutShort(dir.File("new.png")); },
     "cannot write '*/new.png': File too large"},
    {"write_cut_short_over_an_old_file", PDF417_ERROR_CANNOT_WRITE,
     [](const TempDir& dir) {
       // Written before the limit goes down. With a file already at the path, the message gains
       // its last clause, which the row for a new file does not have.
       WriteFileBytes(dir.File("old.png"), {'o', 'l', 'd'});
       return WriteCutShort(dir.File("old.png"));
     },
     "cannot write '*/old.png': File too large; the old file stays as it was"},
    {"cannot_write", PDF417_ERROR_CANNOT_WRITE,
     [](const TempDir& dir) { return WriteWith({}, nullptr, dir.File("missing/x.png")); },
     "~/missing/x.png\": cannot open the folder '"},
    {"unknown_format", PDF417_ERROR_UNKNOWN_FORMAT,
     [](const TempDir& dir) { return WriteWith({}, "GIF", dir.File("x.png")); },
     "unknown format \"GIF\"; bmp, wmf, emf, png or svg"},
    {"no_extension", PDF417_ERROR_UNKNOWN_FORMAT,
     [](const TempDir& dir) { return WriteWith({}, "", dir.File("x.d/symbol")); },
     "no format given, and \"*/x.d/symbol\" has no extension to take it from"},
    {"empty_data", PDF417_ERROR_EMPTY_DATA, [](const TempDir&) { return EncodeWith({}, ""); },
     "no data to encode; allow-empty makes a symbol without any"},
    {"not_numeric", PDF417_ERROR_DATA_NOT_ENCODABLE,
     [](const TempDir&) { return EncodeWith({{"compaction", "numeric"}}, "12a4"); },
     "the byte 0x61 at offset 2 has no place in numeric compaction"},
};

class FailureTest : public ::testing::TestWithParam<Failure> {};

// Makes the row's call, then compares the message it left. The call has to come first, since
// pdf417_last_error speaks of the latest one.
TEST_P(FailureTest, GivesItsCodeAndSaysWhy) {
  const Failure& c = GetParam();
  TempDir dir;
  EXPECT_EQ(c.call(dir), c.code);
  std::string expected = c.words;
  const std::size_t star = expected.find('*');
  // Done before the "~" is looked at, so a row may use both marks. Only the first star is
  // replaced.
  if (star != std::string::npos) expected.replace(star, 1, dir.path());
  if (expected.starts_with("~")) {
    // The "~" itself is cut off; the rest may stand anywhere in the message, for texts whose other
    // parts the row does not fix.
    EXPECT_NE(std::string(pdf417_last_error()).find(expected.substr(1)), std::string::npos) << pdf417_last_error();
  } else {
    EXPECT_EQ(pdf417_last_error(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(CApi, FailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CApi, EachCodeHasItsLine) {
  // The last two numbers belong to no code and stand for values outside the range on either side.
  // A new code numbered 14 would need the row for 14 changed.
  const std::pair<int, const char*> texts[] = {
      {PDF417_OK, "no error"},
      {PDF417_ERROR_INVALID_ARGUMENT, "invalid argument"},
      {PDF417_ERROR_UNKNOWN_OPTION, "unknown option"},
      {PDF417_ERROR_INVALID_VALUE, "invalid option value"},
      {PDF417_ERROR_DATA_TOO_LONG, "the data does not fit one symbol"},
      {PDF417_ERROR_IMAGE_TOO_SMALL, "the symbol is larger than the image"},
      {PDF417_ERROR_MODULE_TOO_SMALL, "a module or a row is less than one pixel"},
      {PDF417_ERROR_IMAGE_TOO_LARGE, "the image is too large"},
      {PDF417_ERROR_CANNOT_WRITE, "cannot write the file"},
      {PDF417_ERROR_OUT_OF_MEMORY, "out of memory"},
      {PDF417_ERROR_UNKNOWN_FORMAT, "unknown format"},
      {PDF417_ERROR_EMPTY_DATA, "no data"},
      {PDF417_ERROR_DATA_NOT_ENCODABLE, "the data cannot be encoded with the chosen compaction"},
      {PDF417_ERROR_CANNOT_READ, "cannot read the data"},
      {14, "unknown error"},
      {-1, "unknown error"},
  };
  for (auto [code, text] : texts) EXPECT_STREQ(pdf417_error_text(code), text) << code;
}

using pdf417::testing::UnderSanitizer;

// Memory that runs out is a code, not a crash: a child process with a small
// address space asks for the largest picture.
TEST(CApi, OutOfMemoryIsACode) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
  // The picture has 10,000,000,000 pixels, exactly the max-pixels set beside it, so the encoder
  // lets it through. Even at one bit for each pixel it takes 1.25 GB, far more than the child may
  // map.
  OptionsPtr options = MakeOptions({{"size", "100000x100000"}, {"max-pixels", "10000000000"}});
  // Encoded in the parent, before the limit, so that in the child only the write can run short.
  SymbolPtr symbol = Encode(options.get(), kMessage);
  // A child, because the address-space limit would otherwise stay with the rest of the test run.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 512 MiB, as both the soft and the hard limit.
    const rlimit limit{512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &limit);
    unsigned char* data = nullptr;
    std::size_t size = 0;
    const int code = pdf417_write_memory(symbol.get(), "bmp", &data, &size);
    const bool said = std::string(pdf417_last_error()) == "out of memory";
    // A failed EXPECT in the child would never reach the parent's results, so the exit status
    // carries the verdict. _exit skips the exit handlers and the flushing of buffers copied from
    // the parent.
    _exit(code == PDF417_ERROR_OUT_OF_MEMORY && data == nullptr && said ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal fails WIFEXITED, so a crash is told apart from a wrong code, which
  // exits with 1.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A null wherever a pointer is needed: a code, never a crash, and the output
// arguments as they were.
TEST(CApi, NullPointersAreInvalidArguments) {
  OptionsPtr options(pdf417_options_new());
  SymbolPtr symbol = Encode(options.get(), kMessage);
  pdf417_symbol* none = nullptr;
  unsigned char* data = nullptr;
  // Not zero, so that a call which clears the size before checking its arguments is noticed.
  std::size_t size = 7;
  int rowBytes = 0;
  pdf417_details details{};
  const struct {
    const char* what;
    std::function<int()> call;
  } calls[] = {
      {"set options", [&] { return pdf417_options_set(nullptr, "ec-level", "1"); }},
      {"set name", [&] { return pdf417_options_set(options.get(), nullptr, "1"); }},
      {"set value", [&] { return pdf417_options_set(options.get(), "ec-level", nullptr); }},
      {"encode options", [&] { return pdf417_encode(nullptr, "x", 1, &none); }},
      {"encode data", [&] { return pdf417_encode(options.get(), nullptr, 1, &none); }},
      {"encode symbol", [&] { return pdf417_encode(options.get(), "x", 1, nullptr); }},
      {"info symbol", [&] { return pdf417_symbol_info(nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"details symbol", [&] { return pdf417_symbol_details(nullptr, &details); }},
      {"details details", [&] { return pdf417_symbol_details(symbol.get(), nullptr); }},
      {"file symbol", [&] { return pdf417_write_file(nullptr, "png", "x.png"); }},
      {"file path", [&] { return pdf417_write_file(symbol.get(), "png", nullptr); }},
      {"file empty path", [&] { return pdf417_write_file(symbol.get(), "png", ""); }},
      {"memory symbol", [&] { return pdf417_write_memory(nullptr, "png", &data, &size); }},
      {"memory data", [&] { return pdf417_write_memory(symbol.get(), "png", nullptr, &size); }},
      {"memory size", [&] { return pdf417_write_memory(symbol.get(), "png", &data, nullptr); }},
      {"pixels symbol", [&] { return pdf417_write_pixels(nullptr, &data, &size, &rowBytes); }},
      {"pixels pixels", [&] { return pdf417_write_pixels(symbol.get(), nullptr, &size, &rowBytes); }},
      {"pixels size", [&] { return pdf417_write_pixels(symbol.get(), &data, nullptr, &rowBytes); }},
      {"pixels row bytes", [&] { return pdf417_write_pixels(symbol.get(), &data, &size, nullptr); }},
  };
  // The outputs are shared by all the calls and checked once after the loop, so a change made by
  // one of them shows there without naming it.
  for (const auto& c : calls) {
    EXPECT_EQ(c.call(), PDF417_ERROR_INVALID_ARGUMENT) << c.what;
    EXPECT_NE(std::string(pdf417_last_error()), "") << c.what;
  }
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 7u);
  // The copy returns a pointer and has no code to give: null is the failure, and the last error
  // holds the reason.
  EXPECT_EQ(pdf417_options_copy(nullptr), nullptr);
  EXPECT_STREQ(pdf417_last_error(), "options is NULL");
  // The frees take a null as free() does.
  pdf417_options_free(nullptr);
  pdf417_symbol_free(nullptr);
  pdf417_free(nullptr);
  // A null format takes the path's extension; no data with size 0 is empty data.
  TempDir dir;
  EXPECT_EQ(pdf417_write_file(symbol.get(), nullptr, dir.File("x.png").c_str()), PDF417_OK);
  EXPECT_EQ(pdf417_encode(options.get(), nullptr, 0, &none), PDF417_ERROR_EMPTY_DATA);
}

// A refused value leaves every option as it was: the symbol made after it is
// the symbol made before.
TEST(CApi, ARefusedValueChangesNoOption) {
  // None of these is a default, so a refusal that reset the options would show as well.
  OptionsPtr options = MakeOptions({{"ec-level", "4"}, {"columns", "5"}, {"size", "400x200"}, {"ratio", "4"}});
  // Taken before the refused calls, as the record of what the options were.
  OptionsPtr before(pdf417_options_copy(options.get()));
  // The width in "300x" is good and the height is missing, so this catches a parser that stores
  // the first half before it refuses the second.
  EXPECT_EQ(pdf417_options_set(options.get(), "size", "300x"), PDF417_ERROR_INVALID_VALUE);
  EXPECT_EQ(pdf417_options_set(options.get(), "sizes", "300x200"), PDF417_ERROR_UNKNOWN_OPTION);
  EXPECT_EQ(pdf417_options_set(options.get(), nullptr, "300x200"), PDF417_ERROR_INVALID_ARGUMENT);
  unsigned char* a = nullptr;
  unsigned char* b = nullptr;
  std::size_t aSize = 0, bSize = 0;
  SymbolPtr now = Encode(options.get(), kMessage), then = Encode(before.get(), kMessage);
  ASSERT_EQ(pdf417_write_memory(now.get(), "svg", &a, &aSize), PDF417_OK);
  ASSERT_EQ(pdf417_write_memory(then.get(), "svg", &b, &bSize), PDF417_OK);
  // Compared by size and content, byte for byte, as the pictures stand for all the options
  // together.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(a), aSize), std::string(reinterpret_cast<char*>(b), bSize));
  pdf417_free(a);
  pdf417_free(b);
}

// A copy is a value: changing it leaves the original alone.
TEST(CApi, ACopyIsIndependent) {
  OptionsPtr options = MakeOptions({{"columns", "4"}});
  OptionsPtr copy(pdf417_options_copy(options.get()));
  ASSERT_EQ(pdf417_options_set(copy.get(), "columns", "9"), PDF417_OK);
  // The temporary symbol lives to the end of the full expression, and Details returns a copy, so
  // the column count is read while the symbol still exists.
  EXPECT_EQ(Details(Encode(options.get(), kMessage).get()).columns, 4);
  EXPECT_EQ(Details(Encode(copy.get(), kMessage).get()).columns, 9);
}

// A failed write leaves the file there as it was and no temporary beside it;
// a failed encode leaves the caller's symbol pointer alone.
TEST(CApi, AFailedCallLeavesTheTargetAsItWas) {
  TempDir dir;
  const std::string path = dir.File("kept.wmf");
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  WriteFileBytes(path, old);
  // Two failures at different points: here the format, taken from .wmf, is known but the picture
  // is too large for it; in the next call the format itself is refused.
  EXPECT_EQ(WriteWith({{"module-width", "100"}, {"columns", "30"}}, nullptr, path), PDF417_ERROR_IMAGE_TOO_LARGE);
  EXPECT_EQ(WriteWith({}, "tiff", path), PDF417_ERROR_UNKNOWN_FORMAT);
  EXPECT_EQ(ReadFileBytes(path), old);

  // A folder in the way: the rename fails after the whole file was written.
  const std::string folder = dir.File("folder.png");
  std::filesystem::create_directory(folder);
  // With a file inside, the folder cannot be removed as an empty one to make way, and its content
  // can be checked afterwards.
  WriteFileBytes(folder + "/inside", old);
  EXPECT_EQ(WriteWith({}, nullptr, folder), PDF417_ERROR_CANNOT_WRITE);
  EXPECT_EQ(ReadFileBytes(folder + "/inside"), old);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives no set order. A temporary file left behind by any of the failed
  // writes would be an extra name in the list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.png", "kept.wmf"}));

  // Too small for any symbol at the default module size: even one column needs 17 + 69 + 4 = 90
  // modules, 180 pixels.
  OptionsPtr options = MakeOptions({{"size", "10x10"}});
  // Any address that is not null will do. It is only compared, never dereferenced or freed, and
  // shows a pointer set to null as well as one set to a symbol.
  auto* marker = reinterpret_cast<pdf417_symbol*>(&names);
  pdf417_symbol* symbol = marker;
  EXPECT_EQ(pdf417_encode(options.get(), "x", 1, &symbol), PDF417_ERROR_IMAGE_TOO_SMALL);
  EXPECT_EQ(symbol, marker);
}

// The last error is the calling thread's and speaks of its latest call.
TEST(CApi, TheLastErrorBelongsToTheLatestCall) {
  OptionsPtr options(pdf417_options_new());
  EXPECT_EQ(pdf417_options_set(options.get(), "frame", "thick"), PDF417_ERROR_INVALID_VALUE);
  // A start value that is not empty, so the check for "" proves that the thread did write it.
  std::string other = "unset";
  // The text is copied into a string inside the thread, since the pointer may not outlive it. The
  // join makes the string ready to read.
  std::thread([&] { other = pdf417_last_error(); }).join();
  EXPECT_EQ(other, "");
  EXPECT_STREQ(pdf417_last_error(), "frame: thick is not none, dashed or solid");
  EXPECT_STREQ(pdf417_error_text(PDF417_OK), "no error");
  EXPECT_STREQ(pdf417_last_error(), "frame: thick is not none, dashed or solid") << "reading texts keeps it";
  EXPECT_EQ(pdf417_options_set(options.get(), "frame", "solid"), PDF417_OK);
  // A call that succeeds clears the message of the failure before it.
  EXPECT_STREQ(pdf417_last_error(), "");
}

// What zxing-cpp reads back from the picture, for settings that the exports
// cannot draw: any bytes, zero bytes included, levels 0 and 8, one and thirty
// columns, automatic everything.
struct Readback {
  const char* name;
  // Applied after the quiet zone of 4 that the test sets for all rows.
  std::vector<std::pair<const char*, const char*>> settings;
  // Number of bytes to encode; the test makes up their values.
  std::size_t length;
};
void PrintTo(const Readback& row, std::ostream* out) { *out << row.name; }

// 1,108 bytes are 184 groups of 6 and 4 bytes: 920 + 4 + 2 = 926 codewords, the most that level 0
// leaves. With its 2 error-correction codewords the symbol has exactly 928, so there is no room
// for padding and the columns must divide 928. Within 30 columns and 90 rows only 16 x 58 and 29 x
// 32 do, and the automatic choice has to find one of them.
const Readback kReadbacks[] = {
    {"every_byte_value", {}, 256},
    {"level_0", {{"ec-level", "0"}}, 40},
    {"level_8", {{"ec-level", "8"}}, 40},
    {"one_column", {{"columns", "1"}}, 30},
    {"thirty_columns", {{"columns", "30"}}, 600},
    {"longest_at_level_0", {{"ec-level", "0"}, {"columns", "16"}, {"compaction", "byte"}}, 1108},
    {"longest_at_level_0_auto_columns", {{"ec-level", "0"}, {"compaction", "byte"}}, 1108},
    {"rot270_pixel_sizes", {{"orientation", "270"}, {"module-width", "3"}, {"row-height", "8"}}, 100},
    {"auto_long", {}, 1000},
};

class ReadbackTest : public ::testing::TestWithParam<Readback> {};

TEST_P(ReadbackTest, ZxingReadsTheDataBack) {
  std::string data;
  // As 37 is odd, each run of 256 bytes holds every value once: 0, 37, 74 and so on, with byte 7
  // at 259 - 256 = 3. Adding i / 256 shifts each further run by one, so byte 256 is 1 and the runs
  // are not the same.
  for (std::size_t i = 0; i < GetParam().length; ++i) data += static_cast<char>((i * 37 + i / 256) % 256);
  OptionsPtr options = MakeOptions({{"quiet-zone", "4"}});
  for (auto [name, value] : GetParam().settings) {
    ASSERT_EQ(pdf417_options_set(options.get(), name, value), PDF417_OK) << pdf417_last_error();
  }
  SymbolPtr symbol = Encode(options.get(), data);
  ASSERT_TRUE(symbol);
  unsigned char* pixels = nullptr;
  std::size_t size = 0;
  int rowBytes = 0;
  ASSERT_EQ(pdf417_write_pixels(symbol.get(), &pixels, &size, &rowBytes), PDF417_OK);
  const pdf417_details d = Details(symbol.get());
  // One bit for each pixel, with rows filled up to a whole byte: 188 pixels take 24 bytes. This
  // and the size are asserted because the loop below indexes by them.
  ASSERT_EQ(rowBytes, (d.image_width + 7) / 8);
  ASSERT_EQ(size, static_cast<std::size_t>(rowBytes) * d.image_height);
  pdf417::testing::GreyImage image{d.image_width, d.image_height, {}};
  for (int y = 0; y < d.image_height; ++y) {
    for (int x = 0; x < d.image_width; ++x) {
      // The leftmost pixel is the highest bit, and a set bit is a bar. Pixel 10 is bit 5 of byte
      // 1.
      const bool bar = pixels[y * rowBytes + x / 8] >> (7 - x % 8) & 1;
      // The reader takes grey values, so a bar becomes 0, black, and the rest 255, white.
      image.pixels.push_back(bar ? 0 : 255);
    }
  }
  pdf417_free(pixels);
  const auto decoded = pdf417::testing::DecodePdf417(image);
  ASSERT_TRUE(decoded) << d.rows << " rows, " << d.columns << " columns, level " << d.ec_level;
  // Built from the range and not from a C string, since the data holds zero bytes.
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), data);
}

INSTANTIATE_TEST_SUITE_P(CApi, ReadbackTest, ::testing::ValuesIn(kReadbacks),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
