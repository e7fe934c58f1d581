// Golden tests of the three programs (see README.md): each case sets up a fresh
// directory from text sources, runs the program's own entry point there with a command
// line, and compares every file the case expects byte for byte, showing the first line
// that differs.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "converter/run_flow.h"
#include "exporter/run_context.h"
#include "exporter/run_flow.h"
#include "libconv/library_converter.h"
#include "platform/command_line.h"
#include "platform/dos_path.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using testing::first_difference;
using testing::read_file;

const fs::path kGolden = QLX_GOLDEN_DIR;
const fs::path kExampleInstall = QLX_EXAMPLE_INSTALL_SOURCE;

// What a program printed, each line ended by '\n', and its exit status.
struct ProgramRun {
  std::string out, err;
  std::string screen;  // both in the order printed, each line as "out: TEXT" or "err: TEXT"
  int status = -1;
};

// A line printed on standard output (err false) or standard error.
void print(ProgramRun& run, bool err, std::string_view text) {
  (err ? run.err : run.out) += std::string(text) + "\n";
  run.screen += (err ? "err: " : "out: ") + std::string(text) + "\n";
}

// The case folder names as test names: letters and digits, '_' for the rest.
std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// The one regular file under dir named `name`, ignoring case (the programs create
// upper-case names); empty when there is none or more than one.
std::optional<fs::path> find_output(const fs::path& dir, const std::string& name) {
  std::optional<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || platform::upper(entry.path().filename().string()) != platform::upper(name)) continue;
    if (found) return std::nullopt;
    found = entry.path();
  }
  return found;
}

// The COMPEDIT.QLX and QLX.DAT of the example installation, where a case has none.
void install_example_defaults(const fs::path& dir) {
  std::string error;
  if (!fs::exists(dir / "QLX.DAT")) {
    ASSERT_TRUE(testing::install_file(kExampleInstall / "QLX.DAT", dir / "QLX.DAT", error)) << error;
  }
  if (!fs::exists(dir / "COMPEDIT.QLX")) {
    ASSERT_TRUE(testing::install_file(kExampleInstall / "COMPEDIT.txt", dir / "COMPEDIT.QLX.txt", error)) << error;
  }
}

// ---- veldrix: tests/golden/<case>/ ----------------------------------------------------
//   args                the command line (AMP TDA 2)
//   install/...         the installation the run starts in
//   expected.<EXT>      the deck NAME.<EXT>
//   expected.messages   optional: the screen lines as "out: TEXT", "err: TEXT", "exit: N"

ProgramRun run_veldrix(const fs::path& dir, const std::vector<std::string>& args) {
  ProgramRun run;
  exporter::RunContext ctx;
  ctx.console.out = [&](std::string_view text) { print(run, false, text); };
  ctx.console.err = [&](std::string_view text) { print(run, true, text); };
  ctx.console.wait_key = [] {};
  testing::InDirectory here(dir);
  run.status = exporter::exit_status(exporter::run_veldrix(ctx, args));
  return run;
}

class VeldrixGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(VeldrixGolden, MatchesExpected) {
  const fs::path case_dir = kGolden / GetParam();
  testing::TempDir dir;
  const fs::path install = dir / "install";
  fs::create_directories(install);
  std::string error;
  if (fs::exists(case_dir / "install")) {
    ASSERT_TRUE(testing::install_tree(case_dir / "install", install, error)) << error;
  }
  install_example_defaults(install);

  std::vector<std::string> args;
  std::istringstream words(read_file(case_dir / "args"));
  for (std::string word; words >> word;) args.push_back(word);
  ASSERT_FALSE(args.empty()) << "the case has no command line";
  const ProgramRun run = run_veldrix(install, args);
  const std::string messages = run.screen + "exit: " + std::to_string(run.status) + "\n";

  const std::string circuit = platform::cut_extension(args[0].substr(platform::last_component_start(args[0])));
  bool compared = false;
  for (const auto& entry : fs::directory_iterator(case_dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("expected.", 0) != 0) continue;
    const std::string ext = name.substr(std::string("expected.").size());
    const std::string expected = read_file(entry.path());
    compared = true;
    if (ext == "messages") {
      std::string diff = first_difference(expected, messages);
      EXPECT_TRUE(diff.empty()) << "screen lines differ at " << diff;
      continue;
    }
    auto deck = find_output(install, circuit + "." + ext);
    ASSERT_TRUE(deck.has_value()) << "no deck " << circuit << "." << ext << " was written\n" << messages;
    std::string diff = first_difference(expected, read_file(*deck));
    EXPECT_TRUE(diff.empty()) << "deck " << name << " differs at " << diff;
  }
  EXPECT_TRUE(compared) << "the case has no expected file";
}

