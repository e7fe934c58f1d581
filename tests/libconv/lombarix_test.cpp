/*
 * Tests the conversion of an old library at three levels: the split of the command tail, the
 * conversion steps on a library held in memory, and whole runs that read and write files. Whole
 * runs either call run_library_converter with a console that collects its lines, or start the
 * built program and look at its exit status and output. In-memory tests edit an OldLibrary, wrap
 * it in a RunContext and pass that one context from step to step, since the steps leave their
 * names and tables in it. Tests that touch the disk work in a temporary directory of their own.
 */
#include "libconv/library_converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/array_image.h"
#include "formats/bytes.h"
#include "libconv/conversion_tables.h"
#include "platform/files.h"
#include "platform/dos_path.h"
#include "test_support.h"

namespace qlx::libconv {
namespace {

using namespace qlx::libconv::testing;
namespace f = qlx::formats;

// The callbacks hold a pointer to this object, so it must outlive the console made from it and
// must not be moved meanwhile. The order between the two streams is not kept.
struct Captured {
  std::vector<std::string> out, err;
  Console console() {
    return {[this](std::string_view s) { out.emplace_back(s); },
            [this](std::string_view s) { err.emplace_back(s); }};
  }
};

const std::vector<std::string> kBadLibraryLines = {
    "Library file not found or bad file.", "Command line:",
    "    [data drive:][\\path\\...\\]LIBRARY.name  [data drive:][\\path\\...]"};

TEST(LombarixCommandLine, TailIsSplitAndNamed) {
  struct Row {
    std::string tail, old_file, directory, library;
  };
  // Names come out in upper case, and the directory gets a separator when it has none: a slash for
  // a bare name such as out, a backslash after D: or a path with backslashes.
  const std::vector<Row> rows = {
      {"library.std", "LIBRARY.STD", "", "STD"},
      {"   LIBRARY.STD", "LIBRARY.STD", "", "STD"},
      {"C:\\OLD\\LIBRARY.STD C:\\LIB", "C:\\OLD\\LIBRARY.STD", "C:\\LIB\\", "STD"},
      {"C:\\OLD\\LIBRARY.STD C:\\LIB\\", "C:\\OLD\\LIBRARY.STD", "C:\\LIB\\", "STD"},
      // Blanks around the data directory are removed.
      {"LIBRARY.STD    C:\\LIB  ", "LIBRARY.STD", "C:\\LIB\\", "STD"},
      {"LIBRARY.STD  ", "LIBRARY.STD", "", "STD"},
      // The period is sought in the file name part only.
      {"C:\\OLD.DIR\\LIBRARY.STD", "C:\\OLD.DIR\\LIBRARY.STD", "", "STD"},
      {"C:\\OLD.DIR\\LIBRARY", "C:\\OLD.DIR\\LIBRARY", "", ""},
      {"../old/library.abc out", "../OLD/LIBRARY.ABC", "OUT/", "ABC"},
      {"LIBRARY.STD D:", "LIBRARY.STD", "D:\\", "STD"},
      {"LIBRARY.A.B", "LIBRARY.A.B", "", "A.B"},
      {"LIBRARY.", "LIBRARY.", "", ""},
      {"LIBRARY", "LIBRARY", "", ""},
      {".STD", ".STD", "", ""},  // a leading period belongs to the name
      {"", "", "", ""},
  };
  for (const auto& row : rows) {
    auto c = parse_command_tail(row.tail);
    EXPECT_EQ(c.old_file, row.old_file) << row.tail;
    EXPECT_EQ(c.data_directory, row.directory) << row.tail;
    EXPECT_EQ(c.library_name, row.library) << row.tail;
  }
}

TEST(LombarixRun, BadLibraryGivesTheThreeLinesAndWritesNothing) {
  qlx::testing::TempDir temp;
  const std::string dir = temp.path().string();
  f::OldLibrary lib;
  auto good = f::build_old_library_image(lib);
  auto truncated = good;
  truncated.resize(truncated.size() - 1);  // one byte short of header + length
  ASSERT_TRUE(platform::write_binary_file(dir + "/LIBRARY.CUT", truncated));
  ASSERT_TRUE(platform::write_binary_file(dir + "/LIBRARY.TNY", std::vector<std::uint8_t>{0xFD, 1, 2}));
  ASSERT_TRUE(platform::write_binary_file(dir + "/LIBRARY.NIL", std::vector<std::uint8_t>{}));
  // Each tail is joined to dir by a blank. For the empty tail that leaves a blank and dir, and as
  // leading blanks are skipped, dir itself is taken for the library name.
  const std::vector<std::string> tails = {
      "",  dir + "/LIBRARY", dir + "/LIBRARY.", dir + "/LIBRARY.XYZ", dir + "/LIBRARY.CUT",
      dir + "/LIBRARY.TNY", dir + "/LIBRARY.NIL",
  };
  for (const auto& tail : tails) {
    Captured c;
    EXPECT_EQ(run_library_converter(tail + " " + dir, c.console()), RunOutcome::kBadLibrary) << tail;
    EXPECT_EQ(c.err, kBadLibraryLines) << tail;
    EXPECT_TRUE(c.out.empty()) << tail;
  }
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 3u);  // only the fixtures
}

TEST(LombarixRun, FailedWritesNameTheFileAndKeepWhatWasWritten) {
  struct Row {
    std::string blocker;    // a directory standing where this output file would go
    std::size_t printed;    // names printed before the failure
  };
  // A complete run prints 11 names, so these rows block the first, the ninth and the last output
  // file.
  const std::vector<Row> rows = {{"STD.OPA", 0}, {"STD.ALS", 8}, {"STD.UTX", 10}};
  for (const auto& row : rows) {
    qlx::testing::TempDir temp;
    const std::string dir = temp.path().string();
    ASSERT_TRUE(platform::write_binary_file(dir + "/LIBRARY.STD",
                                            f::build_old_library_image(f::OldLibrary{})));
    std::filesystem::create_directory(dir + "/" + row.blocker);
    Captured c;
    EXPECT_EQ(run_library_converter(dir + "/LIBRARY.STD " + dir, c.console()),
              RunOutcome::kWriteFailed);
    EXPECT_EQ(c.out.size(), row.printed) << row.blocker;
    EXPECT_EQ(c.err, std::vector<std::string>{"Can't write file " + platform::upper(dir) + "/" + row.blocker});
    // The files before the failing one stay, whole.
    for (std::size_t i = 0; i < c.out.size(); ++i) {
      if (c.out[i].ends_with(row.blocker)) continue;
      // The printed names are in upper case while the temporary directory may not be; the read
      // still finds them because it looks names up ignoring case.
      EXPECT_TRUE(platform::read_binary_file(c.out[i])) << c.out[i];
    }
  }
}

TEST(LombarixRun, DestinationUnderARegularFileFailsThroughTheProgram) {
  qlx::testing::TempDir temp;
  const std::string dir = temp.path().string();
  ASSERT_TRUE(platform::write_binary_file(dir + "/LIBRARY.STD",
                                          f::build_old_library_image(f::OldLibrary{})));
  // The lower-case name matters to the second error line: plain exists and is shown as the disk
  // spells it, while SUB does not exist and stays as the program built it.
  ASSERT_TRUE(platform::write_binary_file(dir + "/plain", std::vector<std::uint8_t>{'x'}));
  auto run = run_lombarix(dir, {"LIBRARY.STD", "plain/sub"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The name as the program built it, then the file as really named on this machine.
  EXPECT_EQ(run.err, "Can't write file PLAIN/SUB/STD.OPA\nlombarix: " + dir + "/plain/SUB/STD.OPA: Not a directory\n");
}

// Options and argument counts are tested with the other programs' in tests/e2e.
TEST(LombarixProgram, NoArgumentsGiveTheThreeLines) {
  qlx::testing::TempDir temp;
  const std::string dir = temp.path().string();
  const std::string usage =
      "Command line:\n    [data drive:][\\path\\...\\]LIBRARY.name  [data drive:][\\path\\...]\n";
  auto run = run_lombarix(dir, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string("Library file not found or bad file.\n") + usage);
  // Holds because run_lombarix removes its two capture files from dir before it returns.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A run in memory on an old library made by the caller.
RunContext converted(const f::OldLibrary& lib) {
  // Only the old library is filled in; the alias index and the RLC table start as a new context
  // has them and are filled by the conversion calls.
  RunContext run;
  run.old_library = lib;
  return run;
}

TEST(LombarixConversion, RecordsNamesAndFixedValues) {
  f::OldLibrary lib;
  // Twice as many records as a new section holds, so that the cut after record 49 is exercised.
  for (int r = 0; r < 100; ++r) {
    f::set_old_record_name(lib, 0, r, "OP" + std::to_string(r));
    f::set_old_parameter(lib, 0, r, 0, {static_cast<float>(r), 0.0f});
  }
  f::set_old_parameter(lib, 0, 5, 10, {9.0f, 8.0f});
  // The pair gives planes 0 and 1: from {55, 6} the result is 100 in plane 0, and 6 is kept in
  // plane 1.
  f::set_old_parameter(lib, 2, 4, 17, {55.0f, 6.0f});  // VAR: the fixed 100 wins in plane 0
  f::set_old_parameter(lib, 2, 4, 2, {1.0f, 2.0f});    // dropped in both planes
  f::set_old_parameter(lib, 1, 7, 1, {30.0f, 3.0f});   // BV goes to 12
  f::set_old_parameter(lib, 3, 0, 12, {5e-13f, 1.0f}); // CDB goes to 46
  f::set_old_parameter(lib, 3, 0, 6, {7.0f, 7.0f});    // dropped
  RunContext run = converted(lib);

  // All sections share one alias index, each at its own base: record 49 of this section is at 20 +
  // 49 = 69, and the next section starts at 70.
  auto opa = convert_old_section(run, 0);
  EXPECT_EQ(f::alias_name(run.alias_index, 20 + 49), "OP49");
  EXPECT_EQ(opa.get(0, 0, 49), 49.0f);                 // records 50..99 have no place
  for (int r = 0; r < 50; ++r) EXPECT_EQ(opa.get(0, 11, r), 100000.0f);
  EXPECT_EQ(opa.get(0, 10, 5), 9.0f);
  EXPECT_EQ(opa.get(1, 10, 5), 8.0f);

  auto dio = convert_old_section(run, 1);
  // No name was set in section 1, so default names are expected. alias_field gives all eight
  // characters with the padding, alias_name the name without it.
  EXPECT_EQ(f::alias_field(run.alias_index, 77), "TYPE7   ");
  EXPECT_EQ(f::alias_name(run.alias_index, 70), "TYPE0");
  EXPECT_EQ(dio.get(0, 12, 7), 30.0f);
  EXPECT_EQ(dio.get(1, 12, 7), 3.0f);
  EXPECT_EQ(dio.get(0, 2, 7), 1.0f);  // N fixed

  auto bjt = convert_old_section(run, 2);
  EXPECT_EQ(bjt.get(0, 17, 4), 100.0f);
  EXPECT_EQ(bjt.get(1, 17, 4), 6.0f);
  // The old pair {1, 2} shows in neither plane; the fixed 3 and 0 stand there.
  EXPECT_EQ(bjt.get(0, 2, 4), 3.0f);
  EXPECT_EQ(bjt.get(1, 2, 4), 0.0f);

  auto mos = convert_old_section(run, 3);
  EXPECT_EQ(mos.get(0, 46, 0), 5e-13f);
  EXPECT_EQ(mos.get(1, 46, 0), 1.0f);
  // The 7 serves as a marker: searching parameters 0 to 46 shows that the dropped pair was not
  // moved elsewhere either.
  for (int q = 0; q < 47; ++q) EXPECT_NE(mos.get(1, q, 0), 7.0f) << q;

  // Built without the context, so it has no old section behind it and its 50 alias slots from 220
  // stay empty.
  auto jft = junction_fet_file();
  EXPECT_EQ(jft.get(0, 0, 49), -2.0f);
  for (int p = 0; p < 12; ++p) {
    for (int r = 0; r < 50; ++r) EXPECT_EQ(jft.get(1, p, r), 0.0f);
  }
  for (int r = 0; r < 50; ++r) EXPECT_EQ(f::alias_name(run.alias_index, 220 + r), "");
}

TEST(LombarixConversion, ParameterMapIsAPermutationIntoTheKind) {
  // Every old parameter that is kept lands on a distinct new parameter of its kind.
  for (int s = 0; s < f::kOldSections; ++s) {
    int kind = f::kOldSectionTable[s].model_kind;
    // A negative kind marks an old section that has no model parameters to map.
    if (kind < 0) continue;
    // Checks that no two old parameters share a target; new parameters that nothing maps to are
    // allowed.
    std::vector<bool> seen(f::parameters_per_record(kind), false);
    for (int p = 0; p < f::kOldSectionTable[s].parameters; ++p) {
      int q = mapped_parameter(kind, p);
      if (q == kDropped) continue;
      // Must stop the test on failure, because q is used as an index into seen just below.
      ASSERT_TRUE(q >= 0 && q < f::parameters_per_record(kind)) << s << " " << p;
      EXPECT_FALSE(seen[q]) << s << " " << p;
      seen[q] = true;
    }
  }
  EXPECT_EQ(mapped_parameter(f::kDio, 2), kDropped);
  EXPECT_EQ(mapped_parameter(f::kMos, 7), kDropped);
  EXPECT_EQ(mapped_parameter(f::kPol, 8), 8);
}

TEST(LombarixConversion, RlcNamesAreCutToFourCharacters) {
  f::OldLibrary lib;
  f::set_old_rlc_entry(lib, 0, "CFILTER", "0123456789ABCDEF");
  // Entry 39 is the last one carried over; entry 40 is lost, as the lookup of LOST confirms.
  f::set_old_rlc_entry(lib, 39, "R", "1");
  f::set_old_rlc_entry(lib, 40, "LOST", "2");
  RunContext run = converted(lib);
  convert_rlc_table(run);
  EXPECT_EQ(f::rlc_name(run.rlc_table, 0), "CFIL");
  EXPECT_EQ(f::rlc_value(run.rlc_table, 0), "0123456789ABCDEF");
  EXPECT_EQ(f::rlc_value(run.rlc_table, 39), "1               ");
  EXPECT_EQ(f::rlc_name(run.rlc_table, 1), "");
  EXPECT_EQ(f::lookup_rlc(run.rlc_table, "LOST"), std::nullopt);
  // A four-character name fills bytes 0 to 3 with its zero at 4; the 16-character value fills 5 to
  // 20 with its zero at 21.
  EXPECT_EQ(run.rlc_table.bytes[4], 0);
  EXPECT_EQ(run.rlc_table.bytes[21], 0);
}

TEST(LombarixRun, GarbageAndOversizedOldLibrariesConvertWithoutHarm) {
  qlx::testing::TempDir temp;
  const std::string dir = temp.path().string();
  // Every byte 0xFF: the length word says 65535, longer than the 60164-byte buffer,
  // so the image is cut to the buffer; names are eight 0xFF bytes, values NaN.
  std::vector<std::uint8_t> garbage(7 + 65535, 0xFF);
  ASSERT_TRUE(platform::write_binary_file(dir + "/LIBRARY.BAD", garbage));
  Captured c;
  EXPECT_EQ(run_library_converter(dir + "/LIBRARY.BAD " + dir, c.console()), RunOutcome::kWritten);
  EXPECT_EQ(c.out.size(), 11u);
  f::AliasIndex index;
  std::int16_t flag = 0;
  ASSERT_TRUE(f::load_alias_index(dir + "/BAD.ALS", index, flag));
  EXPECT_EQ(f::alias_field(index, 20), std::string(8, '\xFF'));
  // Random-looking bytes of every length around the header never crash.
  for (std::size_t n : {0, 1, 6, 7, 8, 100, 60166, 60167, 60171}) {
    std::vector<std::uint8_t> bytes(n);
    // The formula makes the same bytes on every run (7, 138, 13 and so on), so a failure can be
    // repeated from n alone.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + 7) & 0xFF);
    // Makes the length word agree with the file size. For n = 60171 it is 60164, exactly the
    // buffer; the cast wraps it to a negative number, but the 16 bits are the same and are read
    // back as unsigned.
    if (n >= 7) f::put_i16(bytes, f::kLengthOffset, static_cast<std::int16_t>(n - 7));
    ASSERT_TRUE(platform::write_binary_file(dir + "/LIBRARY.RND", bytes));
    Captured r;
    auto outcome = run_library_converter(dir + "/LIBRARY.RND " + dir, r.console());
    // Seven bytes are a header with length 0, which is enough to convert; anything shorter is a
    // bad library.
    EXPECT_EQ(outcome, n >= 7 ? RunOutcome::kWritten : RunOutcome::kBadLibrary) << n;
  }
}

}  // namespace
}  // namespace qlx::libconv
