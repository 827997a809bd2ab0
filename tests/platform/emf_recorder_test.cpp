// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The EMF recorder, read back record by record as the Enhanced Metafile
// format defines them.
#include "platform/native/emf_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "output/output_records.h"
#include "base/little_endian.h"
#include "support/decode.h"
#include "support/recording_surface.h"
#include "support/render_twice.h"

namespace pdf417 {
namespace {

// Record types as the format publishes them.
constexpr std::uint32_t kHeader = 1, kSetWindowExtEx = 9, kSetWindowOrgEx = 10, kEof = 14,
                        kSetMapMode = 17, kMoveToEx = 27, kSelectObject = 37, kCreateBrush = 39,
                        kDeleteObject = 40, kLineTo = 54, kBitBlt = 76;

// One record as 32-bit words. fields[i] is the word at byte 8 + 4 * i of the record, so the
// format's byte offset 40 is read as fields[8].
struct EmfRecord {
  std::uint32_t type;
  std::vector<std::uint32_t> fields;  // after type and size
};

// Walks the file by each record's own size word and collects the records met before the first bad
// size. Callers check the count with ASSERT_GE or ASSERT_FALSE before they index, because damaged
// input gives a short list.
std::vector<EmfRecord> Parse(const std::vector<std::uint8_t>& bytes) {
  std::vector<EmfRecord> records;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    const std::uint32_t size = GetU32(&bytes[at + 4]);
    EXPECT_TRUE(size >= 8 && size % 4 == 0 && at + size <= bytes.size()) << "record at " << at;
    // EXPECT_TRUE above only reports, so this break is what ends the walk: a size of 0 would never
    // advance, and one that is too large would make the loop below read past the buffer.
    if (size < 8 || size % 4 != 0 || at + size > bytes.size()) break;
    EmfRecord record{GetU32(&bytes[at]), {}};
    for (std::size_t p = at + 8; p < at + size; p += 4) record.fields.push_back(GetU32(&bytes[p]));
    records.push_back(record);
    at += size;
  }
  return records;
}

// A metafile and the surface calls made by the same render, kept together so that a test can
// replay the first and compare it with the second.
struct Rendered {
  std::vector<std::uint8_t> bytes;
  testing::RecordingSurface calls;
};

// The six channel values all differ, so a swap of channels or of the two colours shows up in the
// comparison of fills.
constexpr Colors kColors{RgbColor(0xF0, 0xE0, 0xD0), RgbColor(0x10, 0x20, 0x30)};

// The same render, once into the recorder and once into a recording surface.
Rendered Render(int width, int height, int orientation, int frame, bool compact, double x = 0.07) {
  Rendered out;
  native::EmfRecorder recorder(width, height, 96);
  testing::RenderTwice({width, height, orientation, frame, compact, x}, kColors, recorder, out.calls);
  // Finish comes after the render is complete. The bytes are then copied into the result's own
  // vector, so nothing in it depends on the recorder, which is destroyed on return.
  const platform::Bytes bytes = recorder.Finish();
  out.bytes.assign(bytes.begin(), bytes.end());
  return out;
}

// Reads words as signed numbers, since coordinates may be negative. A record with too few fields
// gives a shorter vector, so the comparison fails instead of reading past the end.
std::vector<std::int32_t> Signed(const std::vector<std::uint32_t>& fields, std::size_t from, std::size_t count) {
  std::vector<std::int32_t> values;
  for (std::size_t i = from; i < from + count && i < fields.size(); ++i) values.push_back(static_cast<std::int32_t>(fields[i]));
  return values;
}

// Bounds and frame as GDI writes them, measured under Wine: FillRect of 500 x
// 300 alone gives bounds (0, 0, 499, 299) and frame (0, 0, 13205, 7903) in
// .01 mm; lines that end at x = 500 and y = 300 take the bounds there and the
// frame to 13232 and 7929. The reference device is the 96 dpi screen, 1024 x
// 768 pixels and 271 x 203 mm.
TEST(EmfRecorder, HeaderAsGdiWritesIt) {
  // A frame edge is the bound times the device's size in .01 mm, divided by its size in pixels and
  // cut to a whole number: 499 * 27100 / 1024 = 13205.96 gives 13205, and 300 * 20300 / 768 =
  // 7929.69 gives 7929.
  struct Case { const char* name; int frame; std::vector<std::int32_t> bounds, millimetres; };
  const Case cases[] = {
      {"no frame: the background's pixels", 0, {0, 0, 499, 299}, {0, 0, 13205, 7903}},
      {"solid frame: its lines end one pixel outside", 2, {0, 0, 500, 300}, {0, 0, 13232, 7929}},
  };
  for (const Case& c : cases) {
    const Rendered rendered = Render(500, 300, 0, c.frame, false);
    const auto records = Parse(rendered.bytes);
    ASSERT_GE(records.size(), 2u) << c.name;
    const auto& h = records[0].fields;
    ASSERT_EQ(records[0].type, kHeader) << c.name;
    ASSERT_EQ(h.size(), 25u) << c.name << ": 108 bytes, with both extensions";
    EXPECT_EQ(Signed(h, 0, 4), c.bounds) << c.name << ": bounds";
    EXPECT_EQ(Signed(h, 4, 4), c.millimetres) << c.name << ": frame";
    EXPECT_EQ(h[8], 0x464D4520u) << c.name << ": signature";
    EXPECT_EQ(h[9], 0x00010000u) << c.name << ": version";
    // The totals for bytes and records are known only once recording has ended. Comparing the
    // record total with the parsed list also shows that the walk above did not stop early.
    EXPECT_EQ(h[10], rendered.bytes.size()) << c.name << ": bytes";
    EXPECT_EQ(h[11], records.size()) << c.name << ": records";
    // This word holds a 16-bit handle count with 16 reserved bits above it, so equality with 3
    // also requires the reserved half to be 0.
    EXPECT_EQ(h[12], 3u) << c.name << ": handles, two brushes and the metafile's own";
    EXPECT_EQ(Signed(h, 13, 3), (std::vector<std::int32_t>{0, 0, 0})) << c.name << ": no description, no palette";
    EXPECT_EQ(Signed(h, 16, 4), (std::vector<std::int32_t>{1024, 768, 271, 203})) << c.name << ": device";
    EXPECT_EQ(Signed(h, 20, 3), (std::vector<std::int32_t>{0, 0, 0})) << c.name << ": no pixel format, no OpenGL";
  }
}

// MM_TEXT and the window come first; every fill is a PATCOPY BitBlt with no
// source, painted with the selected brush, and together with the lines they
// are what the render asked for; each colour's brush is created once.
TEST(EmfRecorder, PlaysBackAsTheRenderDrew) {
  struct Case { const char* name; int width, height, orientation, frame; bool compact; };
  const Case cases[] = {
      {"upright, solid frame", 260, 100, 0, 2, false},
      {"rot270 compact, dashed frame", 100, 200, 3, 1, true},
  };
  for (const Case& c : cases) {
    const Rendered rendered = Render(c.width, c.height, c.orientation, c.frame, c.compact);
    const auto records = Parse(rendered.bytes);
    // Five is the header, the three set-up records indexed below and the end record.
    ASSERT_GE(records.size(), 5u) << c.name;
    EXPECT_EQ(records[1].type, kSetMapMode) << c.name;
    EXPECT_EQ(records[1].fields, std::vector<std::uint32_t>{1}) << c.name << ": MM_TEXT";
    EXPECT_EQ(records[2].type, kSetWindowExtEx) << c.name;
    EXPECT_EQ(Signed(records[2].fields, 0, 2), (std::vector<std::int32_t>{c.width, c.height})) << c.name;
    EXPECT_EQ(records[3].type, kSetWindowOrgEx) << c.name;
    EXPECT_EQ(records[3].fields, (std::vector<std::uint32_t>{0, 0})) << c.name;
    EXPECT_EQ(records.back().type, kEof) << c.name;
    // No palette entries, their offset, then the record's size repeated as its last word: 8 + 3 *
    // 4 = 20.
    EXPECT_EQ(records.back().fields, (std::vector<std::uint32_t>{0, 16, 20})) << c.name;

    // A small player: the table maps a live handle to its brush colour, and selected, x and y are
    // the playback state that the records change in turn. The order of records therefore matters
    // as much as their content.
    std::map<std::uint32_t, ColorRef> table;
    std::uint32_t selected = 0;
    int brushesCreated = 0;
    std::vector<std::pair<Rect, ColorRef>> fills;
    // Faults are gathered as text and compared once after the loop, so one failure lists them in
    // the order they occurred.
    std::vector<std::string> lines, faults;
    std::int32_t x = 0, y = 0;
    for (const EmfRecord& r : records) {
      const auto& f = r.fields;
      switch (r.type) {
        case kCreateBrush:
          ++brushesCreated;
          if (table.count(f[0])) faults.push_back("handle in use");
          if (f[1] != 0) faults.push_back("not BS_SOLID");
          table[f[0]] = f[2];
          break;
        case kSelectObject:
          // Only handles created earlier in this file and not yet deleted count as present.
          if (!table.count(f[0])) faults.push_back("selects a missing object");
          selected = f[0];
          break;
        case kDeleteObject:
          // erase returns how many entries it removed, so 0 means the handle was never created or
          // is already gone.
          if (!table.erase(f[0])) faults.push_back("deletes a missing object");
          break;
        case kBitBlt: {
          ASSERT_EQ(f.size(), 23u) << c.name << ": 100 bytes, no bitmap";
          const auto v = Signed(f, 0, 8);
          // Fields 4 to 7 are position and size, while fields 0 to 3 are inclusive bounds. A fill
          // of 500 x 300 at the origin has bounds (0, 0, 499, 299), hence the + 1 on the right and
          // bottom below.
          const Rect rect{v[4], v[5], v[4] + v[6], v[5] + v[7]};
          if (Rect{v[0], v[1], v[2] + 1, v[3] + 1} != rect) faults.push_back("bounds not the painted pixels");
          if (f[8] != 0x00F00021) faults.push_back("not PATCOPY");
          // The expected tail is source x and y, an identity transform whose two 0x3F800000 words
          // are the float 1.0, then zeros for background colour, usage and the offsets and sizes
          // of a bitmap.
          if (std::vector<std::uint32_t>(f.begin() + 9, f.end()) !=
              std::vector<std::uint32_t>{0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, 0, 0, 0, 0}) {
            faults.push_back("a source");
          }
          if (!table.count(selected)) faults.push_back("a fill with no brush selected");
          // The lookup is guarded because operator[] on the map would insert a missing handle,
          // which would then pass as a live brush in later records.
          fills.emplace_back(rect, table.count(selected) ? table[selected] : 0xFFFFFFFF);
          break;
        }
        case kMoveToEx: x = static_cast<std::int32_t>(f[0]), y = static_cast<std::int32_t>(f[1]); break;
        case kLineTo: {
          const std::int32_t toX = static_cast<std::int32_t>(f[0]), toY = static_cast<std::int32_t>(f[1]);
          // The text has to match the form that the recording surface's Lines() returns, since the
          // two lists are compared as strings.
          lines.push_back(std::to_string(x) + "," + std::to_string(y) + "-" + std::to_string(toX) + "," +
                          std::to_string(toY));
          // A line's end becomes the current position, so a LineTo that follows directly starts
          // there.
          x = toX, y = toY;
          break;
        }
        default: break;
      }
    }
    EXPECT_EQ(faults, std::vector<std::string>{}) << c.name;
    EXPECT_EQ(brushesCreated, 2) << c.name << ": one brush a colour, not one a bar";
    EXPECT_TRUE(table.empty()) << c.name << ": every brush deleted";

    // The expected list is built in call order and compared as a sequence: a later fill covers an
    // earlier one, so the same rectangles in another order would be a different picture.
    std::vector<std::pair<Rect, ColorRef>> asked;
    for (const auto& call : rendered.calls.calls()) {
      if (call.kind == testing::RecordingSurface::Call::kFillRect) {
        asked.emplace_back(call.rect, call.brush == 1 ? kColors.barColor : kColors.backgroundColor);
      }
    }
    EXPECT_EQ(fills, asked) << c.name;
    EXPECT_EQ(lines, rendered.calls.Lines()) << c.name;
  }
}

// One small symbol kept byte for byte; PDF417_REGENERATE_GOLDEN=1 rewrites it
// on purpose after a deliberate change.
TEST(EmfRecorder, GoldenFile) {
  const std::string golden = std::string(PDF417_TEST_DATA) + "/rot90_compact_dashed.emf";
  const std::vector<std::uint8_t> written = Render(50, 90, 1, 1, true, 0.03).bytes;
  // A regenerating run writes the file and then reads it back below, so it compares the new bytes
  // with themselves.
  if (std::getenv("PDF417_REGENERATE_GOLDEN") != nullptr) testing::WriteFileBytes(golden, written);
  const std::vector<std::uint8_t> expected = testing::ReadFileBytes(golden);
  ASSERT_GE(expected.size(), 108u) << golden << " is missing";
  const auto now = Parse(written), then = Parse(expected);
  ASSERT_FALSE(now.empty());
  ASSERT_FALSE(then.empty());
  // The names follow the order of the header's first 13 words. Checking these first makes a
  // failure name the field that moved.
  const char* names[] = {"bounds left", "top", "right", "bottom", "frame left", "top", "right", "bottom",
                         "signature", "version", "bytes", "records", "handles"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(now[0].fields[i], then[0].fields[i]) << "header: " << names[i];
  }
  ASSERT_EQ(now.size(), then.size()) << "records";
  for (std::size_t i = 0; i < now.size(); ++i) {
    // ASSERT stops at the first record that differs, since one extra or missing record would shift
    // those after it.
    ASSERT_EQ(now[i].type, then[i].type) << "record " << i;
    ASSERT_EQ(now[i].fields, then[i].fields) << "record " << i;
  }
  // Compared as a bool so that a mismatch does not print both files. It also covers trailing bytes
  // too few for Parse to take as a record.
  EXPECT_TRUE(written == expected) << "bytes differ";
}

}  // namespace
}  // namespace pdf417
