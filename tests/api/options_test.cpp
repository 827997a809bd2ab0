// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The one option parser of the C API, the tool and the bindings: each name
// with values it takes and values it refuses.
#include "api/options.h"

#include <gtest/gtest.h>

#include <string>

namespace pdf417 {
namespace {

// Feeds names and values to SetOption and checks the status, the message and the resulting
// Options. Two tables drive most of it: accepted rows carry a predicate that must turn from false
// to true, refused rows carry the exact message and must leave the options as they were. Both are
// expanded into one named test per row. Two plain tests at the end cover unknown names and options
// that cancel each other.
struct Accepted {
  const char* name;
  const char* option;
  const char* value;
  // A plain function pointer, so the lambdas in the table cannot capture anything. Numbers are
  // compared exactly: "0.0254" must parse to the same double as the literal 0.0254.
  bool (*holds)(const Options&);
  std::pair<const char*, const char*> first{};  // for a value that is the default: away from it first
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Accepted. Without it a failing row would be printed as raw bytes.
void PrintTo(const Accepted& row, std::ostream* out) { *out << row.name; }

// Rows sit at the ends of the ranges and on spelling variants; "Columns", "FRAME" and "AUTO" show
// that letter case does not matter. Some values are stored in another form: orientation counts
// quarter turns, so 270 becomes 3, and "#f80" doubles each digit to FF 88 00. "auto" is stored as
// -1 for ec-level but as 0 for columns. The first string becomes part of the test name, so it must
// be unique and use only letters, digits and underscores.
const Accepted kAccepted[] = {
    {"ec_level_0", "ec-level", "0", [](const Options& o) { return o.ecLevel == 0; }},
    {"ec_level_8", "ec-level", "8", [](const Options& o) { return o.ecLevel == 8; }},
    {"ec_level_auto", "ec-level", "AUTO", [](const Options& o) { return o.ecLevel == -1; }, {"ec-level", "4"}},
    {"columns_1", "columns", "1", [](const Options& o) { return o.columns == 1; }},
    {"columns_30", "columns", "30", [](const Options& o) { return o.columns == 30; }},
    {"columns_auto", "Columns", "auto", [](const Options& o) { return o.columns == 0; }, {"columns", "7"}},
    {"min_rows_3", "min-rows", "3", [](const Options& o) { return o.minimumRows == 3; }, {"min-rows", "9"}},
    {"min_rows_90", "min-rows", "90", [](const Options& o) { return o.minimumRows == 90; }},
    {"compact_true", "compact", "True", [](const Options& o) { return o.compact; }},
    {"compact_yes", "compact", "yes", [](const Options& o) { return o.compact; }},
    {"compact_on", "compact", "on", [](const Options& o) { return o.compact; }},
    {"compact_1", "compact", "1", [](const Options& o) { return o.compact; }},
    {"orientation_90", "orientation", "90", [](const Options& o) { return o.orientation == 1; }},
    {"orientation_180", "orientation", "180", [](const Options& o) { return o.orientation == 2; }},
    {"orientation_270", "orientation", "270", [](const Options& o) { return o.orientation == 3; }},
    {"frame_dashed", "frame", "dashed", [](const Options& o) { return o.frameStyle == 1; }},
    {"frame_solid", "FRAME", "SOLID", [](const Options& o) { return o.frameStyle == 2; }},
    {"bar_color", "bar-color", "#102030",
     [](const Options& o) { return o.barColor == RgbColor(0x10, 0x20, 0x30); }},
    {"bar_color_no_hash", "bar-color", "a0B0c0",
     [](const Options& o) { return o.barColor == RgbColor(0xA0, 0xB0, 0xC0); }},
    {"bar_color_three_digits", "bar-color", "#f80",
     [](const Options& o) { return o.barColor == RgbColor(0xFF, 0x88, 0x00); }},
    {"bar_color_name", "bar-color", "Teal", [](const Options& o) { return o.barColor == RgbColor(0, 0x80, 0x80); }},
    {"bar_color_name_gray", "bar-color", "GRAY",
     [](const Options& o) { return o.barColor == RgbColor(0x80, 0x80, 0x80); }},
    {"background_color", "background-color", "#FFEEDD",
     [](const Options& o) { return o.backgroundColor == RgbColor(0xFF, 0xEE, 0xDD); }},
    {"background_transparent", "background-color", "Transparent",
     [](const Options& o) { return o.transparentBackground && o.backgroundColor == kWhite; },
     {"background-color", "aqua"}},
    {"background_colour_after_transparent", "background-color", "silver",
     [](const Options& o) { return !o.transparentBackground && o.backgroundColor == RgbColor(192, 192, 192); },
     {"background-color", "transparent"}},
    {"size", "size", "600x300", [](const Options& o) { return o.imageWidth == 600 && o.imageHeight == 300; }},
    {"size_capital_x", "size", "1X100000",
     [](const Options& o) { return o.imageWidth == 1 && o.imageHeight == 100000; }},
    {"quiet_zone_0", "quiet-zone", "0", [](const Options& o) { return o.quietZone == 0; }},
    {"quiet_zone_100", "quiet-zone", "100", [](const Options& o) { return o.quietZone == 100; }},
    {"x_dimension", "x-dimension", "0.0254", [](const Options& o) { return o.xDimension == 0.0254; }},
    {"x_dimension_point_first", "x-dimension", ".5", [](const Options& o) { return o.xDimension == 0.5; }},
    {"x_dimension_10", "x-dimension", "10", [](const Options& o) { return o.xDimension == 10; }},
    {"dpi", "dpi", "300", [](const Options& o) { return o.dpi == 300 && o.dpiSet; }},
    {"module_width", "module-width", "4", [](const Options& o) { return o.moduleWidth == 4; }},
    {"row_height", "row-height", "1000", [](const Options& o) { return o.rowHeight == 1000; }},
    {"ratio", "ratio", "2.5", [](const Options& o) { return o.ratio == 2.5; }},
    {"compaction_text", "compaction", "Text", [](const Options& o) { return o.compaction == Compaction::kText; }},
    {"compaction_numeric", "compaction", "numeric",
     [](const Options& o) { return o.compaction == Compaction::kNumeric; }},
    {"compaction_byte", "compaction", "byte", [](const Options& o) { return o.compaction == Compaction::kByte; }},
    {"allow_empty", "allow-empty", "true", [](const Options& o) { return o.allowEmpty; }},
};

class AcceptedTest : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedTest, SetsTheOption) {
  const Accepted& c = GetParam();
  Options options;
  std::string message;
  // Rows without a starting value leave this pointer null and begin from fresh Options. For
  // "columns_auto" the default is already 0, so columns is set to 7 first; the predicate is then
  // false before the call under test and true after it.
  if (c.first.first) {
    ASSERT_EQ(SetOption(options, c.first.first, c.first.second, message), OptionStatus::kOk);
  }
  ASSERT_FALSE(c.holds(options)) << "a case that holds before the call checks nothing";
  // The message is streamed so that an unexpected refusal shows its reason in the test log.
  ASSERT_EQ(SetOption(options, c.option, c.value, message), OptionStatus::kOk) << message;
  EXPECT_TRUE(c.holds(options));
}

// Takes the test name from the row, not from its index, so adding or moving rows does not rename
// the other tests.
INSTANTIATE_TEST_SUITE_P(Options, AcceptedTest, ::testing::ValuesIn(kAccepted),
                         [](const auto& row) { return std::string(row.param.name); });

// The message is the full text the user sees, compared byte for byte. Rewording an error or
// extending a range means changing the rows that quote it.
struct Refused {
  const char* name;
  const char* option;
  const char* value;
  const char* message;
};
// Prints the row's name in place of its bytes, as for Accepted.
void PrintTo(const Refused& row, std::ostream* out) { *out << row.name; }

// Many rows lie one step outside a limit, such as 9 for ec-level or 101 for quiet-zone. Others are
// text a looser number parser might take: " 5", "5x", "1e-2", "nan". The messages also fix how a
// value is quoted: bare if plain, but in quotation marks if it is empty, has spaces or control
// bytes, or is cut. A newline appears as \x0a, and the 41 characters of the last row are cut to 40
// followed by three dots. "transparent" is refused for bar-color though background-color takes it,
// so their lists of allowed values end differently.
const Refused kRefused[] = {
    {"ec_level_9", "ec-level", "9", "ec-level: 9 is not 0 to 8 or auto"},
    {"ec_level_negative", "ec-level", "-1", "ec-level: -1 is not 0 to 8 or auto"},
    {"ec_level_trailing", "ec-level", "5x", "ec-level: 5x is not 0 to 8 or auto"},
    {"ec_level_space", "ec-level", " 5", "ec-level: \" 5\" is not 0 to 8 or auto"},
    {"ec_level_empty", "ec-level", "", "ec-level: \"\" is not 0 to 8 or auto"},
    {"columns_0", "columns", "0", "columns: 0 is not 1 to 30 or auto"},
    {"columns_31", "columns", "31", "columns: 31 is not 1 to 30 or auto"},
    {"columns_huge", "columns", "99999999999999999999", "columns: 99999999999999999999 is not 1 to 30 or auto"},
    {"min_rows_2", "min-rows", "2", "min-rows: 2 is not 3 to 90"},
    {"min_rows_91", "min-rows", "91", "min-rows: 91 is not 3 to 90"},
    {"compact_maybe", "compact", "maybe", "compact: maybe is not true or false"},
    {"orientation_45", "orientation", "45", "orientation: 45 is not 0, 90, 180 or 270"},
    {"orientation_360", "orientation", "360", "orientation: 360 is not 0, 90, 180 or 270"},
    {"frame_thick", "frame", "thick", "frame: thick is not none, dashed or solid"},
    {"bar_color_five_digits", "bar-color", "#12345",
     "bar-color: #12345 is not a colour: #RRGGBB, #RGB or black, silver, gray, white, maroon, red, purple, "
     "fuchsia, green, lime, olive, yellow, navy, blue, teal or aqua"},
    {"bar_color_four_digits", "bar-color", "#1234", "bar-color: #1234 is not a colour: #RRGGBB, #RGB or black, "
     "silver, gray, white, maroon, red, purple, fuchsia, green, lime, olive, yellow, navy, blue, teal or aqua"},
    {"bar_color_not_a_basic_name", "bar-color", "orange", "bar-color: orange is not a colour: #RRGGBB, #RGB or "
     "black, silver, gray, white, maroon, red, purple, fuchsia, green, lime, olive, yellow, navy, blue, teal or aqua"},
    {"bar_color_transparent", "bar-color", "transparent", "bar-color: transparent is not a colour: #RRGGBB, #RGB "
     "or black, silver, gray, white, maroon, red, purple, fuchsia, green, lime, olive, yellow, navy, blue, teal or "
     "aqua"},
    {"background_color_junk", "background-color", "#12345g",
     "background-color: #12345g is not a colour: #RRGGBB, #RGB, black, silver, gray, white, maroon, red, purple, "
     "fuchsia, green, lime, olive, yellow, navy, blue, teal or aqua, or transparent"},
    {"background_color_three_junk", "background-color", "#12g",
     "background-color: #12g is not a colour: #RRGGBB, #RGB, black, silver, gray, white, maroon, red, purple, "
     "fuchsia, green, lime, olive, yellow, navy, blue, teal or aqua, or transparent"},
    {"size_one_number", "size", "600", "size: 600 is not WxH (1 to 100000 pixels each) or auto"},
    {"size_zero", "size", "0x300", "size: 0x300 is not WxH (1 to 100000 pixels each) or auto"},
    {"size_too_large", "size", "100001x5", "size: 100001x5 is not WxH (1 to 100000 pixels each) or auto"},
    {"size_two_x", "size", "6x3x2", "size: 6x3x2 is not WxH (1 to 100000 pixels each) or auto"},
    {"size_spaces", "size", "600 x 300", "size: \"600 x 300\" is not WxH (1 to 100000 pixels each) or auto"},
    {"quiet_zone_101", "quiet-zone", "101", "quiet-zone: 101 is not 0 to 100 modules"},
    {"x_dimension_nan", "x-dimension", "nan", "x-dimension: nan is not above 0 and at most 10 centimetres"},
    {"x_dimension_inf", "x-dimension", "inf", "x-dimension: inf is not above 0 and at most 10 centimetres"},
    {"x_dimension_0", "x-dimension", "0", "x-dimension: 0 is not above 0 and at most 10 centimetres"},
    {"x_dimension_exponent", "x-dimension", "1e-2",
     "x-dimension: 1e-2 is not above 0 and at most 10 centimetres"},
    {"x_dimension_two_points", "x-dimension", "0.0.7",
     "x-dimension: 0.0.7 is not above 0 and at most 10 centimetres"},
    {"x_dimension_point_alone", "x-dimension", ".", "x-dimension: . is not above 0 and at most 10 centimetres"},
    {"x_dimension_above_10", "x-dimension", "10.001",
     "x-dimension: 10.001 is not above 0 and at most 10 centimetres"},
    {"dpi_0", "dpi", "0", "dpi: 0 is not 1 to 10000 or auto"},
    {"dpi_fraction", "dpi", "96.5", "dpi: 96.5 is not 1 to 10000 or auto"},
    {"module_width_0", "module-width", "0", "module-width: 0 is not 1 to 100 pixels or auto"},
    {"row_height_1001", "row-height", "1001", "row-height: 1001 is not 1 to 1000 pixels or auto"},
    {"ratio_0", "ratio", "0.0", "ratio: 0.0 is not above 0 and at most 100"},
    {"ratio_negative", "ratio", "-3", "ratio: -3 is not above 0 and at most 100"},
    {"compaction_kanji", "compaction", "kanji", "compaction: kanji is not auto, text, numeric or byte"},
    {"allow_empty_2", "allow-empty", "2", "allow-empty: 2 is not true or false"},
    {"svg_units_inches", "svg-units", "in", "svg-units: in is not auto, px or mm"},
    {"control_bytes_escaped", "frame", "a\nb", "frame: \"a\\x0ab\" is not none, dashed or solid"},
    {"long_value_cut", "frame", "0123456789012345678901234567890123456789X",
     "frame: \"0123456789012345678901234567890123456789...\" is not none, dashed or solid"},
};

class RefusedTest : public ::testing::TestWithParam<Refused> {};

// Sets several options to known values, takes a copy, makes the refused call and compares. The
// status must be kBadValue, which tells a known option with a bad value from an unknown name.
TEST_P(RefusedTest, SaysWhatIsAllowedAndChangesNothing) {
  const Refused& c = GetParam();
  // Options far from the defaults, so that a stray write shows.
  Options options;
  std::string message;
  // The first entry is spelled std::pair to give the list its element type; the braces after it
  // convert to that type. Several of these options are also the subject of refused rows, so a
  // parser that reset a field before checking the value would be caught.
  for (auto [name, value] : {std::pair{"ec-level", "4"}, {"columns", "7"}, {"size", "300x200"},
                             {"x-dimension", "0.1"}, {"ratio", "4"}, {"frame", "solid"},
                             {"bar-color", "#010203"}, {"dpi", "200"}, {"compaction", "text"}}) {
    // Each step has to succeed, or the options would stay at a default and a stray reset to it
    // would go unnoticed.
    ASSERT_EQ(SetOption(options, name, value, message), OptionStatus::kOk) << name;
  }
  // Taken after the loop, so it holds the changed values and not the defaults.
  const Options before = options;
  EXPECT_EQ(SetOption(options, c.option, c.value, message), OptionStatus::kBadValue);
  // The variable was also passed to the calls in the loop, so this shows that the refused call
  // wrote its own text.
  EXPECT_EQ(message, c.message);
  // Compares the whole object, so a change to an option other than the one named in the row counts
  // as well.
  EXPECT_TRUE(options == before);
}

// Names the tests by row, under the same rules for unique names as the accepted table.
INSTANTIATE_TEST_SUITE_P(Options, RefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& row) { return std::string(row.param.name); });

// Near misses of real names: an underscore for the hyphen, leading dashes, a trailing space, and
// the empty string. Apart from letter case, a name has to match exactly. Callers that take
// "--ec-level" from a command line must strip the dashes themselves.
TEST(Options, UnknownNamesAreRefusedByName) {
  Options options;
  std::string message;
  for (const char* name : {"colour", "ec_level", "--ec-level", "ec-level ", ""}) {
    // "1" is a value that ec-level accepts, so a name wrongly matched to it would return kOk and
    // change the options.
    EXPECT_EQ(SetOption(options, name, "1", message), OptionStatus::kUnknownName) << name;
    // The same object goes through the whole loop, so a change made by one name would also show at
    // the names after it.
    EXPECT_TRUE(options == Options{});
  }
  // Called again because the loop ends with the empty name, and the message would be about that
  // one.
  SetOption(options, "colour", "1", message);
  EXPECT_EQ(message, "unknown option colour");
}

// Physical and pixel sizes replace each other: the last one set counts.
TEST(Options, ThePixelSizesAndThePhysicalOnesReplaceEachOther) {
  // There are two pairs: x-dimension replaces module-width, and ratio replaces row-height. With 3
  // and 9 pixels set, x-dimension 0.1 clears the width to 0 but leaves the height at 9; ratio 2
  // then clears the height too. Clearing both at once would fail the check between the two steps.
  Options options;
  std::string message;
  // The statuses are not checked here. The two pixel sizes must be set before the physical ones,
  // since the test is about what a later call clears.
  SetOption(options, "module-width", "3", message);
  SetOption(options, "row-height", "9", message);
  SetOption(options, "x-dimension", "0.1", message);
  EXPECT_EQ(options.moduleWidth, 0);
  // Still 9 because x-dimension governs only the width; this must be checked before ratio is set.
  EXPECT_EQ(options.rowHeight, 9);
  SetOption(options, "ratio", "2", message);
  EXPECT_EQ(options.rowHeight, 0);
  // Shows that ratio stored its own value as well as clearing the height. 2 is exact in a double,
  // so plain equality is enough.
  EXPECT_EQ(options.ratio, 2);
}

}  // namespace
}  // namespace pdf417