INSTANTIATE_TEST_SUITE_P(Cases, VeldrixGolden, ::testing::ValuesIn(testing::case_folders(kGolden, "args")),
                         test_name);

// ---- nuvotrex: tests/golden/nuvotrex/<case>/ --------------------------------------------
//   NAME.NET     an old circuit            FILE.txt   a library file as its text form
//   NAME.CIR     the expected circuit file stderr     optional: the expected error lines,
//                                                     $DIR/ for the directory of the run

ProgramRun run_nuvotrex(const fs::path& dir, const std::vector<std::string>& args) {
  ProgramRun run;
  std::ostringstream out, err;
  {
    testing::InDirectory here(dir);
    run.status = converter::run_converter(args, converter::Console{&out, &err}, [] { return 0; });
  }
  run.out = out.str();
  run.err = err.str();
  return run;
}

class NuvotrexGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(NuvotrexGolden, ConvertsByteForByte) {
  const fs::path case_dir = kGolden / "nuvotrex" / GetParam();
  testing::TempDir dir;
  std::vector<std::string> circuits;
  std::string error;
  for (const auto& entry : fs::directory_iterator(case_dir)) {
    const fs::path& source = entry.path();
    if (source.extension() == ".txt" || source.extension() == ".NET") {
      ASSERT_TRUE(testing::install_file(source, dir / source.filename(), error)) << error;
    }
    if (source.extension() == ".NET") circuits.push_back(source.stem().string());
  }
  ASSERT_FALSE(circuits.empty());
  install_example_defaults(dir.path());

  // The circuits of the run's directory, written beside them (where the alias index
  // files lie too).
  const std::string run_dir = "./";
  const ProgramRun run = run_nuvotrex(dir.path(), {run_dir + "*", run_dir});
  EXPECT_EQ(run.status, converter::kExitOk) << run.err;
  for (const std::string& base : circuits) {
    SCOPED_TRACE(base);
    std::string diff = first_difference(read_file(case_dir / (base + ".CIR")), dir.read(base + ".CIR"));
    EXPECT_TRUE(diff.empty()) << base << ".CIR differs at " << diff;
  }
  std::string expected_err = fs::exists(case_dir / "stderr") ? read_file(case_dir / "stderr") : "";
  for (std::size_t at = expected_err.find("$DIR/"); at != std::string::npos; at = expected_err.find("$DIR/", at)) {
    expected_err.replace(at, 5, run_dir);
    at += run_dir.size();
  }
  EXPECT_EQ(run.err, expected_err);
}

INSTANTIATE_TEST_SUITE_P(Cases, NuvotrexGolden, ::testing::ValuesIn(testing::case_folders(kGolden / "nuvotrex")),
                         test_name);

// ---- lombarix: tests/golden/lombarix/ and lombarix_mapping/ -----------------------------
//   STD.<EXT>.txt  the eleven expected files as text forms, written from the conversion rules
//   console.txt    the names the run prints, one a line, without their directory
//   LIBRARY.txt    (lombarix_mapping) the old library of the case

ProgramRun run_lombarix(const fs::path& dir, const std::vector<std::string>& args) {
  ProgramRun run;
  libconv::Console console{[&](std::string_view s) { print(run, false, s); },
                           [&](std::string_view s) { print(run, true, s); }};
  testing::InDirectory here(dir);
  const auto outcome = libconv::run_library_converter(libconv::command_from_arguments(args), console);
  run.status = outcome == libconv::RunOutcome::kWritten ? 0 : 1;
  return run;
}

struct LombarixCase {
  std::string name;
  std::string golden;          // the folder under tests/golden with the expected files
  fs::path library_source;     // the old library's text form
  std::string library;         // where the case puts the old library, in the run's directory
  bool drive_c;                // QLX_DRIVE_C names the directory c of the run's directory
  struct Run {
    std::vector<std::string> args;
    std::string printed;       // the directory in front of each printed name
  };
  std::vector<Run> runs;       // each run writes the same files
  std::string output;          // where the eleven files land, in the run's directory
};

// A failing case is named by its name, not its bytes.
void PrintTo(const LombarixCase& c, std::ostream* os) { *os << c.name; }

