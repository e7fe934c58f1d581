#include "formats/definitions.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/array_image.h"
#include "formats/bytes.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"
#include "tools/text_forms.h"

namespace qlx::formats {
namespace {

// Four kinds on three shapes: a two-pin shape 1 (slots 0, 1), a three-pin shape 2
// (slots 2..4) and an empty shape 0. Kinds 1 and 3 share a name of 8 letters, which is
// stored with 8 blanks after it.
const char* const kFixture = R"(qlxtool COMPEDIT
image 4660 16
word0 0
kinds 4
kind 1 "ABCDEFGH" class 2 shape 1 unused 0 0 0 0 pins "12"
kind 2 "BAT" class 1 shape 1 unused 0 -2 6 2 pins "21"
kind 3 "ABCDEFGH" class 2 shape 2 unused 1 2 3 4 pins "231"
kind 4 "WIRE PIECE" class 14 shape 0 unused 0 0 0 0 pins ""
spare 0
pb 0 0 0 2 5 5 5 5 5 5 5 5
pb 11 5 5 5 5 5 5 5 5 5 5 5
pb 22 5 5 5 5 5 5 5 5 5 5 5
pb 33 5 5 5 5 5 5 5 5 5 5 5
pb 44 5 5 5 5 5 5 5 5 5 5 5
pb 55 5 5 5 5 5 5 5 5 5 5 5
pb 66 5 5 5 5 5 5 5 5 5 5 5
slot 0 0 0
slot 1 6 0
slot 2 3 -3
slot 3 0 0
slot 4 3 3
)";

std::vector<std::uint8_t> built(std::string_view text) {
  auto r = tools::build_text_form(text);
  EXPECT_TRUE(r.ok) << r.error;
  return r.bytes;
}

// The file loaded into the 2448-word block as the loader does, then decoded.
DefinitionsDecode decode_file(const std::vector<std::uint8_t>& file) {
  std::vector<std::uint8_t> block(2 * kDefinitionsWords, 0);
  load_array_image_bytes(file, block);
  return decode_definitions(block);
}

TEST(Definitions, DecodesKindsShapesAndOffsets) {
  DefinitionsDecode r = decode_file(built(kFixture));
  ASSERT_EQ(r.status, DefinitionsStatus::kOk) << r.error;
  const ComponentDefinitions& d = r.definitions;
  ASSERT_EQ(d.kind_count(), 4);
  EXPECT_EQ(d.kind_name(1), "ABCDEFGH");  // the 8 blanks after the letters are gone
  EXPECT_EQ(d.kind_name(4), "WIRE PIECE");
  EXPECT_EQ(d.element_class(2), 1);
  EXPECT_EQ(d.shape_index(3), 2);
  // The pin order string is kept as stored, blanks included: "21" puts pin 2 on SPICE
  // position 0 and pin 1 on position 1.
  EXPECT_EQ(d.pin_order(2), "21      ");
  EXPECT_EQ(d.pin_order(2)[0], '2');
  EXPECT_EQ(d.pin_order(2)[1], '1');
  EXPECT_EQ(d.pin_order(3), "231     ");
  EXPECT_EQ(d.pin_order(4), "        ");
  EXPECT_EQ(d.kind(3)->unused, (std::array<std::int16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(d.kind(2)->unused, (std::array<std::int16_t, 4>{0, -2, 6, 2}));
  // Kind 0 is the empty kind; kinds past NT do not exist.
  EXPECT_EQ(d.kind_name(0), "");
  EXPECT_EQ(d.element_class(0), 0);
  EXPECT_EQ(d.kind(5), nullptr);
  EXPECT_EQ(d.element_class(5), 0);
  EXPECT_EQ(d.kind(-1), nullptr);

  EXPECT_EQ(d.shape_pin_table[2], 2);
  EXPECT_EQ(d.shape_pin_table[76], 5);
  struct Range {
    int kind, first, count;
  };
  for (Range c : {Range{1, 0, 2}, Range{2, 0, 2}, Range{3, 2, 3}, Range{4, 0, 0}, Range{0, 0, 0}}) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(d.kind_pins(c.kind).first, c.first);
    EXPECT_EQ(d.kind_pins(c.kind).count, c.count);
  }
  ASSERT_EQ(d.pin_offsets.size(), 5u);
  EXPECT_EQ(d.pin_offset(1), (PinOffset{6, 0}));
  EXPECT_EQ(d.pin_offset(2), (PinOffset{3, -3}));
  EXPECT_EQ(d.pin_offset(4), (PinOffset{3, 3}));
  EXPECT_EQ(d.pin_offset(5), (PinOffset{0, 0}));
  EXPECT_EQ(d.pin_offset(-1), (PinOffset{0, 0}));
}

TEST(Definitions, LookupsByNameAndClass) {
  const ComponentDefinitions d = decode_file(built(kFixture)).definitions;
  struct ByName {
    const char* name;
    std::optional<int> kind;
  };
  const ByName names[] = {
      {"ABCDEFGH", 3},  // the last kind with the name wins
      {"BAT", 2},
      {"WIRE PIECE", 4},
      {"ABCDEFGH ", std::nullopt},  // the comparison is exact
      {"abcdefgh", std::nullopt},
      {"ABCDEFG", std::nullopt},
      {"", std::nullopt},  // kind 0 and unnamed kinds are never found by name
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(d.find_kind_by_name(c.name), c.kind);
  }
  struct ByClass {
    int element_class;
    std::optional<int> kind;
  };
  const ByClass classes[] = {{2, 1}, {1, 2}, {14, 4}, {0, std::nullopt}, {3, std::nullopt}};
  for (const auto& c : classes) {
    SCOPED_TRACE(c.element_class);
    EXPECT_EQ(d.find_kind_by_class(c.element_class), c.kind);  // the first kind wins
  }
}

TEST(Definitions, KindCountOutOfRangeIsAnError) {
  for (int nt : {76, -1, 32767, -32768}) {
    SCOPED_TRACE(nt);
    auto file = built(kFixture);
    put_i16(file, kArrayImageHeaderSize + 2 * kKindCountWord, static_cast<std::int16_t>(nt));
    DefinitionsDecode r = decode_file(file);
    EXPECT_EQ(r.status, DefinitionsStatus::kBadKindCount);
    EXPECT_EQ(r.error, fmt::format("{} component kinds (0..75 allowed)", nt));
    EXPECT_EQ(r.definitions.kind_count(), 0);
  }
  // 75 kinds are allowed (the records of kinds 5..75 are all zero here).
  auto file = built(kFixture);
  put_i16(file, kArrayImageHeaderSize + 2 * kKindCountWord, 75);
  EXPECT_EQ(decode_file(file).definitions.kind_count(), 75);
}

// Every lookup of a decoded table stays inside it, whatever the words were.
void expect_bounded(const ComponentDefinitions& d) {
  for (int k = -3; k <= 80; ++k) {
    PinRange range = d.kind_pins(k);
    EXPECT_GE(range.first, 0);
    EXPECT_GE(range.count, 0);
    EXPECT_LE(range.count, kMaxShapePins);
    for (int p = 0; p < range.count; ++p) d.pin_offset(range.first + p);
    EXPECT_LE(d.pin_order(k).size(), kPinOrderChars);
    EXPECT_LE(d.kind_name(k).size(), kKindNameChars);
  }
  for (int g = -3; g <= 80; ++g) {
    PinRange range = d.shape_pins(g);
    EXPECT_GE(range.count, 0);
    EXPECT_LE(range.count, kMaxShapePins);
  }
  EXPECT_LE(d.pin_offsets.size(), kDefinitionsWords / 2);
  d.find_kind_by_name("ABCDEFGH");
  d.find_kind_by_class(2);
}

TEST(Definitions, TruncatedFilesDecodeWhatTheyHold) {
  const auto full = built(kFixture);
  for (std::size_t n = kArrayImageHeaderSize; n <= full.size(); ++n) {
    std::vector<std::uint8_t> file(full.begin(), full.begin() + static_cast<long>(n));
    DefinitionsDecode r = decode_file(file);
    ASSERT_EQ(r.status, DefinitionsStatus::kOk);
    expect_bounded(r.definitions);
    // Cut inside the pin offsets: the missing offsets read as 0 from the zeroed block.
    if (n == full.size() - 4) {
      EXPECT_EQ(r.definitions.pin_offset(4), (PinOffset{0, 0}));
    }
  }
  // Cut before the kind count: no kinds at all.
  EXPECT_EQ(decode_file(std::vector<std::uint8_t>(full.begin(), full.begin() + 9)).definitions.kind_count(), 0);
}

TEST(Definitions, GarbageNeverIndexesPastTheTables) {
  // Shape pin tables that run backwards, start below 0, or claim more slots than the
  // file holds; shape indexes outside 0..75.
  const std::size_t pb = shape_pin_table_word(4);
  struct Patch {
    std::size_t word;
    std::int16_t value;
  };
  const std::vector<std::vector<Patch>> cases = {
      {{pb + 1, 10}, {pb + 2, 3}},                     // shape 1 runs backwards
      {{pb + 1, -5}},                                  // a negative first slot
      {{pb + 2, 30000}},                               // shape 2 with thousands of pins
      {{pb + 76, 32767}},                              // PB(76) far past the payload
      {{pb + 76, -7}},                                 // no pin offsets at all
      {{kFirstKindWord + kKindShapeWord, 200}},        // kind 1 on shape 200
      {{kFirstKindWord + kKindShapeWord, -1}},         // kind 1 on shape -1
      {{kFirstKindWord + kKindShapeWord, 76}},         // PB(77) does not exist
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto file = built(kFixture);
    for (const auto& p : cases[i]) put_i16(file, kArrayImageHeaderSize + 2 * p.word, p.value);
    DefinitionsDecode r = decode_file(file);
    ASSERT_EQ(r.status, DefinitionsStatus::kOk);
    expect_bounded(r.definitions);
  }
  // A run of pseudo-random words with a kind count in range.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> file(kArrayImageHeaderSize + 2 * kDefinitionsWords + 100);
    for (auto& b : file) {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<std::uint8_t>(seed >> 16);
    }
    put_i16(file, kArrayImageHeaderSize + 2, static_cast<std::int16_t>(round % 76));
    DefinitionsDecode r = decode_file(file);
    ASSERT_EQ(r.status, DefinitionsStatus::kOk);
    expect_bounded(r.definitions);
  }
}

// A text form of 75 kinds whose pin offsets run to the end of the 2448-word block and
// `past` slots beyond it. Kind k is named "K<k>" and has element class k - 5 (so
// classes -4..70, most of which no translation knows). With 75 kinds the offsets start
// at word 1430, so slots 0..508 fill words 1430..2447 exactly.
std::string full_definitions(int past) {
  const int slots = 509 + past;
  std::string t = "qlxtool COMPEDIT\nimage 0 0\nword0 0\nkinds 75\n";
  for (int k = 1; k <= 75; ++k) {
    t += fmt::format("kind {} \"K{}\" class {} shape 1 unused 0 0 0 0 pins \"12\"\n", k, k, k - 5);
  }
  t += "spare 0\n";
  for (int g = 0; g < 77; g += 11) {
    t += fmt::format("pb {}", g);
    for (int i = g; i < g + 11; ++i) t += fmt::format(" {}", i == 0 ? 0 : i == 76 ? slots : 2);
    t += "\n";
  }
  for (int slot = 0; slot < slots; ++slot) t += fmt::format("slot {} {} {}\n", slot, slot, -slot);
  return t;
}

TEST(Definitions, SeventyFiveKindsAndTheLastWordOfTheBlock) {
  struct Case {
    int past;               // slots beyond the block
    std::size_t file_size;  // header + payload
  };
  for (const Case& c : {Case{0, 7 + 4896}, Case{1, 7 + 4900}, Case{40, 7 + 4896 + 160}}) {
    SCOPED_TRACE(c.past);
    const auto file = built(full_definitions(c.past));
    ASSERT_EQ(file.size(), c.file_size);
    ASSERT_EQ(pin_offsets_word(75), 1430u);
    DefinitionsDecode r = decode_file(file);
    ASSERT_EQ(r.status, DefinitionsStatus::kOk) << r.error;
    const ComponentDefinitions& d = r.definitions;
    ASSERT_EQ(d.kind_count(), 75);
    EXPECT_EQ(d.kind_name(75), "K75");
    EXPECT_EQ(d.element_class(75), 70);
    EXPECT_EQ(d.element_class(1), -4);
    EXPECT_EQ(d.find_kind_by_name("K75"), 75);
    EXPECT_EQ(d.find_kind_by_class(-4), 1);
    EXPECT_EQ(d.find_kind_by_class(70), 75);
    EXPECT_EQ(d.shape_pin_table[76], 509 + c.past);
    // The last pair inside the block is kept; whatever lies past word 2447 is cut.
    ASSERT_EQ(d.pin_offsets.size(), 509u);
    EXPECT_EQ(d.pin_offset(508), (PinOffset{508, -508}));
    EXPECT_EQ(d.pin_offset(509), (PinOffset{0, 0}));
    expect_bounded(d);
  }
}

// Kind names are compared byte for byte: quotes, control bytes and bytes above 127
// are ordinary characters, a zero byte ends the name, a name of 16 characters has no
// blank to lose, and only trailing blanks are removed.
TEST(Definitions, KindNamesWithOddBytes) {
  const char* const text = R"(qlxtool COMPEDIT
image 0 0
word0 0
kinds 6
kind 1 "\"Q\"" class 6 shape 1 unused 0 0 0 0 pins "12"
kind 2 "R\x09\x01\xE9\xFF" class 2 shape 1 unused 0 0 0 0 pins "12"
kind 3 "SIXTEEN_LETTERS!" class 2 shape 1 unused 0 0 0 0 pins "12"
kind 4 "CUT\x00HERE" class 2 shape 1 unused 0 0 0 0 pins "12"
kind 5 " LEAD" class 2 shape 1 unused 0 0 0 0 pins "1\x002"
kind 6 "A,B" class 2 shape 1 unused 0 0 0 0 pins "12"
spare 0
pb 0 0 0 2 2 2 2 2 2 2 2 2
pb 11 2 2 2 2 2 2 2 2 2 2 2
pb 22 2 2 2 2 2 2 2 2 2 2 2
pb 33 2 2 2 2 2 2 2 2 2 2 2
pb 44 2 2 2 2 2 2 2 2 2 2 2
pb 55 2 2 2 2 2 2 2 2 2 2 2
pb 66 2 2 2 2 2 2 2 2 2 2 2
slot 0 0 0
slot 1 6 0
)";
  const ComponentDefinitions d = decode_file(built(text)).definitions;
  ASSERT_EQ(d.kind_count(), 6);
  struct ByName {
    std::string name;
    std::optional<int> kind;
  };
  const ByName names[] = {
      {"\"Q\"", 1},          {"Q", std::nullopt},
      {"R\t\x01\xe9\xff", 2}, {"R", std::nullopt},
      {"SIXTEEN_LETTERS!", 3}, {"CUT", 4},
      {std::string("CUT\0HERE", 8), std::nullopt}, {" LEAD", 5},
      {"LEAD", std::nullopt},  {"A,B", 6},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(d.find_kind_by_name(c.name), c.kind);
  }
  EXPECT_EQ(d.pin_order(5), "1") << "a zero byte ends the pin order string too";
}

