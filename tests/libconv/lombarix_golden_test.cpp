// lombarix on the example old library, through the real program in a fresh directory:
// every one of the eleven files against its expected text form (written from the
// conversion rules), built to bytes and compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "platform/files.h"
#include "tools/text_forms.h"

namespace qlx::libconv {
namespace {

using namespace qlx::libconv::testing;

const std::string kGolden = QLX_SOURCE_DIR "/tests/golden/lombarix/";
const std::vector<std::string> kExtensions = {"OPA", "DIO", "BJT", "MOS", "PUL", "SIN",
                                              "POL", "JFT", "ALS", "RLC", "UTX"};

// The first line where the dumps of two files differ, for a readable failure.
std::string first_difference(const std::string& name, const std::vector<std::uint8_t>& expected,
                             const std::vector<std::uint8_t>& actual) {
  const auto* kind = tools::kind_for_file_name(name);
  std::string want, got, error;
  if (kind == nullptr || !kind->dump(expected, want, error) || !kind->dump(actual, got, error)) {
    return "(no text form to compare: " + error + ")";
  }
  auto a = split_lines(want), b = split_lines(got);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    std::string x = i < a.size() ? a[i] : "<end>", y = i < b.size() ? b[i] : "<end>";
    if (x != y) return "line " + std::to_string(i + 1) + "\n  expected: " + x + "\n  actual:   " + y;
  }
  return "(dumps equal, bytes differ)";
}

void expect_library(const std::string& dir, const std::string& prefix,
                    const std::string& golden = kGolden) {
  for (const auto& ext : kExtensions) {
    std::string name = "STD." + ext;
    std::string error;
    auto expected = build_source(golden + name + ".txt", error);
    ASSERT_TRUE(error.empty()) << error;
    auto actual = platform::read_binary_file(dir + "/" + prefix + name);
    ASSERT_TRUE(actual) << name << " was not written";
    EXPECT_TRUE(*actual == expected) << name << ": " << first_difference(name, expected, *actual);
  }
}

std::string expected_console(const std::string& prefix) {
  std::string out;
  for (const auto& line : split_lines(read_text(kGolden + "console.txt"))) out += prefix + line + "\n";
  return out;
}

// The example old library, built from its text source as the build rule does.
void write_example_library(const std::string& path) {
  std::string error;
  auto bytes = build_source(QLX_SOURCE_DIR "/examples/install/LIBRARY.txt", error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_TRUE(platform::write_binary_file(path, bytes));
}

TEST(LombarixGolden, ExampleLibraryInTheCurrentDirectory) {
  std::string dir = fresh_directory();
  write_example_library(dir + "/LIBRARY.STD");
  auto run = run_lombarix(dir, {"library.std"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected_console(""));
  EXPECT_EQ(run.err, "");
  expect_library(dir, "");
  // Nothing else is written: the eleven files and the old library.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 12u);
  std::filesystem::remove_all(dir);
}

TEST(LombarixGolden, ExampleLibraryIntoADataDirectory) {
  std::string dir = fresh_directory();
  std::filesystem::create_directories(dir + "/old.dir");
  std::filesystem::create_directories(dir + "/lib");
  write_example_library(dir + "/old.dir/LIBRARY.STD");
  // The directory gets '/' as its separator; names are printed as built (upper case).
  auto run = run_lombarix(dir, {"old.dir/library.std", "lib"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected_console("LIB/"));
  expect_library(dir, "lib/");
  // Running again replaces every file with the same bytes.
  run = run_lombarix(dir, {"old.dir/library.std", "lib/"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected_console("LIB/"));
  expect_library(dir, "lib/");
  std::filesystem::remove_all(dir);
}

TEST(LombarixGolden, DosPathsWithADrive) {
  std::string dir = fresh_directory();
  std::filesystem::create_directories(dir + "/c/old");
  std::filesystem::create_directories(dir + "/c/lib");
  write_example_library(dir + "/c/old/LIBRARY.STD");

  // run_lombarix has no environment of its own: set the drive for this one run.
  setenv("QLX_DRIVE_C", (dir + "/c").c_str(), 1);
  auto run = run_lombarix(dir, {"C:\\OLD\\LIBRARY.STD", "C:\\LIB"});
  unsetenv("QLX_DRIVE_C");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected_console("C:\\LIB\\"));
  expect_library(dir, "c/lib/");
  std::filesystem::remove_all(dir);
}

// An old library of distinct values (1000 x section + 10 x parameter + record + 1, the
// second values negated): every parameter lands where its section's map sends it, fixed
// values override plane 0 only, empty names become TYPEn, records 50 and later, the
// transformer section and old RLC entries from 40 on leave no trace, RLC names are cut to
// four characters.
TEST(LombarixGolden, ParameterMappingOfEverySection) {
  const std::string golden = QLX_SOURCE_DIR "/tests/golden/lombarix_mapping/";
  std::string dir = fresh_directory();
  std::string error;
  auto bytes = build_source(golden + "LIBRARY.txt", error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_TRUE(platform::write_binary_file(dir + "/LIBRARY.STD", bytes));
  auto run = run_lombarix(dir, {"LIBRARY.STD"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected_console(""));
  expect_library(dir, "", golden);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qlx::libconv
