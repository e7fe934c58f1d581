// lombarix on old libraries at their limits: name slots and RLC entries filled to the
// last byte or holding commas, quotes, control characters and bytes above 127, and
// length words that end the image inside the name slots or the parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/array_image.h"
#include "formats/bytes.h"
#include "formats/library.h"
#include "formats/old_library.h"
#include "libconv/library_converter.h"
#include "platform/files.h"
#include "test_support.h"

namespace qlx::libconv {
namespace {

using namespace qlx::libconv::testing;
namespace f = qlx::formats;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The eleven files of a run on this old library image, in a fresh directory.
struct Converted {
  qlx::testing::TempDir temp;
  const std::string dir = temp.path().string();
  std::vector<std::string> out, err;
  RunOutcome outcome;
  explicit Converted(const Bytes& image) {
    EXPECT_TRUE(platform::write_binary_file(dir + "/LIBRARY.STD", image));
    Console console{[this](std::string_view s) { out.emplace_back(s); },
                    [this](std::string_view s) { err.emplace_back(s); }};
    outcome = run_library_converter(dir + "/LIBRARY.STD " + dir, console);
  }
  // The data bytes of one output file (after its 7-byte header).
  Bytes data(const std::string& extension) const {
    auto file = platform::read_binary_file(dir + "/STD." + extension);
    if (!file || file->size() < f::kArrayImageHeaderSize) return {};
    return Bytes(file->begin() + f::kArrayImageHeaderSize, file->end());
  }
  // The 12 bytes of one alias entry.
  Bytes alias_entry(int entry) const {
    Bytes als = data("ALS");
    std::size_t at = f::alias_entry_offset(entry);
    return Bytes(als.begin() + static_cast<long>(at), als.begin() + static_cast<long>(at + 12));
  }
};

// Alias entry bytes: the 8-byte text field, then four zero bytes.
Bytes alias_bytes(std::string_view field) {
  Bytes b = bytes_of(field);
  b.resize(12, 0);
  return b;
}

TEST(LombarixLimits, NameSlotBytesBecomeAliasBytes) {
  f::OldLibrary lib;
  struct Row {
    int section, record;
    Bytes slot;          // the 8 bytes of the old name slot
    int entry;           // the alias entry it becomes
    std::string field;   // the alias text field written
  };
  const std::vector<Row> rows = {
      {0, 0, bytes_of(std::string("A,B\"C\0\0\0", 8)), 20, "A,B\"C   "},
      {0, 1, Bytes{0x01, 0x7F, 0xE9, 0xFF, 'x', 'y', 'z', 'w'}, 21, "\x01\x7F\xE9\xFFxyzw"},
      {0, 2, bytes_of(std::string("AB\0CD\0\0\0", 8)), 22, "AB      "},   // up to the first zero
      {0, 3, bytes_of(std::string("\0XYZ\0\0\0\0", 8)), 23, "TYPE3   "},  // no name
      {7, 49, bytes_of("POLYNOM8"), 419, "POLYNOM8"},                        // the last slot
      {5, 0, bytes_of(std::string(" \t\0\0\0\0\0\0", 8)), 320, " \t      "},
  };
  for (const Row& r : rows) {
    std::copy(r.slot.begin(), r.slot.end(), lib.bytes.begin() + static_cast<long>(f::old_name_offset(r.section, r.record)));
  }
  Converted run(f::build_old_library_image(lib));
  ASSERT_EQ(run.outcome, RunOutcome::kWritten);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.entry);
    EXPECT_EQ(run.alias_entry(r.entry), alias_bytes(r.field));
  }
  // The slot after a full one starts a name of its own.
  EXPECT_EQ(run.alias_entry(418), alias_bytes("TYPE48  "));
}

TEST(LombarixLimits, RlcEntriesCutToTheirFields) {
  f::OldLibrary lib;
  struct Row {
    int entry;
    std::string name, value;  // old entry texts (16 bytes at most each)
    std::string new_name;     // 4 bytes, blank-padded
    std::string new_value;    // 16 bytes, blank-padded
  };
  const std::vector<Row> rows = {
      {0, "R,1\"", "10K, \"1%\"", "R,1\"", "10K, \"1%\"       "},
      {1, "\xE9\x01", "\x7F\xFF", "\xE9\x01  ", "\x7F\xFF              "},
      // 16 bytes in each slot, no zero byte: the value ends at the entry's end.
      {38, "NAMENAMENAMENAME", "0123456789ABCDEF", "NAME", "0123456789ABCDEF"},
      {39, "", "ORPHAN", "    ", "ORPHAN          "},
  };
  for (const Row& r : rows) f::set_old_rlc_entry(lib, r.entry, r.name, r.value);
  f::set_old_rlc_entry(lib, 40, "NEXT", "1");  // beyond the 40 entries of the new table
  Converted run(f::build_old_library_image(lib));
  ASSERT_EQ(run.outcome, RunOutcome::kWritten);
  Bytes rlc = run.data("RLC");
  ASSERT_EQ(rlc.size(), 880u);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.entry);
    Bytes expected = bytes_of(r.new_name);
    expected.push_back(0);
    Bytes value = bytes_of(r.new_value);
    expected.insert(expected.end(), value.begin(), value.end());
    expected.push_back(0);
    std::size_t at = f::rlc_entry_offset(static_cast<std::size_t>(r.entry));
    EXPECT_EQ(Bytes(rlc.begin() + static_cast<long>(at), rlc.begin() + static_cast<long>(at + 22)), expected);
  }
}

