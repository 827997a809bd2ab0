// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The WMF recorder, read back record by record as the Windows Metafile format
// defines them and played on a model of a player's object table.
#include "platform/native/wmf_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/output_records.h"
#include "base/little_endian.h"
#include "support/decode.h"
#include "support/recording_surface.h"
#include "support/render_twice.h"

namespace pdf417 {
namespace {

// Functions as the format publishes them.
constexpr std::uint16_t kEof = 0x0000, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
                        kLineTo = 0x0213, kMoveTo = 0x0214, kSelectObject = 0x012D,
                        kDeleteObject = 0x01F0, kCreatePen = 0x02FA, kCreateBrush = 0x02FC,
                        kPolygon = 0x0324;

struct WmfRecord {
  std::uint16_t function;
  std::vector<std::int16_t> params;
  std::uint32_t words;
};

struct Wmf {
  std::uint32_t sizeWords = 0, maxRecordWords = 0;
  std::uint16_t objects = 0;
  std::vector<WmfRecord> records;
};

// Parses the metafile (no placeable header); a malformed one fails the test.
Wmf Parse(platform::Bytes bytes) {
  Wmf wmf;
  EXPECT_GE(bytes.size(), 18u);
  if (bytes.size() < 18) return wmf;
  EXPECT_EQ(GetU16(&bytes[0]), 1u) << "in memory";
  EXPECT_EQ(GetU16(&bytes[2]), 9u) << "header words";
  EXPECT_EQ(GetU16(&bytes[4]), 0x0300u) << "version";
  wmf.sizeWords = GetU32(&bytes[6]);
  wmf.objects = static_cast<std::uint16_t>(GetU16(&bytes[10]));
  wmf.maxRecordWords = GetU32(&bytes[12]);
  for (std::size_t at = 18; at + 6 <= bytes.size();) {
    WmfRecord record{static_cast<std::uint16_t>(GetU16(&bytes[at + 4])), {}, GetU32(&bytes[at])};
    EXPECT_GE(record.words, 3u);
    EXPECT_LE(at + 2 * std::size_t{record.words}, bytes.size());
    if (record.words < 3 || at + 2 * std::size_t{record.words} > bytes.size()) return wmf;
    for (std::size_t p = at + 6; p < at + 2 * std::size_t{record.words}; p += 2) {
      record.params.push_back(static_cast<std::int16_t>(GetU16(&bytes[p])));
    }
    wmf.records.push_back(record);
    at += 2 * std::size_t{record.words};
  }
  return wmf;
}

// What a player does with the records: objects take the lowest free index of
// the table, fills use the selected brush and pen, lines the selected pen.
struct Playback {
  struct Object { enum { kNone, kBrush, kPen } kind = kNone; int style = 0, width = 0; ColorRef color = 0; };
  std::vector<Object> table;
  std::size_t tableSize = 0;  // the most slots in use at once, plus free ones below them
  int brush = -1, pen = -1;
  std::vector<std::pair<Rect, ColorRef>> fills;
  std::vector<std::string> lines;
  std::vector<std::string> faults;
  std::int32_t x = 0, y = 0;

