#include "formats/old_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/array_image.h"
#include "formats/bytes.h"

namespace qlx::formats {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(OldLibrary, SectionTableFollowsItsRule) {
  std::size_t name = kOldNameSlotsOffset, params = kOldParametersOffset;
  for (int i = 0; i < kOldSections; ++i) {
    const auto& s = kOldSectionTable[i];
    EXPECT_EQ(s.first_name_byte, name) << i;
    EXPECT_EQ(s.first_parameter_byte, params) << i;
    name += kOldNameSlotWidth * s.records;
    params += kOldPairSize * s.records * s.parameters;
  }
  EXPECT_EQ(name, kOldParametersOffset);  // 600 name slots end where the values start
  EXPECT_EQ(params, kOldLibraryUsedBytes);
  EXPECT_EQ(kOldLibraryBytes, 60164u);
}

TEST(OldLibrary, ReadersFindTheirBytes) {
  OldLibrary lib;
  set_old_record_name(lib, 1, 0, "ABCDEFGH");  // 8 non-zero bytes
  set_old_record_name(lib, 1, 1, "NEXT");
  set_old_parameter(lib, 2, 3, 17, {100.0f, 7.0f});
  set_old_rlc_entry(lib, 79, "0123456789ABCDEF", "V");
  EXPECT_EQ(old_record_name(lib, 1, 0), "ABCDEFGH");
  EXPECT_EQ(old_record_name(lib, 1, 1), "NEXT");
  EXPECT_EQ(old_record_name(lib, 1, 2), "");
  // Section 2 record 3 parameter 17: 24160 + 8 x (3 x 18 + 17) = 24728.
  EXPECT_EQ(old_parameter_offset(2, 3, 17), 24728u);
  EXPECT_EQ(get_f32(lib.bytes, 24728), 100.0f);
  EXPECT_EQ(get_f32(lib.bytes, 24732), 7.0f);
  auto pair = old_parameter(lib, 2, 3, 17);
  EXPECT_EQ(pair.value, 100.0f);
  EXPECT_EQ(pair.second, 7.0f);
  // The name slot of section 1 record 0 is byte 3360; record 1 starts at 3368.
  EXPECT_EQ(Bytes(lib.bytes.begin() + 3360, lib.bytes.begin() + 3372),
            (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'N', 'E', 'X', 'T'}));
  auto rlc = old_rlc_entry(lib, 79);
  EXPECT_EQ(rlc.name, "0123456789ABCDEF");  // 16 bytes, the value slot not part of it
  EXPECT_EQ(rlc.value, "V");
  EXPECT_EQ(lib.bytes[79 * 32 + 16], 'V');
  // Out of range: empty and zero, never read past the buffer.
  EXPECT_EQ(old_record_name(lib, 4, 50), "");
  EXPECT_EQ(old_record_name(lib, 8, 0), "");
  EXPECT_EQ(old_parameter(lib, 7, 49, 9).value, 0.0f);
  EXPECT_EQ(old_rlc_entry(lib, 80).name, "");
}

// An image of the buffer with a chosen header length word and file payload size.
Bytes image(const OldLibrary& lib, std::size_t payload, std::uint16_t length_word) {
  Bytes file = build_array_image(std::span<const std::uint8_t>(lib.bytes.data(),
                                                               std::min(payload, lib.bytes.size())));
  file.resize(kArrayImageHeaderSize + payload, 0xEE);
  put_i16(file, kLengthOffset, static_cast<std::int16_t>(length_word));
  return file;
}

TEST(OldLibrary, LoaderHonoursTheLengthWord) {
  OldLibrary src;
  set_old_record_name(src, 0, 0, "OP1");
  set_old_parameter(src, 7, 49, 8, {1.5f, 2.5f});  // the last pair, bytes 60152..60159
  src.bytes[60163] = 0x42;                        // the buffer's unused last value

  struct Row {
    std::size_t payload;
    std::uint16_t length_word;
    OldLibraryLoad expected;
  };
  const std::vector<Row> rows = {
      {60164, 60164, OldLibraryLoad::kLoaded},
      {60160, 60160, OldLibraryLoad::kLoaded},
      {60164, 60160, OldLibraryLoad::kLoaded},    // more bytes than the word: ignored
      {60159, 60160, OldLibraryLoad::kTooShort},  // one byte short of header + length
      {100, 2000, OldLibraryLoad::kTooShort},
      {0, 0, OldLibraryLoad::kLoaded},            // nothing supplied: all zero
      {65000, 65000, OldLibraryLoad::kLoaded},    // longer than the buffer: cut to it
      {60300, 65000, OldLibraryLoad::kTooShort},
  };
  for (const auto& row : rows) {
    OldLibrary lib;
    lib.bytes[0] = 'S';  // stale content: replaced on success, kept on failure
    auto result = load_old_library_bytes(image(src, row.payload, row.length_word), lib);
    EXPECT_EQ(result, row.expected) << row.payload << " " << row.length_word;
    ASSERT_EQ(lib.bytes.size(), kOldLibraryBytes);
    if (row.expected != OldLibraryLoad::kLoaded) {
      EXPECT_EQ(lib.bytes[0], 'S');
      continue;
    }
    std::size_t supplied = std::min<std::size_t>(row.length_word, kOldLibraryBytes);
    EXPECT_EQ(old_record_name(lib, 0, 0), supplied > 0 ? "OP1" : "");
    bool has_last = supplied >= 60160;
    EXPECT_EQ(old_parameter(lib, 7, 49, 8).second, has_last ? 2.5f : 0.0f);
    // Bytes past the length word stay zero; a cut image fills the buffer and no more.
    EXPECT_EQ(lib.bytes[60163], supplied < kOldLibraryBytes ? 0 : 0x42);
  }
}

TEST(OldLibrary, GarbageAndTruncatedFilesNeverCrash) {
  OldLibrary lib;
  EXPECT_EQ(load_old_library_bytes(Bytes{}, lib), OldLibraryLoad::kTooShort);
  EXPECT_EQ(load_old_library_bytes(Bytes{0xFD, 1, 2, 3, 4, 5}, lib), OldLibraryLoad::kTooShort);
  // The marker byte is not examined.
  EXPECT_EQ(load_old_library_bytes(Bytes{0x00, 1, 2, 3, 4, 1, 0, 'X'}, lib), OldLibraryLoad::kLoaded);
  EXPECT_EQ(old_rlc_entry(lib, 0).name, "X");
  Bytes garbage(70000, 0xFF);
  EXPECT_EQ(load_old_library_bytes(garbage, lib), OldLibraryLoad::kLoaded);  // length 65535
  EXPECT_EQ(old_record_name(lib, 7, 49), "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
  EXPECT_EQ(old_rlc_entry(lib, 79).value.size(), 16u);
  EXPECT_EQ(load_old_library("/nonexistent/LIBRARY.X", lib), OldLibraryLoad::kNotFound);
}

TEST(OldLibrary, DefaultUserFunctions) {
  const auto& lines = default_user_function_lines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], "10");
  EXPECT_EQ(lines[2].size(), 122u);
  EXPECT_EQ(lines[4], "DECAYSIN=5*EXP(-T/5E-7)*SIN(2*\x14*5E6*T)");
  EXPECT_NE(lines[7].find("T <2E-6"), std::string::npos);
  EXPECT_EQ(lines[11], "F10=");
  int pi_bytes = 0;
  for (const auto& l : lines) for (char c : l) pi_bytes += c == '\x14';
  EXPECT_EQ(pi_bytes, 7);
}

}  // namespace
}  // namespace qlx::formats