// The length word decides how much of the image loads; the rest of the buffer is zero:
// names there are TYPEn, parameters 0 apart from the fixed values.
TEST(LombarixLimits, LengthWordEndsTheOldLibrary) {
  f::OldLibrary lib;
  f::set_old_record_name(lib, 0, 49, "OPLAST");
  f::set_old_record_name(lib, 4, 0, "PULSE1");
  f::set_old_record_name(lib, 4, 1, "PULSE2");
  f::set_old_parameter(lib, 0, 0, 0, {1e6f, 2.0f});   // first pair, bytes 7360..7367
  f::set_old_parameter(lib, 7, 49, 8, {3.0f, 4.0f});  // last pair, bytes 60152..60159
  struct Row {
    std::size_t length;
    std::string op49, pul0, pul1;  // alias fields of entries 69, 270, 271
    float opa_p0_r0, opa_p0_r0_second, pol_p8_r49, pol_p8_r49_second;
  };
  const std::size_t pulse0 = f::old_name_offset(4, 0);
  const std::vector<Row> rows = {
      {0, "TYPE49  ", "TYPE0   ", "TYPE1   ", 0, 0, 0, 0},
      {pulse0 + 3, "OPLAST  ", "PUL     ", "TYPE1   ", 0, 0, 0, 0},  // inside a name slot
      {7360, "OPLAST  ", "PULSE1  ", "PULSE2  ", 0, 0, 0, 0},          // the names only
      {7364, "OPLAST  ", "PULSE1  ", "PULSE2  ", 1e6f, 0, 0, 0},       // inside the first pair
      {7368, "OPLAST  ", "PULSE1  ", "PULSE2  ", 1e6f, 2.0f, 0, 0},
      {60156, "OPLAST  ", "PULSE1  ", "PULSE2  ", 1e6f, 2.0f, 3.0f, 0},
      {60160, "OPLAST  ", "PULSE1  ", "PULSE2  ", 1e6f, 2.0f, 3.0f, 4.0f},
      {60164, "OPLAST  ", "PULSE1  ", "PULSE2  ", 1e6f, 2.0f, 3.0f, 4.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.length);
    Converted run(f::build_old_library_image(lib, r.length));
    ASSERT_EQ(run.outcome, RunOutcome::kWritten);
    EXPECT_EQ(run.alias_entry(69), alias_bytes(r.op49));
    EXPECT_EQ(run.alias_entry(270), alias_bytes(r.pul0));
    EXPECT_EQ(run.alias_entry(271), alias_bytes(r.pul1));
    Bytes opa = run.data("OPA"), pol = run.data("POL");
    ASSERT_EQ(opa.size(), 4800u);
    ASSERT_EQ(pol.size(), 3600u);
    EXPECT_EQ(f::get_f32(opa, f::parameter_offset(12, 0, 0, 0)), r.opa_p0_r0);
    EXPECT_EQ(f::get_f32(opa, f::parameter_offset(12, 1, 0, 0)), r.opa_p0_r0_second);
    EXPECT_EQ(f::get_f32(opa, f::parameter_offset(12, 0, 11, 0)), 100000.0f);  // fixed
    EXPECT_EQ(f::get_f32(pol, f::parameter_offset(9, 0, 8, 49)), r.pol_p8_r49);
    EXPECT_EQ(f::get_f32(pol, f::parameter_offset(9, 1, 8, 49)), r.pol_p8_r49_second);
  }
}

// Past the buffer: a length word above 60164 with the bytes there is cut to the buffer;
// one the file cannot supply is a bad library, and nothing is written.
TEST(LombarixLimits, LengthWordsPastTheBuffer) {
  f::OldLibrary lib;
  f::set_old_record_name(lib, 7, 49, "LASTPOL");
  struct Row {
    std::size_t payload;  // bytes after the header
    std::uint16_t length_word;
    RunOutcome outcome;
  };
  const std::vector<Row> rows = {
      {60165, 60165, RunOutcome::kWritten},
      {65535, 65535, RunOutcome::kWritten},
      {60164, 60165, RunOutcome::kBadLibrary},
      {65534, 65535, RunOutcome::kBadLibrary},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.length_word);
    Bytes image = f::build_old_library_image(lib);
    image.resize(f::kArrayImageHeaderSize + r.payload, 0x41);  // 'A' past the buffer
    f::put_i16(image, f::kLengthOffset, static_cast<std::int16_t>(r.length_word));
    Converted run(image);
    EXPECT_EQ(run.outcome, r.outcome);
    if (r.outcome == RunOutcome::kWritten) {
      EXPECT_EQ(run.alias_entry(419), alias_bytes("LASTPOL "));
      EXPECT_EQ(run.out.size(), 11u);
    } else {
      EXPECT_TRUE(run.out.empty());
      EXPECT_EQ(run.err.front(), "Library file not found or bad file.");
      EXPECT_FALSE(std::filesystem::exists(run.dir + "/STD.OPA"));
    }
  }
}

}  // namespace
}  // namespace qlx::libconv
