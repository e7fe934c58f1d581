/*
 * Pins down, byte by byte, the layouts of the alias index, the RLC table, the parameter file and
 * the user function file, and the rules for looking names up in them. Small helpers build the
 * expected bytes independently of the library code, so the tests compare raw buffers as well as
 * what the accessors return. Most tests work on tables in memory; the last two cover the array
 * image around a payload, first through real files in a temporary directory, then with a payload
 * larger than its table. An index that is compared byte for byte starts from blank_alias_index(),
 * because a default AliasIndex holds zeros, not blanks.
 */
#include "formats/library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/array_image.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace qlx::formats {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first: 420 = 0x01A4 becomes A4 01.
Bytes le16(int v) { return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)}; }
Bytes text(std::string_view t) { return Bytes(t.begin(), t.end()); }
Bytes zeros(std::size_t n) { return Bytes(n, 0); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Copies one raw entry without a range check, so the entry must lie inside the table: 0..420, as
// 5052 bytes / 12 = 421 entries.
Bytes entry_bytes(const AliasIndex& index, int entry) {
  auto off = alias_entry_offset(entry);
  return Bytes(index.bytes.begin() + off, index.bytes.begin() + off + kAliasEntrySize);
}

// Entries 1 to 8 pair the 50 records of a kind with its parameter count, in kind order: entry 4
// holds 50 and 47 for kMos, whose parameter file is 4 x 50 x 2 x 47 = 18800 bytes. A changed count
// must therefore change here and in ParameterFile together. The two words overlay the first four
// bytes of the blank name field, which is why four blanks remain after them.
TEST(AliasIndex, HeaderEntriesAreTheTableOfWords) {
  AliasIndex index = blank_alias_index();
  write_alias_header(index);
  // entry -> bytes of the whole 12-byte entry
  const std::vector<std::pair<int, Bytes>> rows = {
      {0, cat({le16(1), le16(420), text("    "), zeros(4)})},
      {1, cat({le16(50), le16(12), text("    "), zeros(4)})},
      {2, cat({le16(50), le16(14), text("    "), zeros(4)})},
      {3, cat({le16(50), le16(40), text("    "), zeros(4)})},
      {4, cat({le16(50), le16(47), text("    "), zeros(4)})},
      {5, cat({le16(50), le16(12), text("    "), zeros(4)})},
      {6, cat({le16(50), le16(7), text("    "), zeros(4)})},
      {7, cat({le16(50), le16(8), text("    "), zeros(4)})},
      {8, cat({le16(50), le16(9), text("    "), zeros(4)})},
      {9, cat({text("        "), zeros(4)})},
      {10, cat({le16(10), le16(189), text("    "), zeros(4)})},
      {11, cat({le16(40), le16(22), text("    "), zeros(4)})},
      {12, cat({text("        "), zeros(4)})},
      {19, cat({text("        "), zeros(4)})},
      {20, cat({text("        "), zeros(4)})},
      {420, cat({text("        "), zeros(4)})},
  };
  for (const auto& [entry, expected] : rows) {
    EXPECT_EQ(entry_bytes(index, entry), expected) << "entry " << entry;
  }
  // The worked examples: entry 0 and the diode entry.
  EXPECT_EQ(entry_bytes(index, 0), (Bytes{0x01, 0x00, 0xA4, 0x01, 0x20, 0x20, 0x20, 0x20, 0, 0, 0, 0}));
  EXPECT_EQ(entry_bytes(index, 2), (Bytes{0x32, 0x00, 0x0E, 0x00, 0x20, 0x20, 0x20, 0x20, 0, 0, 0, 0}));
  EXPECT_EQ(alias_header_words(index, 0), (std::pair<std::int16_t, std::int16_t>{1, 420}));
  EXPECT_EQ(alias_header_words(index, 4), (std::pair<std::int16_t, std::int16_t>{50, 47}));
}

// Records start after the 20 leading entries, 50 to a kind: entry = 20 + 50 x kind + record. kBjt
// is kind 2, so its record 0 is 20 + 100 = 120. The last record of kPol is entry 419, which leaves
// entry 420 outside the eight kinds.
TEST(AliasIndex, EntryNumbersOfKindsAndRecords) {
  const std::vector<std::tuple<int, int, int>> rows = {
      {kOpa, 0, 20}, {kOpa, 49, 69}, {kDio, 0, 70}, {kDio, 7, 77}, {kBjt, 0, 120},
      {kMos, 0, 170}, {kJft, 0, 220}, {kPul, 0, 270}, {kSin, 0, 320}, {kPol, 49, 419},
  };
  for (const auto& [kind, record, entry] : rows) EXPECT_EQ(alias_entry(kind, record), entry);
  EXPECT_EQ(kAliasIndexBytes, 5052u);
  EXPECT_EQ(model_kind_for_extension("MOS"), kMos);
  EXPECT_EQ(model_kind_for_extension("mos"), kNoModelKind);
}

// The name field is 8 bytes padded with blanks, and the four bytes after it stay zero. That zero
// in byte 8 ends a full 8-letter name when nine bytes are read; without it the read would run on.
// Longer names are cut to 8 without an error.
TEST(AliasIndex, EightCharacterAliasKeepsByteEightZero) {
  AliasIndex index = blank_alias_index();
  set_alias(index, kBjt, 3, "Q2N2222A");
  set_alias(index, kBjt, 4, "TOOLONGNAME");
  EXPECT_EQ(entry_bytes(index, 123), cat({text("Q2N2222A"), zeros(4)}));
  EXPECT_EQ(entry_bytes(index, 124), cat({text("TOOLONGN"), zeros(4)}));
  EXPECT_EQ(alias_name(index, 123), "Q2N2222A");
  set_alias(index, kDio, 0, "D1");
  EXPECT_EQ(entry_bytes(index, 70), cat({text("D1      "), zeros(4)}));
  // alias_field returns the padding too, unlike the name that a lookup compares.
  EXPECT_EQ(alias_field(index, 70), "D1      ");
}

// The result is the record within the kind, not the entry number: "LAST" sits in entry 70 + 49 =
// 119 but gives 49. "NEXT" is in entry 120, directly behind it, so a search that ran one entry too
// far would find it under kDio. An unknown kind such as 9 gives -1, the same as a name that is not
// there.
TEST(AliasIndex, LookupFollowsTheMatchingRule) {
  AliasIndex index = blank_alias_index();
  set_alias(index, kDio, 0, "D1N914");
  set_alias(index, kDio, 5, " LEAD");
  set_alias(index, kDio, 6, "D1N914");   // a later duplicate: the first wins
  set_alias(index, kBjt, 0, "NEXT");     // first entry of the next kind
  set_alias(index, kDio, 49, "LAST");
  struct Row {
    int kind;
    std::string name;
    AliasReading reading;
    int expected;
  };
  const std::vector<Row> rows = {
      {kDio, "D1N914", kExporterAliasReading, 0},
      {kDio, "d1n914", kExporterAliasReading, -1},   // case-sensitive
      {kDio, "D1N914 ", kExporterAliasReading, -1},  // the wanted name is not trimmed
      {kDio, "LEAD", kExporterAliasReading, -1},     // veldrix keeps leading blanks
      {kDio, " LEAD", kExporterAliasReading, 5},
      {kDio, "LEAD", kConverterAliasReading, 5},     // nuvotrex removes them
      {kDio, "NEXT", kExporterAliasReading, -1},     // only the kind's 50 entries
      {kBjt, "NEXT", kExporterAliasReading, 0},
      {kDio, "LAST", kExporterAliasReading, 49},
      {kDio, "", kExporterAliasReading, -1},         // blank fields match nothing
      {kDio, "", kConverterAliasReading, -1},
      {9, "D1N914", kExporterAliasReading, -1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(lookup_alias(index, row.kind, row.name, row.reading), row.expected)
        << row.kind << " '" << row.name << "'";
  }
}

TEST(AliasIndex, NineByteReadStopsAtTheFirstZeroByte) {
  AliasIndex index;  // all zero, as a fresh reader's table
  EXPECT_EQ(alias_name(index, 20), "");
  index.bytes[alias_entry_offset(20) + 0] = 'A';
  index.bytes[alias_entry_offset(20) + 8] = 'Z';  // garbage in byte 8 after a zero
  EXPECT_EQ(alias_name(index, 20), "A");
  // Nine non-zero bytes tell the two readings apart: the exporter's takes byte 8 into the name,
  // the converter's stops after 8.
  for (std::size_t i = 0; i < 9; ++i) index.bytes[alias_entry_offset(21) + i] = 'B';
  EXPECT_EQ(alias_name(index, 21, kExporterAliasReading), "BBBBBBBBB");
  EXPECT_EQ(alias_name(index, 21, kConverterAliasReading), "BBBBBBBB");
}

// An entry is 22 bytes: 4 for the name, a zero, 16 for the value, a zero; 40 entries make 880. The
// name loses its padding when read but the value keeps it, so callers get "4.7K" with 12 blanks
// behind it.
TEST(RlcTable, EntryLayout) {
  RlcTable table;
  set_rlc_entry(table, 0, "RL", "4.7K");
  set_rlc_entry(table, 1, "CLOADX", "0123456789ABCDEFGH");
  auto entry = [&](std::size_t h) {
    auto off = rlc_entry_offset(h);
    return Bytes(table.bytes.begin() + off, table.bytes.begin() + off + kRlcEntrySize);
  };
  EXPECT_EQ(entry(0), cat({text("RL  "), zeros(1), text("4.7K            "), zeros(1)}));
  EXPECT_EQ(entry(1), cat({text("CLOA"), zeros(1), text("0123456789ABCDEF"), zeros(1)}));
  EXPECT_EQ(rlc_name(table, 0), "RL");
  EXPECT_EQ(rlc_value(table, 0), "4.7K            ");
  EXPECT_EQ(lookup_rlc(table, "RL"), std::optional<std::string>("4.7K            "));
  // "CLOADX" was stored cut to 4 letters, so it is found under the cut name.
  EXPECT_EQ(lookup_rlc(table, "CLOA"), std::optional<std::string>("0123456789ABCDEF"));
  EXPECT_EQ(lookup_rlc(table, "rl"), std::nullopt);
  // Entry 2 is all zero: an empty name, which matches nothing.
  EXPECT_EQ(lookup_rlc(table, ""), std::nullopt);
  // An entry with a value but no name must not be found by an empty name either.
  set_rlc_entry(table, 3, "", "9");
  EXPECT_EQ(lookup_rlc(table, ""), std::nullopt);
  EXPECT_EQ(kRlcTableBytes, 880u);
}

// All 50 records of a parameter lie side by side, then the next parameter follows, then the second
// plane. For P = 12, parameter 1 starts at 4 x 50 = 200 and plane 1 at 4 x 50 x 12 = 2400.
TEST(ParameterFile, RecordVariesFastest) {
  // (parameters, plane, parameter, record) -> byte offset 4 x (r + 50 x (p + P x h))
  const std::vector<std::tuple<int, int, int, int, std::size_t>> rows = {
      {12, 0, 0, 0, 0},      {12, 0, 0, 1, 4},       {12, 0, 1, 0, 200},
      {12, 0, 11, 49, 2396}, {12, 1, 0, 0, 2400},    {40, 1, 0, 0, 8000},
      {47, 1, 46, 49, 18796}, {9, 1, 8, 49, 3596},
  };
  for (const auto& [P, h, p, r, off] : rows) EXPECT_EQ(parameter_offset(P, h, p, r), off);
  // In kind order, each size is 4 bytes x 50 records x 2 planes x parameters: 14 parameters give
  // 5600.
  const std::vector<std::size_t> sizes = {4800, 5600, 16000, 18800, 4800, 2800, 3200, 3600};
  for (int k = 0; k < kModelKinds; ++k) {
    EXPECT_EQ(parameter_file_bytes(k), sizes[k]);
    EXPECT_EQ(ParameterFile(k).bytes.size(), sizes[k]);
  }
  ParameterFile file(kDio);
  file.set(0, 2, 7, 1.0f);
  file.set(1, 13, 49, -2.5f);
  file.set(2, 0, 0, 9.0f);   // no plane 2: dropped
  // Each index needs its own check. Parameter 14 of plane 0 would compute to 4 x 50 x 14 = 2800,
  // still inside the buffer but on parameter 0 of plane 1.
  file.set(0, 14, 0, 9.0f);  // no parameter 14: dropped
  // 1.0f is 00 00 80 3F, at 4 x (7 + 50 x 2) = 428.
  EXPECT_EQ(Bytes(file.bytes.begin() + 428, file.bytes.begin() + 432), (Bytes{0x00, 0x00, 0x80, 0x3F}));
  // -2.5f is 00 00 20 C0, at 4 x (49 + 50 x (13 + 14)) = 5596.
  EXPECT_EQ(Bytes(file.bytes.begin() + 5596, file.bytes.end()), (Bytes{0x00, 0x00, 0x20, 0xC0}));
  EXPECT_EQ(file.get(0, 2, 7), 1.0f);
  EXPECT_EQ(file.get(1, 13, 49), -2.5f);
  EXPECT_EQ(file.get(0, 14, 0), 0.0f);
  EXPECT_EQ(file.get(-1, 0, 50), 0.0f);
}

// Each line is written with CR LF, the last one included, and byte 0x14 passes through unchanged.
// The parser is more lenient: a lone LF or a lone CR also ends a line, and the last line needs no
// ending.
TEST(UserFunctionFile, LinesRoundTripByteForByte) {
  const std::vector<std::string> lines = {"1", "2", "A=SIN(2*\x14*T)", "F8="};
  Bytes bytes = build_user_function_file(lines);
  EXPECT_EQ(bytes, cat({text("1\r\n2\r\nA=SIN(2*"), Bytes{0x14}, text("*T)\r\nF8=\r\n")}));
  EXPECT_EQ(parse_user_function_file(bytes), lines);
  EXPECT_EQ(parse_user_function_file(text("A\nB\rC")), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(LibraryFiles, WrittenFilesReadBack) {
  qlx::testing::TempDir temp;
  const std::string dir = temp.path().string();
  AliasIndex index = blank_alias_index();
  write_alias_header(index);
  set_alias(index, kMos, 2, "NMOS1");
  RlcTable rlc;
  set_rlc_entry(rlc, 39, "C1", "100P");
  ParameterFile pf(kSin);
  // The first and the last value of the file: with 8 parameters, plane 1, parameter 7, record 49
  // is at 4 x (49 + 50 x 15) = 3196, the final four bytes of 3200.
  pf.set(0, 0, 0, 1000.0f);
  pf.set(1, 7, 49, 3.0f);
  ASSERT_TRUE(write_alias_index(dir + "/T.ALS", index));
  ASSERT_TRUE(write_rlc_table(dir + "/T.RLC", rlc));
  ASSERT_TRUE(write_parameter_file(dir + "/T.SIN", pf));
  ASSERT_TRUE(write_user_function_file(dir + "/T.UTX", {std::vector<std::string>{"1", "0"}}));

  // The header carries the payload length: 5052 = 0x13BC.
  auto als = platform::read_binary_file(dir + "/T.ALS");
  ASSERT_TRUE(als);
  ASSERT_EQ(als->size(), 7u + 5052u);
  EXPECT_EQ(Bytes(als->begin(), als->begin() + 7), (Bytes{0xFD, 0, 0, 0, 0, 0xBC, 0x13}));

  // Starts at a value that is neither 0 nor 103, so the check below proves that a successful load
  // writes the flag.
  std::int16_t flag = -1;
  AliasIndex index2;
  RlcTable rlc2;
  ParameterFile pf2(kSin);
  EXPECT_TRUE(load_alias_index(dir + "/T.ALS", index2, flag));
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(load_rlc_table(dir + "/T.RLC", rlc2, flag));
  EXPECT_TRUE(load_parameter_file(dir + "/T.SIN", pf2, flag));
  EXPECT_EQ(index2.bytes, index.bytes);
  EXPECT_EQ(rlc2.bytes, rlc.bytes);
  EXPECT_EQ(pf2.bytes, pf.bytes);
  EXPECT_EQ(lookup_alias(index2, kMos, "NMOS1"), 2);
  // The user function file is plain text, without the 7-byte header that the alias index has.
  EXPECT_EQ(platform::read_binary_file(dir + "/T.UTX"), text("1\r\n0\r\n"));

  EXPECT_FALSE(load_alias_index(dir + "/MISSING.ALS", index2, flag));
  EXPECT_EQ(flag, 103);
  EXPECT_FALSE(write_rlc_table(dir + "/T.SIN/X.RLC", rlc));  // parent is a regular file
}

// The image holds 980 bytes and the table 880. The excess is dropped and still counts as success,
// so only the loaded count shows the size that was used.
TEST(LibraryFiles, LongerPayloadIsCutToTheTable) {
  Bytes payload(kRlcTableBytes + 100, 'x');
  Bytes file = build_array_image(payload);
  RlcTable table;
  auto r = load_array_image_bytes(file, table.data());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.loaded, kRlcTableBytes);
  EXPECT_EQ(rlc_name(table, 0), "xxxxx");  // no zero byte: the name stops at its slot
  // Entry 39 starts at 39 x 22 = 858 and its value at 863, so the 17 bytes read, terminator slot
  // included, end exactly at the table's last byte, 879.
  EXPECT_EQ(rlc_value(table, 39), std::string(17, 'x'));
}

}  // namespace
}  // namespace qlx::formats
