#include "exporter/data/library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "exporter_fixture.h"
#include "tools/text_forms.h"

namespace qlx::exporter {
namespace {

struct LibraryFixture : ::testing::Test {
  TempDir dir;
  LibraryTables lib;
  AliasLookup last;  // of the last record_of

  void SetUp() override {
    lib.data_directory = dir.path().string() + "/";
    build("STD.ALS",
          "qlxtool ALS\n"
          "alias DIO 0 D1N914\n"
          "alias DIO 1 \"DPAD   \"\n"
          "alias DIO 3 \" DLEAD\"\n"
          "alias BJT 0 Q2N2222\n"
          "alias BJT 1 q2n2222\n"
          "alias MOS 0 IRF150\n"
          "alias BJT 49 QLAST\n");
    build("STD.RLC", "qlxtool RLC\nentry 0 \"RL\" \"4.7K\"\n");
    build("STD.DIO", "qlxtool DIO\nrecord 1 plane 0: 1E-14 2 3 4 5 6 7 8 9 10 11 12 13 14\n");
    build("STD.BJT", "qlxtool BJT\nrecord 0 plane 1: " + values(40, 100) + "\n");
    ASSERT_TRUE(load_library_tables(lib, "STD").is_ok());
  }
  // The record a lookup finds, -1 for none.
  int record_of(int kind, const std::string& name) {
    last = lookup_alias(lib, kind, name);
    return last.record;
  }
  static std::string values(int n, int first) {
    std::string t;
    for (int i = 0; i < n; ++i) t += (i ? " " : "") + std::to_string(first + i);
    return t;
  }
  void build(const std::string& name, const std::string& text) { build_in(dir, name, text); }
  static void build_in(const TempDir& where, const std::string& name, const std::string& text) {
    auto built = tools::build_text_form(text);
    ASSERT_TRUE(built.ok) << built.error;
    write_file(where.path() / name, std::string(built.bytes.begin(), built.bytes.end()));
  }
};

// A record's values read at once give what parameter() gives for each of them, the
// same bits, records and parameters outside the file included.
void expect_record_values_as_parameters(const LibraryTables& lib) {
  for (int record = -1; record <= formats::kRecordsPerKind; ++record) {
    const RecordValues values(lib, record);
    for (int p = -1; p <= 48; ++p) {
      const float expected = parameter(lib, 0, p, record);
      const float got = values[p];
      EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
          << "record " << record << " parameter " << p;
    }
  }
}

TEST_F(LibraryFixture, AliasMatchingRules) {
  struct Case {
    int kind;
    const char* name;
    int record;
  };
  const Case cases[] = {
      {formats::kDio, "D1N914", 0},
      {formats::kDio, "DPAD", 1},      // trailing blanks of the stored field removed
      {formats::kDio, "DLEAD", -1},    // a stored leading blank stays
      {formats::kDio, " DLEAD", 3},
      {formats::kDio, "d1n914", -1},   // case-sensitive
      {formats::kBjt, "Q2N2222", 0},
      {formats::kBjt, "q2n2222", 1},
      {formats::kBjt, "QLAST", 49},
      {formats::kDio, "Q2N2222", -1},  // only the kind's own 50 entries
      {formats::kBjt, "IRF150", -1},   // the next kind's first entry is not this kind's
      {formats::kBjt, "D1N914", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record_of(c.kind, c.name), c.record) << c.name;
    EXPECT_NE(last.status, AliasStatus::kFailed);
  }
}

TEST_F(LibraryFixture, NotFoundAndEmptyNamesGiveTheirCommentsToTheCaller) {
  EXPECT_EQ(record_of(formats::kDio, "DX"), -1);
  EXPECT_EQ(last.status, AliasStatus::kNotFound);
  EXPECT_EQ(last.comment, "* DX not found in current library.");

  EXPECT_EQ(record_of(formats::kDio, ""), -1);
  EXPECT_EQ(last.status, AliasStatus::kNoName);
  EXPECT_EQ(last.comment, "*Warning: No Alias specified for . Check circuit ");
}

TEST(Library, EmptyAliasLoadsNoParameterFile) {
  LibraryTables lib;
  EXPECT_EQ(lookup_alias(lib, formats::kDio, "").status, AliasStatus::kNoName);
  EXPECT_EQ(lib.cached_kind, kNoCachedKind);
}

TEST_F(LibraryFixture, ParametersOfTheCachedKind) {
  ASSERT_EQ(record_of(formats::kDio, "DPAD"), 1);
  EXPECT_FLOAT_EQ(parameter(lib, 0, 0, 1), 1e-14f);
  EXPECT_FLOAT_EQ(parameter(lib, 0, 13, 1), 14.0f);
  EXPECT_FLOAT_EQ(parameter(lib, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(parameter(lib, 0, 14, 1), 0.0f) << "outside the kind's parameters";
  expect_record_values_as_parameters(lib);
  ASSERT_EQ(record_of(formats::kBjt, "Q2N2222"), 0);
  EXPECT_FLOAT_EQ(parameter(lib, 1, 39, 0), 139.0f);
  EXPECT_FLOAT_EQ(parameter(lib, 0, 39, 0), 0.0f);
}

// Each file is read once per run, seen from outside by changing the files after their
// first load: a file removed since is still served, one that failed fails again the same
// way after it appears.
TEST_F(LibraryFixture, EachFileIsReadOncePerRun) {
  ASSERT_EQ(record_of(formats::kBjt, "Q2N2222"), 0);
  std::filesystem::remove(dir.path() / "STD.BJT");
  EXPECT_EQ(record_of(formats::kDio, "D1N914"), 0);
  EXPECT_EQ(record_of(formats::kBjt, "q2n2222"), 1);
  EXPECT_NE(last.status, AliasStatus::kFailed);
  EXPECT_FLOAT_EQ(parameter(lib, 1, 39, 0), 139.0f);

  EXPECT_EQ(record_of(formats::kMos, "IRF150"), -1);
  EXPECT_EQ(last.status, AliasStatus::kFailed);
  EXPECT_EQ(last.failed_file, lib.data_directory + "STD.MOS");
  EXPECT_FLOAT_EQ(parameter(lib, 0, 0, 1), 0.0f) << "no current file after a failure";
  expect_record_values_as_parameters(lib);
  build("STD.MOS", "qlxtool MOS\n");
  EXPECT_EQ(record_of(formats::kDio, "D1N914"), 0);
  EXPECT_EQ(record_of(formats::kMos, "IRF150"), -1);
  EXPECT_EQ(last.failed_file, lib.data_directory + "STD.MOS");

  // The alias index and RLC table too: STD's stay what they were when first loaded.
  build("STD.RLC", "qlxtool RLC\nentry 0 \"RL\" \"1K\"\n");
  ASSERT_TRUE(load_library_tables(lib, "STD").is_ok());
  EXPECT_EQ(lookup_rlc_value(lib, "RL").value_or("none"), "4.7K            ");
  EXPECT_EQ(load_library_tables(lib, "NONE").file(), lib.data_directory + "NONE.ALS");
  build("NONE.ALS", "qlxtool ALS\n");
  build("NONE.RLC", "qlxtool RLC\n");
  EXPECT_EQ(load_library_tables(lib, "NONE").file(), lib.data_directory + "NONE.ALS");
}

TEST_F(LibraryFixture, CacheIsKeyedByLibraryToo) {
  ASSERT_EQ(record_of(formats::kDio, "D1N914"), 0);
  build("OTHER.ALS", "qlxtool ALS\nalias DIO 0 D1N914\n");
  build("OTHER.RLC", "qlxtool RLC\n");
  ASSERT_TRUE(load_library_tables(lib, "OTHER").is_ok());
  // OTHER has no diode parameter file: its lookup loads and fails, it never reuses STD's.
  EXPECT_EQ(record_of(formats::kDio, "D1N914"), -1);
  EXPECT_EQ(last.failed_file, lib.data_directory + "OTHER.DIO");
}

// A library of the same name in another data directory, loaded after the first, serves
// that directory's parameter files, also for the kinds the first one had made current.
TEST_F(LibraryFixture, SameLibraryInAnotherDataDirectoryHasItsOwnFiles) {
  ASSERT_EQ(record_of(formats::kDio, "DPAD"), 1);
  ASSERT_EQ(record_of(formats::kBjt, "Q2N2222"), 0);
  TempDir other;
  const std::string first = lib.data_directory;
  lib.data_directory = other.path().string() + "/";
  build_in(other, "STD.ALS", "qlxtool ALS\nalias DIO 1 DPAD\nalias BJT 0 Q2N2222\n");
  build_in(other, "STD.RLC", "qlxtool RLC\n");
  build_in(other, "STD.DIO", "qlxtool DIO\nrecord 1 plane 0: 7 " + values(13, 2) + "\n");
  ASSERT_TRUE(load_library_tables(lib, "STD").is_ok());
  ASSERT_EQ(record_of(formats::kDio, "DPAD"), 1);
  EXPECT_FLOAT_EQ(parameter(lib, 0, 0, 1), 7.0f);
  EXPECT_EQ(record_of(formats::kBjt, "Q2N2222"), -1);
  EXPECT_EQ(last.failed_file, lib.data_directory + "STD.BJT");
  // Back in the first directory, its files again (loaded once, kept for the run).
  lib.data_directory = first;
  ASSERT_TRUE(load_library_tables(lib, "STD").is_ok());
  ASSERT_EQ(record_of(formats::kDio, "DPAD"), 1);
  EXPECT_FLOAT_EQ(parameter(lib, 0, 0, 1), 1e-14f);
  ASSERT_EQ(record_of(formats::kBjt, "Q2N2222"), 0);
  EXPECT_FLOAT_EQ(parameter(lib, 1, 39, 0), 139.0f);
}

// Going from library to library and kind to kind makes the named library's file current
// again each time, and fails again by the same name for a file that failed.
TEST_F(LibraryFixture, SelectingLibrariesAndKindsInTurn) {
  build("OTHER.ALS", "qlxtool ALS\n");
  build("OTHER.RLC", "qlxtool RLC\n");
  build("OTHER.BJT", "qlxtool BJT\nrecord 0 plane 1: " + values(40, 500) + "\n");
  struct Step {
    const char* library;
    int kind;
    const char* failed;  // the file a failure names; empty when the file is current
    float bjt_value;     // plane 1, parameter 0, record 0 of the current file
    float dio_value;     // plane 0, parameter 0, record 1
  };
  const Step steps[] = {
      {"STD", formats::kBjt, "", 100.0f, 0.0f},  {"STD", formats::kDio, "", 0.0f, 1e-14f},
      {"STD", formats::kBjt, "", 100.0f, 0.0f},  {"STD", formats::kMos, "STD.MOS", 0.0f, 0.0f},
      {"STD", formats::kMos, "STD.MOS", 0.0f, 0.0f}, {"STD", formats::kBjt, "", 100.0f, 0.0f},
      {"OTHER", formats::kBjt, "", 500.0f, 0.0f}, {"NONE", formats::kBjt, "NONE.ALS", 0.0f, 0.0f},
      {"NONE", formats::kDio, "NONE.ALS", 0.0f, 0.0f}, {"OTHER", formats::kDio, "OTHER.DIO", 0.0f, 0.0f},
      {"OTHER", formats::kBjt, "", 500.0f, 0.0f}, {"STD", formats::kBjt, "", 100.0f, 0.0f},
  };
  for (const Step& step : steps) {
    const std::string where = std::string(step.library) + " kind " + std::to_string(step.kind);
    Status status = select_library(lib, step.library);
    if (status.is_ok()) status = cache_parameter_file(lib, step.kind);
    const std::string failed = *step.failed ? lib.data_directory + step.failed : "";
    EXPECT_EQ(status.is_failed(), !failed.empty()) << where;
    EXPECT_EQ(status.file(), failed) << where;
    if (status.is_failed()) continue;
    EXPECT_EQ(lib.library_name, step.library) << where;
    EXPECT_EQ(lib.cached_kind, step.kind) << where;
    EXPECT_FLOAT_EQ(parameter(lib, 1, 0, 0), step.bjt_value) << where;
    EXPECT_FLOAT_EQ(parameter(lib, 0, 0, 1), step.dio_value) << where;
  }
}

// The exporter's fixed tables hold 421 alias entries (5052 bytes), 40 RLC entries
// (880 bytes) and 2 x P x 50 floats per parameter file. A file that holds exactly that
// fills the last slot; what lies past it is cut, never read into the next table.
// Entry 420 follows the last polynomial record and is never searched.
TEST_F(LibraryFixture, TablesAtAndPastTheirSize) {
  struct Case {
    const char* name;
    std::string als;  // text forms
    std::string rlc;
    std::string pol;
    int last_record;         // lookup of "PLAST" among the POL aliases
    int ghost_record;        // lookup of "GHOST" (entry 420 or past the table)
    const char* rlc_last;    // value of RLC name "LAST" (entry 39), "none" when absent
    const char* rlc_more;    // value of RLC name "MORE" (past the table)
    float last_value;        // plane 1, parameter 8, record 49 of the POL file
  };
  const std::string ghost = "bytes 5040 47 48 4f 53 54 20 20 20 00 00 00 00\n";  // entry 420
  const std::string past_ghost = "bytes 5052 47 48 4f 53 54 20 20 20 00 00 00 00\n";  // entry 421
  const std::string pol_last = "record 49 plane 1: 1 2 3 4 5 6 7 8 9.5\n";
  const Case cases[] = {
      {"exact sizes", "qlxtool ALS\nalias POL 49 \"PLAST\"\n" + ghost, "qlxtool RLC\nentry 39 \"LAST\" \"1U\"\n",
       "qlxtool POL\n" + pol_last, 49, -1, "1U              ", "none", 9.5f},
      {"one byte past each", "qlxtool ALS\npayload 5053\nalias POL 49 \"PLAST\"\nbytes 5052 47\n",
       "qlxtool RLC\npayload 881\nentry 39 \"LAST\" \"1U\"\nbytes 880 4d\n",
       "qlxtool POL\npayload 3601\n" + pol_last + "bytes 3600 01\n", 49, -1, "1U              ", "none", 9.5f},
      {"a whole entry past each",
       "qlxtool ALS\npayload 5064\nalias POL 49 \"PLAST\"\n" + past_ghost,
       "qlxtool RLC\npayload 902\nentry 39 \"LAST\" \"1U\"\nbytes 880 4d 4f 52 45 00 32 55 00\n",
       "qlxtool POL\npayload 3604\n" + pol_last + "bytes 3600 00 00 80 3f\n", 49, -1, "1U              ", "none",
       9.5f},
      {"empty payloads", "qlxtool ALS\npayload 0\n", "qlxtool RLC\npayload 0\n", "qlxtool POL\npayload 0\n", -1, -1,
       "none", "none", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lib = fresh_library(lib.data_directory);  // a run of its own
    build("BIG.ALS", c.als);
    build("BIG.RLC", c.rlc);
    build("BIG.POL", c.pol);
    ASSERT_TRUE(load_library_tables(lib, "BIG").is_ok());
    EXPECT_EQ(record_of(formats::kPol, "PLAST"), c.last_record);
    EXPECT_NE(last.status, AliasStatus::kFailed);
    EXPECT_EQ(record_of(formats::kPol, "GHOST"), c.ghost_record);
    EXPECT_EQ(lookup_rlc_value(lib, "LAST").value_or("none"), c.rlc_last);
    EXPECT_EQ(lookup_rlc_value(lib, "MORE").value_or("none"), c.rlc_more);
    EXPECT_FLOAT_EQ(parameter(lib, 1, 8, 49), c.last_value);
    EXPECT_FLOAT_EQ(parameter(lib, 1, 9, 49), 0.0f) << "past the kind's parameters";
    EXPECT_FLOAT_EQ(parameter(lib, 0, 0, 50), 0.0f) << "past the 50 records";
    expect_record_values_as_parameters(lib);
    // The aliases of the earlier library are gone with its table.
    ASSERT_TRUE(load_library_tables(lib, "STD").is_ok());
    ASSERT_TRUE(load_library_tables(lib, "BIG").is_ok());
    EXPECT_EQ(record_of(formats::kDio, "D1N914"), -1);
  }
}

// Alias and RLC names are compared byte for byte: quotes, control bytes and bytes
// above 127 are ordinary characters of a name, and an RLC value keeps its commas.
TEST_F(LibraryFixture, NamesWithOddBytes) {
  // Texts outside printable ASCII go into the text forms as bytes lines.
  build("ODD.ALS",
        "qlxtool ALS\n"
        "bytes 840 22 44 22 20 20 20 20 20\n"   // DIO 0: "D" in quotes
        "bytes 852 44 09 01 e9 ff 20 20 20\n"   // DIO 1: D, tab, 0x01, 0xE9, 0xFF
        "alias DIO 2 \"D,1\"\n");
  build("ODD.RLC",
        "qlxtool RLC\n"
        "entry 0 \"R\" \"1,5K\"\n"
        "bytes 1 e9\n"                           // name R and 0xE9
        "bytes 9 20 22 58 22\n"                  // value 1,5K "X"
        "entry 1 \"\" \"2K\"\n"
        "bytes 22 7f\n");                        // name 0x7F
  build("ODD.DIO", "qlxtool DIO\n");
  ASSERT_TRUE(load_library_tables(lib, "ODD").is_ok());
  struct Case {
    std::string name;
    int record;
  };
  const Case cases[] = {{"\"D\"", 0}, {"D", -1}, {"D\t\x01\xe9\xff", 1}, {"D\t\x01", -1}, {"D,1", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(record_of(formats::kDio, c.name), c.record);
  }
  EXPECT_EQ(lookup_rlc_value(lib, "R\xe9").value_or("none"), "1,5K \"X\"        ");
  EXPECT_EQ(lookup_rlc_value(lib, "\x7f").value_or("none"), "2K              ");
  EXPECT_EQ(lookup_rlc_value(lib, "R").value_or("none"), "none");
  // A text of a name's size and first byte that is no name; a name that starts with
  // the second byte of one.
  EXPECT_EQ(lookup_rlc_value(lib, "R\x7f").value_or("none"), "none");
  EXPECT_EQ(lookup_rlc_value(lib, "\xe9").value_or("none"), "none");
}

TEST_F(LibraryFixture, RlcValues) {
  EXPECT_EQ(lookup_rlc_value(lib, "RL").value_or("none"), "4.7K            ");
  EXPECT_FALSE(lookup_rlc_value(lib, "").has_value());
  EXPECT_FALSE(lookup_rlc_value(lib, "rl").has_value());
}

}  // namespace
}  // namespace qlx::exporter

namespace qlx::exporter {
namespace {

// The index answers as a map of the first entry of each name does, for names that
// differ in one byte, in length only (trailing zero bytes and blanks), in case, and for
// names past the packed width, over many generated tables.
TEST(NameIndex, FindsWhatAMapOfFirstEntriesFinds) {
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const std::string alphabet = std::string("ABab 0\x01\xff", 8) + std::string(1, '\0');
  for (int table = 0; table < 300; ++table) {
    NameIndex index;
    std::map<std::string, int> first;
    std::vector<std::string> names;
    const int count = 1 + static_cast<int>(next() % 60);
    for (int e = 0; e < count; ++e) {
      std::string name;
      const std::size_t size = next() % (table % 10 == 0 ? 20 : 10);
      for (std::size_t i = 0; i < size; ++i) name += alphabet[next() % alphabet.size()];
      names.push_back(name);
      index.add(name, e);
      if (!name.empty()) first.try_emplace(name, e);
    }
    for (std::string probe : names) {
      for (int change = 0; change < 4; ++change) {
        const auto found = first.find(probe);
        EXPECT_EQ(index.find(probe), found == first.end() ? -1 : found->second) << table;
        if (change == 0) probe += '\0';
        if (change == 1 && probe.size() >= 2) probe.resize(probe.size() - 2);
        if (change == 2) probe += ' ';
      }
    }
  }
}

}  // namespace
}  // namespace qlx::exporter
