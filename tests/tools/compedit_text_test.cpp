/*
 * Checks the COMPEDIT text form in both directions, text to array image with build_text_form and
 * image to text with dump_compedit, and then the example installation built from such a text.
 * Round trips compare a built image or its dump with the starting point. The rejection tests
 * change one thing in the good example and compare the whole error message. The
 * ExampleInstallation tests load the built definitions through the formats library and check the
 * classes, pin orders and pin positions that circuits depend on. The last test reads the example
 * QLX.DAT with both settings loaders.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "formats/array_image.h"
#include "formats/bytes.h"
#include "formats/definitions.h"
#include "formats/settings.h"
#include "platform/files.h"
#include "tools/text_forms.h"

namespace qlx::tools {
namespace {

// A file that cannot be read marks the test as failed but does not stop it; the caller goes on
// with an empty string.
std::string read_text(const std::string& path) {
  auto bytes = platform::read_binary_file(path);
  EXPECT_TRUE(bytes) << path;
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The text comes from the source tree and the image from the build tree, so the first test also
// fails when the image was not rebuilt after a change to the text.
const std::string kExampleSource = std::string(QLX_SOURCE_DIR) + "/examples/install/COMPEDIT.txt";
const std::string kExampleBuilt = std::string(QLX_BINARY_DIR) + "/examples/install/COMPEDIT.QLX";

// Fails the running test with the dumper's own message when the image is refused, so callers can
// compare the returned text directly.
std::string dump(const std::vector<std::uint8_t>& bytes) {
  std::string text, error;
  EXPECT_TRUE(dump_compedit(bytes, text, error)) << error;
  return text;
}

// The first comparison is byte for byte, so the example source must stay in the exact column
// spacing that the dumper writes. The second half shows that the same text builds the same image
// again.
TEST(CompeditText, DumpOfTheBuiltExampleReproducesItsSource) {
  const std::string source = read_text(kExampleSource);
  auto built = platform::read_binary_file(kExampleBuilt);
  // Has to be an ASSERT, because the result is dereferenced below.
  ASSERT_TRUE(built) << kExampleBuilt;
  EXPECT_EQ(dump(*built), source);
  TextFormResult again = build_text_form(source);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.bytes, *built);
}

// A small file in canonical form with every optional line: a header length that
// differs from the payload, escapes in both texts, extra words and zero padding.
const char* const kCanonical =
    "qlxtool COMPEDIT\n"
    "image 4660 22136 length 9\n"
    "word0 -1\n"
    "kinds 2\n"
    "kind  1 \"A \\\"Q\\\" \\\\ B\"     class 30 shape  1 unused   1  -2 300 -32768 pins \"12\"\n"
    "kind  2 \"Z\\x00\\xFF\"        class -4 shape 75 unused   0   0   0   0 pins \"\\x00\"\n"
    "spare 7\n"
    "pb  0   0   0   2   2   2   2   2   2   2   2   2\n"
    "pb 11   2   2   2   2   2   2   2   2   2   2   2\n"
    "pb 22   2   2   2   2   2   2   2   2   2   2   2\n"
    "pb 33   2   2   2   2   2   2   2   2   2   2   2\n"
    "pb 44   2   2   2   2   2   2   2   2   2   2   2\n"
    "pb 55   2   2   2   2   2   2   2   2   2   2   2\n"
    "pb 66   2   2   2   2   2   2   2   2   2   2   2\n"
    "slot   0   0   0\n"
    "slot   1 -12   6\n"
    "extra 0 5 0 0 0 0 0 0 0 0 0\n"
    "extra 9\n"
    "pad 3\n";

TEST(CompeditText, CanonicalTextRoundTrips) {
  TextFormResult r = build_text_form(kCanonical);
  ASSERT_TRUE(r.ok) << r.error;
  // Layout: header, W(0), NT, two records of 18 words, spare, 77 PB words, 2 slots,
  // 12 extra words and 3 zero words.
  const std::size_t words = 2 + 36 + 1 + 77 + 4 + 12 + 3;
  // The sum is 135 words, so 270 payload bytes follow the header.
  ASSERT_EQ(r.bytes.size(), formats::kArrayImageHeaderSize + 2 * words);
  EXPECT_EQ(r.bytes[0], 0xFD);
  // The length written in the text is stored as given, 9 here, and is not replaced by the real
  // payload size of 270.
  EXPECT_EQ(formats::get_i16(r.bytes, formats::kLengthOffset), 9);
  // The payload starts behind the 7-byte header, so word w of the layout is found at payload[2 *
  // w].
  std::span<const std::uint8_t> payload(r.bytes.data() + 7, r.bytes.size() - 7);
  // Records start at words 2 and 20. Six integer words (class, shape, four unused) come first,
  // then the name in 16 bytes at word 6 and the pin order in 8 bytes at word 14. The nine
  // characters of this name are filled up with seven blanks.
  EXPECT_EQ(formats::get_text(payload, 2 * (2 + 6), 16), "A \"Q\" \\ B       ");
  // The second name starts at byte 2 * 26 = 52 with Z. The escaped bytes 00 and FF follow as
  // ordinary content, and the blank filling begins only after them, at byte 55.
  EXPECT_EQ(payload[2 * (20 + 6) + 1], 0x00);
  EXPECT_EQ(payload[2 * (20 + 6) + 2], 0xFF);
  EXPECT_EQ(payload[2 * (20 + 6) + 3], ' ');
  EXPECT_EQ(payload[2 * (20 + 14)], 0x00);
  EXPECT_EQ(payload[2 * (20 + 14) + 1], ' ');
  // The text is written in dump's spacing, so dump gives it back unchanged.
  EXPECT_EQ(dump(r.bytes), kCanonical);
}

TEST(CompeditText, BuildAcceptsLooseSpacingCommentsAndCrLf) {
  std::string loose =
      "qlxtool COMPEDIT\r\n# a comment\r\nimage 0 0\r\n\r\nword0 0\r\nkinds 1\r\n"
      "kind 1 \"R\"  class 2   shape 1 unused 0 0 0 0 pins \"12\"\r\nspare 0\r\n";
  // Seven lines of eleven values give the 77 PB entries. PB(0) and PB(1) are 0 and the rest are 2,
  // so PB(76) = 2 calls for exactly the slots 0 and 1 added below.
  for (int g = 0; g < 77; g += 11) {
    loose += "pb " + std::to_string(g);
    for (int k = 0; k < 11; ++k) loose += g + k >= 2 ? " 2" : " 0";
    loose += "\r\n";
  }
  loose += "slot 0 0 0\r\nslot 1 6 0\r\n";
  TextFormResult r = build_text_form(loose);
  ASSERT_TRUE(r.ok) << r.error;
  // The dump cannot equal the loose text, as it comes out in canonical spacing, so the images are
  // compared instead.
  TextFormResult again = build_text_form(dump(r.bytes));
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.bytes, r.bytes);
}

// The example text with one line replaced (1-based line number), or with lines cut.
std::string edited(std::size_t line, const std::string& replacement) {
  std::string src = read_text(kExampleSource);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < src.size()) {
    std::size_t end = src.find('\n', start);
    lines.push_back(src.substr(start, end - start));
    start = end + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 == line) {
      if (replacement != "<drop>") out += replacement + "\n";
    } else {
      out += lines[i] + "\n";
    }
  }
  return out;
}

TEST(CompeditText, BuildErrorsNameTheLine) {
  struct Case {
    std::size_t line;
    std::string replacement;
    std::string error;
  };
  const Case cases[] = {
      {1, "qlxtool LIBRARY", "line 1: expected \"qlxtool KIND\" with a known kind"},
      {2, "image 0", "line 2: \"image SEGMENT OFFSET [length LENGTH]\" expected"},
      {2, "image 70000 0", "line 2: segment 70000 out of range 0..65535"},
      {3, "word 0", "line 3: \"word0\" expected, found \"word\""},
      {4, "kinds 76", "line 4: kind count 76 out of range 0..75"},
      {4, "kinds 32", "line 36: \"kind\" expected, found \"spare\""},
      {4, "kinds 30", "line 35: more kind lines than the 30 announced"},
      {5, "kind 2 \"BATTERY\" class 1 shape 1 unused 0 -2 6 2 pins \"21\"",
       "line 5: kind 1 expected here, found 2"},
      {5, "kind 1 \"BATTERYBATTERYBATT\" class 1 shape 1 unused 0 -2 6 2 pins \"21\"",
       "line 5: kind name longer than 16 characters"},
      {5, "kind 1 \"BATTERY\" class 1 shape 1 unused 0 -2 6 2 pins \"123456789\"",
       "line 5: pin order longer than 8 characters"},
      {5, "kind 1 \"BATTERY class 1 shape 1 unused 0 -2 6 2 pins \"21\"",
       "line 5: a blank must follow a quoted text"},
      {5, "kind 1 \"BATTERY\" class one shape 1 unused 0 -2 6 2 pins \"21\"",
       "line 5: class: \"one\" is not a whole number"},
      {5, "kind 1 \"BATTERY\" class 1 shape 1 unused 0 -2 6 pins \"21\"",
       "line 5: 14 fields expected, found 13"},
      {5, "kind 1 \"BAT\\q\" class 1 shape 1 unused 0 -2 6 2 pins \"21\"",
       "line 5: unknown escape in a quoted text (\\\" \\\\ \\xHH allowed)"},
      {5, "kind 1 \"BAT\" class 40000 shape 1 unused 0 -2 6 2 pins \"21\"",
       "line 5: class 40000 out of range -32768..32767"},
      {5, "kind 1 \"BAT\" class 1 form 1 unused 0 -2 6 2 pins \"21\"",
       "line 5: \"shape\" expected as field 6"},
      {37, "pb  0   0   0   2   4   6   9  13  16  20  23", "line 37: 13 fields expected, found 12"},
      {38, "pb 12  25  27  35  35  35  35  35  35  35  35  35", "line 38: pb 11 expected here"},
      {78, "<drop>", "line 78: PB(76) = 35 needs slot lines 0..34; slot 34 missing"},
      {78, "slot  35  18  18", "line 78: slot 34 expected here, found 35"},
      {78, "slot  34  18  18\nslot  35  18  18", "line 79: more slot lines than PB(76) = 35"},
      {78, "slot  34  18  18\npad 0", "line 79: pad count 0 out of range 1..100000000"},
      {78, "slot  34  18  18\npad 2\nextra 1", "line 80: nothing may follow \"pad\""},
      {78, "slot  34  18  18\nend", "line 79: unexpected \"end\" (extra or pad expected)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replacement);
    TextFormResult r = build_text_form(edited(c.line, c.replacement));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(CompeditText, DumpRejectsFilesThatDoNotFitTheLayout) {
  // The good image has 2 + 31 * 18 + 1 + 77 + 2 * 35 = 708 words, or 1416 payload bytes. The sizes
  // in the messages below follow from this and change with the example.
  auto good = build_text_form(read_text(kExampleSource)).bytes;
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  std::vector<Case> cases;
  cases.push_back({{0xFD, 0, 0}, "shorter than the 7-byte array image header"});
  auto bad_marker = good;
  bad_marker[0] = 0xFE;
  cases.push_back({bad_marker, "first byte is 0xfe, not the array image marker 0xFD"});
  auto odd = good;
  odd.push_back(0);
  cases.push_back({odd, "payload of 1417 bytes is not a whole number of words"});
  // 1307 - 7 = 1300 bytes are 650 words: enough to hold the PB table, which ends at word 638, but
  // not the 35 slots behind it.
  cases.push_back({std::vector<std::uint8_t>(good.begin(), good.begin() + 1307),
                   "payload ends after 650 words, PB(76) = 35 needs 708"});
  // 294 payload bytes are 147 words, so the image stops among the kind records, before PB(76) can
  // be read.
  cases.push_back({std::vector<std::uint8_t>(good.begin(), good.begin() + 301),
                   "payload ends after 147 words, the shape pin table needs 638"});
  auto many = good;
  // Offset 9 is the 7-byte header plus word 0, which makes it the kind count; 76 is one above the
  // limit.
  formats::put_i16(many, 9, 76);
  cases.push_back({many, "76 component kinds (0..75 allowed)"});
  for (const auto& c : cases) {
    std::string text, error;
    EXPECT_FALSE(dump_compedit(c.bytes, text, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(CompeditText, AFullSizeBlockDumpsWithItsPadding) {
  auto file = build_text_form(read_text(kExampleSource)).bytes;
  file.resize(formats::kArrayImageHeaderSize + 2 * formats::kDefinitionsWords, 0);
  // Keeps the header length in step with the enlarged payload.
  formats::put_i16(file, formats::kLengthOffset, static_cast<std::int16_t>(2 * formats::kDefinitionsWords));
  std::string text = dump(file);
  // The 708 words of the example and 1740 zero words fill the block of 2448. Zeros at the end must
  // come out as one pad line, not as extra lines.
  EXPECT_NE(text.find("\npad 1740\n"), std::string::npos);
  TextFormResult again = build_text_form(text);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.bytes, file);
}

// What the programs rely on in the example installation.
class ExampleInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::int16_t flag = 0;
    auto load = formats::load_definitions(std::string(QLX_BINARY_DIR) + "/examples/install/", flag);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use d_ without
    // checking the load again.
    ASSERT_EQ(load.status, formats::DefinitionsStatus::kOk) << load.path;
    d_ = std::move(load.definitions);
  }
  formats::ComponentDefinitions d_;
};

TEST_F(ExampleInstallation, EveryClassHasAKindAndTheSpecialKindsExist) {
  // The example has 31 kinds for these 30 classes, and SHORT6 and SHORT3 share class 14, so each
  // other class has exactly one kind.
  for (int cls = 1; cls <= 30; ++cls) {
    EXPECT_TRUE(d_.find_kind_by_class(cls)) << "class " << cls;
  }
  for (const char* name : {"SHORT6", "SHORT3", "TIE"}) EXPECT_TRUE(d_.find_kind_by_name(name)) << name;
  EXPECT_EQ(d_.element_class(*d_.find_kind_by_name("SHORT6")), 14);
  EXPECT_EQ(d_.element_class(*d_.find_kind_by_name("SHORT3")), 14);
  EXPECT_EQ(d_.element_class(*d_.find_kind_by_name("TIE")), 23);
  // A class-14 record of an old circuit finds SHORT6 first.
  EXPECT_EQ(d_.find_kind_by_class(14), d_.find_kind_by_name("SHORT6"));
  // Every name is unique, so the last-wins rule never decides.
  std::set<std::string> names;
  for (int k = 1; k <= d_.kind_count(); ++k) EXPECT_TRUE(names.insert(std::string(d_.kind_name(k))).second);
}

// A pin order is eight characters: a permutation of the digits 1 to the pin count, then blanks. A
// two-pin shape can thus have "12" or "21" followed by six blanks.
TEST_F(ExampleInstallation, PinOrdersNameEachPinOfTheShapeOnce) {
  // The SPICE positions each class reads (its pin mapping), at least.
  auto positions_read = [](int cls) {
    switch (cls) {
      case 1: case 2: case 3: case 4: case 5: case 13: case 17: case 21: return 2;
      case 6: case 7: case 19: case 24: case 25: return 3;
      case 8: case 9: case 10: case 11: case 12: case 15: case 26: case 27: case 28: case 29: return 4;
      // Classes not listed, such as 14 and 23, set no minimum.
      default: return 0;
    }
  };
  for (int k = 1; k <= d_.kind_count(); ++k) {
    SCOPED_TRACE(std::string(d_.kind_name(k)));
    const int pins = d_.kind_pins(k).count;
    std::string_view order = d_.pin_order(k);
    // Must hold before the loops below index the order up to position 7.
    ASSERT_EQ(order.size(), 8u);
    std::set<char> seen;
    for (int p = 0; p < pins; ++p) {
      ASSERT_GE(order[p], '1');
      ASSERT_LE(order[p], '0' + pins);
      // Digits within 1 to pins that do not repeat must name each pin once, so no separate check
      // for a left-out pin is needed.
      EXPECT_TRUE(seen.insert(order[p]).second);
    }
    for (std::size_t p = pins; p < 8; ++p) EXPECT_EQ(order[p], ' ');
    // A shape may have more pins than its class reads, but not fewer.
    EXPECT_GE(pins, positions_read(d_.element_class(k)));
  }
}

TEST_F(ExampleInstallation, ShapesFitTheOldSixUnitGrid) {
  // Gives the pin offsets of a kind in shape order. An unknown name fails the test and gives an
  // empty list.
  auto offsets = [&](const char* name) {
    std::vector<formats::PinOffset> out;
    auto k = d_.find_kind_by_name(name);
    EXPECT_TRUE(k) << name;
    if (!k) return out;
    auto range = d_.kind_pins(*k);
    for (int p = 0; p < range.count; ++p) out.push_back(d_.pin_offset(range.first + p));
    return out;
  };
  using V = std::vector<formats::PinOffset>;
  // Wire pieces: 6 and 3 units from the position along x.
  EXPECT_EQ(offsets("SHORT6"), (V{{0, 0}, {6, 0}}));
  EXPECT_EQ(offsets("SHORT3"), (V{{0, 0}, {3, 0}}));
  EXPECT_EQ(offsets("TIE"), (V{{0, 0}}));
  // The battery's negative pin (SPICE position 1) at the position and its positive pin
  // (position 0) 6 units along x: where the bulk ties of MOS circuits are put.
  const int battery = *d_.find_kind_by_class(1);
  const auto order = d_.pin_order(battery);
  const auto range = d_.kind_pins(battery);
  // The order holds 1-based pin digits by SPICE position, so subtracting '1' gives the index
  // within the shape. With an order starting "21", position 0 is the second pin and position 1 the
  // first.
  EXPECT_EQ(d_.pin_offset(range.first + (order[0] - '1')), (formats::PinOffset{6, 0}));
  EXPECT_EQ(d_.pin_offset(range.first + (order[1] - '1')), (formats::PinOffset{0, 0}));
  for (int k = 1; k <= d_.kind_count(); ++k) {
    SCOPED_TRACE(std::string(d_.kind_name(k)));
    const int cls = d_.element_class(k);
    auto r = d_.kind_pins(k);
    for (int p = 0; p < r.count; ++p) {
      auto o = d_.pin_offset(r.first + p);
      const bool at_position = o.dx == 0 && o.dy == 0;
      if (cls >= 6 && cls <= 9) {
        // Moved by 3 and 3 off the old grid point, joined to it by two short wires at
        // the position; the other pins land back on the grid, the MOS bulk pin is where
        // its tie is put (3 units along x).
        const bool on_grid = (o.dx + 3) % 6 == 0 && (o.dy + 3) % 6 == 0;
        const bool bulk = (cls == 8 || cls == 9) && o.dx == 3 && o.dy == 0;
        EXPECT_TRUE(at_position || on_grid || bulk) << p;
      } else if (cls == 19) {
        // The output pin is where the op-amp's two short wires end (9, 3).
        EXPECT_TRUE((o.dx % 6 == 0 && o.dy % 6 == 0) || (o.dx == 9 && o.dy == 3)) << p;
      } else if (std::string_view(d_.kind_name(k)) != "SHORT3") {
        // SHORT3 is left out because its second pin at 3 is off the six-unit grid; its exact
        // offsets were compared above.
        EXPECT_TRUE(o.dx % 6 == 0 && o.dy % 6 == 0) << p;
      }
    }
  }
}

// The expected values mirror the example QLX.DAT, so a change there has to be repeated here.
TEST(ExampleSettings, TheExampleQlxDatReadsAsIntended) {
  auto load = formats::load_settings(std::string(QLX_BINARY_DIR) + "/examples/install/QLX.DAT");
  ASSERT_EQ(load.status, formats::SettingsStatus::kOk);
  EXPECT_EQ(load.settings.data_directory, "DATA\\");
  EXPECT_EQ(load.settings.definitions_directory, ".\\");
  EXPECT_EQ(load.settings.option_digits, "25");
  EXPECT_EQ(load.settings.options.extended_bjt_parameters, 1);
  EXPECT_EQ(load.settings.options.mos_model_level, 1);
  EXPECT_EQ(load.settings.settings_list.size(), 6u);
  EXPECT_EQ(load.settings.gmin(), "1E-12");
  // The converter has its own loader for the same file and must arrive at the same definitions
  // directory.
  auto conv = formats::load_converter_settings(std::string(QLX_BINARY_DIR) + "/examples/install/QLX.DAT");
  EXPECT_EQ(conv.settings.definitions_directory, ".\\");
}

}  // namespace
}  // namespace qlx::tools