class DefinitionsFile : public ::testing::Test {
 protected:
  std::string directory() const { return dir_.prefix(); }
  qlx::testing::TempDir dir_;
};

TEST_F(DefinitionsFile, LoadsFromTheDefinitionsDirectory) {
  ASSERT_TRUE(platform::write_binary_file(directory() + "COMPEDIT.QLX", built(kFixture)));
  std::int16_t flag = 5;
  DefinitionsLoad r = load_definitions(directory(), flag);
  EXPECT_EQ(r.status, DefinitionsStatus::kOk);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(r.path, directory() + "COMPEDIT.QLX");
  EXPECT_EQ(r.definitions.find_kind_by_name("BAT"), 2);
}

TEST_F(DefinitionsFile, MissingOrBadFileSetsTheFlagAndNamesThePath) {
  std::int16_t flag = 0;
  DefinitionsLoad r = load_definitions(directory(), flag);
  EXPECT_EQ(r.status, DefinitionsStatus::kMissing);
  EXPECT_EQ(flag, 103);
  EXPECT_EQ(r.path, directory() + "COMPEDIT.QLX");

  auto file = built(kFixture);
  put_i16(file, kArrayImageHeaderSize + 2, 80);
  ASSERT_TRUE(platform::write_binary_file(directory() + "COMPEDIT.QLX", file));
  flag = 0;
  r = load_definitions(directory(), flag);
  EXPECT_EQ(r.status, DefinitionsStatus::kBadKindCount);
  EXPECT_EQ(flag, 103);
  EXPECT_EQ(r.path, directory() + "COMPEDIT.QLX");
}

TEST_F(DefinitionsFile, APayloadLongerThanTheBlockIsCut) {
  // 3000 words: the kind table decodes from the first 2448.
  auto file = built(kFixture);
  file.resize(kArrayImageHeaderSize + 6000, 0x55);
  ASSERT_TRUE(platform::write_binary_file(directory() + "COMPEDIT.QLX", file));
  std::int16_t flag = 0;
  DefinitionsLoad r = load_definitions(directory(), flag);
  EXPECT_EQ(r.status, DefinitionsStatus::kOk);
  EXPECT_EQ(r.definitions.kind_count(), 4);
  EXPECT_EQ(r.definitions.pin_offsets.size(), 5u);
}

TEST(Definitions, PathIsTheDirectoryVerbatim) {
  EXPECT_EQ(definitions_path(""), "COMPEDIT.QLX");
  EXPECT_EQ(definitions_path("C:\\QLX\\"), "C:\\QLX\\COMPEDIT.QLX");
  EXPECT_EQ(definitions_path("D:"), "D:COMPEDIT.QLX");
}

}  // namespace
}  // namespace qlx::formats