const fs::path kExampleLibrary = kExampleInstall / "LIBRARY.txt";

const std::vector<LombarixCase> kLombarixCases = {
    {"ExampleLibraryInTheCurrentDirectory", "lombarix", kExampleLibrary, "LIBRARY.STD", false,
     {{{"library.std"}, ""}}, ""},
    // The directory gets '/' as its separator; names are printed as built (upper case).
    // Running again replaces every file with the same bytes.
    {"ExampleLibraryIntoADataDirectory", "lombarix", kExampleLibrary, "old.dir/LIBRARY.STD", false,
     {{{"old.dir/library.std", "lib"}, "LIB/"}, {{"old.dir/library.std", "lib/"}, "LIB/"}}, "lib/"},
    {"DosPathsWithADrive", "lombarix", kExampleLibrary, "c/old/LIBRARY.STD", true,
     {{{"C:\\OLD\\LIBRARY.STD", "C:\\LIB"}, "C:\\LIB\\"}}, "c/lib/"},
    // An old library of distinct values (1000 x section + 10 x parameter + record + 1,
    // the second values negated): every parameter lands where its section's map sends
    // it, fixed values override plane 0 only, empty names become TYPEn, records 50 and
    // later, the transformer section and old RLC entries from 40 on leave no trace, RLC
    // names are cut to four characters.
    {"ParameterMappingOfEverySection", "lombarix_mapping", kGolden / "lombarix_mapping/LIBRARY.txt", "LIBRARY.STD",
     false, {{{"LIBRARY.STD"}, ""}}, ""},
};

const std::vector<std::string> kLibraryExtensions = {"OPA", "DIO", "BJT", "MOS", "PUL", "SIN",
                                                     "POL", "JFT", "ALS", "RLC", "UTX"};

// Two library files as their text forms, for a readable difference.
std::string dumped_difference(const std::string& name, const std::vector<std::uint8_t>& expected,
                              const std::vector<std::uint8_t>& actual) {
  const auto* kind = tools::kind_for_file_name(name);
  std::string want, got, error;
  if (kind == nullptr || !kind->dump(expected, want, error) || !kind->dump(actual, got, error)) {
    return "(no text form to compare: " + error + ")";
  }
  std::string diff = first_difference(want, got);
  return diff.empty() ? "(dumps equal, bytes differ)" : diff;
}

class LombarixGolden : public ::testing::TestWithParam<LombarixCase> {};

TEST_P(LombarixGolden, WritesTheElevenFiles) {
  const LombarixCase& c = GetParam();
  testing::TempDir dir;
  std::vector<std::uint8_t> library;
  std::string error;
  ASSERT_TRUE(testing::build_source(c.library_source, library, error)) << error;
  ASSERT_TRUE(testing::write_file(dir / c.library, std::string(library.begin(), library.end())));
  if (c.output.size() > 0) fs::create_directories(dir / c.output);
  const auto names = testing::split_lines(read_file(kGolden / c.golden / "console.txt"));

  for (const auto& r : c.runs) {
    // The program has no environment of its own: the drive is set for this one run.
    if (c.drive_c) setenv("QLX_DRIVE_C", (dir / "c").c_str(), 1);
    const ProgramRun run = run_lombarix(dir.path(), r.args);
    if (c.drive_c) unsetenv("QLX_DRIVE_C");
    EXPECT_EQ(run.status, 0) << run.err;
    std::string printed;
    for (const auto& name : names) printed += r.printed + name + "\n";
    EXPECT_EQ(run.out, printed);
    EXPECT_EQ(run.err, "");
    for (const auto& ext : kLibraryExtensions) {
      const std::string name = "STD." + ext;
      std::vector<std::uint8_t> expected;
      ASSERT_TRUE(testing::build_source(kGolden / c.golden / (name + ".txt"), expected, error)) << error;
      ASSERT_TRUE(dir.exists(c.output + name)) << name << " was not written";
      const std::string actual = dir.read(c.output + name);
      EXPECT_TRUE(actual == std::string(expected.begin(), expected.end()))
          << name << ": " << dumped_difference(name, expected, std::vector<std::uint8_t>(actual.begin(), actual.end()));
    }
  }
  // Nothing else is written: the eleven files and the old library.
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 12u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LombarixGolden, ::testing::ValuesIn(kLombarixCases),
                         [](const ::testing::TestParamInfo<LombarixCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qlx