  void Play(const Wmf& wmf) {
    for (const WmfRecord& r : wmf.records) {
      const auto& p = r.params;
      auto color = [&](std::size_t at) {
        return static_cast<ColorRef>(static_cast<std::uint16_t>(p[at]) |
                                     static_cast<std::uint32_t>(static_cast<std::uint16_t>(p[at + 1])) << 16);
      };
      switch (r.function) {
        case kCreateBrush: Create({Object::kBrush, p[0], 0, color(1)}); break;
        case kCreatePen: Create({Object::kPen, p[0], p[1], color(3)}); break;
        case kSelectObject:
          if (Valid(p[0])) (table[p[0]].kind == Object::kBrush ? brush : pen) = p[0];
          break;
        case kDeleteObject:
          if (!Valid(p[0])) break;
          if (p[0] == brush || p[0] == pen) faults.push_back("deletes a selected object");
          table[p[0]] = {};
          break;
        case kPolygon: {
          if (p[0] != 4) faults.push_back("a polygon of " + std::to_string(p[0]) + " points");
          if (pen < 0 || table[pen].style != 5) faults.push_back("a polygon outlined by a pen");
          if (brush < 0 || table[brush].style != 0) faults.push_back("a polygon without a solid brush");
          const Rect rect{p[1], p[2], p[5], p[6]};
          if (p[3] != rect.right || p[4] != rect.top || p[7] != rect.left || p[8] != rect.bottom) {
            faults.push_back("a polygon that is no rectangle");
          }
          fills.emplace_back(rect, brush < 0 ? 0 : table[brush].color);
          break;
        }
        case kMoveTo: y = p[0], x = p[1]; break;
        case kLineTo:
          if (pen < 0 || table[pen].style != 0 || table[pen].width != 1 || table[pen].color != kBlack) {
            faults.push_back("a line without the solid black one-pixel pen");
          }
          lines.push_back(std::to_string(x) + "," + std::to_string(y) + "-" + std::to_string(p[1]) + "," +
                          std::to_string(p[0]));
          y = p[0], x = p[1];
          break;
        default: break;
      }
    }
  }
  bool Valid(int index) {
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < table.size() &&
                       table[index].kind != Object::kNone;
    if (!valid) faults.push_back("names object " + std::to_string(index) + ", which does not exist");
    return valid;
  }
  void Create(const Object& object) {
    auto free = std::find_if(table.begin(), table.end(), [](const Object& o) { return o.kind == Object::kNone; });
    if (free == table.end()) free = table.insert(table.end(), object);
    else *free = object;
    tableSize = std::max(tableSize, table.size());
  }
};

struct Rendered {
  std::vector<std::uint8_t> bytes;
  testing::RecordingSurface calls;
};

constexpr Colors kColors{RgbColor(0xF0, 0xE0, 0xD0), RgbColor(0x10, 0x20, 0x30)};

// The same render, once into the recorder and once into a recording surface.
Rendered Render(int width, int height, int orientation, int frame, bool compact) {
  Rendered out;
  native::WmfRecorder recorder(width, height, 96);
  testing::RenderTwice({width, height, orientation, frame, compact, 0.03}, kColors, recorder, out.calls);
  const platform::Bytes bytes = recorder.Finish();
  out.bytes.assign(bytes.begin(), bytes.end());
  return out;
}

// The header counts what the records hold, the window comes first, and every
// fill and line played back is one that the render asked for, in its colour.
TEST(WmfRecorder, PlaysBackAsTheRenderDrew) {
  struct Case { const char* name; int width, height, orientation, frame; bool compact; };
  const Case cases[] = {
      {"upright, solid frame", 120, 60, 0, 2, false},
      {"rot90 compact, dashed frame", 50, 90, 1, 1, true},
      {"rot180, no frame", 120, 60, 2, 0, false},
  };
  for (const Case& c : cases) {
    const Rendered rendered = Render(c.width, c.height, c.orientation, c.frame, c.compact);
    const Wmf wmf = Parse(rendered.bytes);
    ASSERT_GE(wmf.records.size(), 3u) << c.name;
    EXPECT_EQ(wmf.sizeWords * 2u, rendered.bytes.size()) << c.name;
    std::uint32_t largest = 0;
    for (const WmfRecord& r : wmf.records) largest = std::max(largest, r.words);
    EXPECT_EQ(wmf.maxRecordWords, largest) << c.name;

    EXPECT_EQ(wmf.records[0].function, kSetWindowExt) << c.name;
    EXPECT_EQ(wmf.records[0].params, (std::vector<std::int16_t>{static_cast<std::int16_t>(c.height),
                                                                static_cast<std::int16_t>(c.width)}))
        << c.name << ": y, then x";
    EXPECT_EQ(wmf.records[1].function, kSetWindowOrg) << c.name;
    EXPECT_EQ(wmf.records[1].params, (std::vector<std::int16_t>{0, 0})) << c.name;
    EXPECT_EQ(wmf.records.back().function, kEof) << c.name;
    EXPECT_EQ(wmf.records.back().words, 3u) << c.name;

    const auto brushes = std::count_if(wmf.records.begin(), wmf.records.end(),
                                       [](const WmfRecord& r) { return r.function == kCreateBrush; });
    EXPECT_EQ(brushes, 2) << c.name << ": one brush a colour, not one a bar";

    Playback playback;
    playback.Play(wmf);
    EXPECT_EQ(playback.faults, std::vector<std::string>{}) << c.name;
    EXPECT_EQ(wmf.objects, playback.tableSize) << c.name;

    std::vector<std::pair<Rect, ColorRef>> asked;
    for (const auto& call : rendered.calls.calls()) {
      if (call.kind == testing::RecordingSurface::Call::kFillRect) {
        asked.emplace_back(call.rect, call.brush == 1 ? kColors.barColor : kColors.backgroundColor);
      }
    }
    EXPECT_EQ(playback.fills, asked) << c.name;
    EXPECT_EQ(playback.lines, rendered.calls.Lines()) << c.name;
  }
}

// A brush cannot be deleted where it is still selected: one that only the
// fills selected gives way to the render's own choice first; the render's own
// choice is, as in GDI, not deleted at all and stays until the player ends.
TEST(WmfRecorder, DeletesNoSelectedBrush) {
  native::WmfRecorder recorder(10, 10, 96);
  const BrushId bar = recorder.CreateSolidBrush(kBlack);
  const BrushId background = recorder.CreateSolidBrush(kWhite);
  recorder.SelectBrush(background);
  recorder.FillRect({0, 0, 10, 10}, background);
  recorder.FillRect({1, 1, 2, 2}, bar);
  recorder.DeleteBrush(bar);
  recorder.DeleteBrush(background);
  const platform::Bytes bytes = recorder.Finish();
  Playback playback;
  playback.Play(Parse(bytes));
  EXPECT_EQ(playback.faults, std::vector<std::string>{});
  std::vector<std::uint16_t> tail;
  const Wmf wmf = Parse(bytes);
  for (auto r = wmf.records.end() - 4; r != wmf.records.end(); ++r) tail.push_back(r->function);
  EXPECT_EQ(tail, (std::vector<std::uint16_t>{kPolygon, kSelectObject, kDeleteObject, kEof}));
  EXPECT_EQ(playback.brush, static_cast<int>(background));
}

// One small symbol kept byte for byte; PDF417_REGENERATE_GOLDEN=1 rewrites it
// on purpose after a deliberate change.
TEST(WmfRecorder, GoldenFile) {
  const std::string golden = std::string(PDF417_TEST_DATA) + "/rot90_compact_dashed.wmf";
  const std::vector<std::uint8_t> written = Render(50, 90, 1, 1, true).bytes;
  if (std::getenv("PDF417_REGENERATE_GOLDEN") != nullptr) testing::WriteFileBytes(golden, written);
  const std::vector<std::uint8_t> expected = testing::ReadFileBytes(golden);
  ASSERT_GE(expected.size(), 18u) << golden << " is missing";
  const Wmf now = Parse(written), then = Parse(expected);
  EXPECT_EQ(now.sizeWords, then.sizeWords) << "size in words";
  EXPECT_EQ(now.objects, then.objects) << "objects";
  EXPECT_EQ(now.maxRecordWords, then.maxRecordWords) << "largest record";
  ASSERT_EQ(now.records.size(), then.records.size()) << "records";
  for (std::size_t i = 0; i < now.records.size(); ++i) {
    ASSERT_EQ(now.records[i].function, then.records[i].function) << "record " << i;
    ASSERT_EQ(now.records[i].params, then.records[i].params) << "record " << i;
  }
  EXPECT_TRUE(written == expected) << "bytes differ";
}

}  // namespace
}  // namespace pdf417
