// Faults on output, through the real programs: a deck, a circuit file or a library file
// that cannot be created (a directory in its place, an output directory that is a
// regular file or missing, a read-only directory) or cannot be written completely
// (/dev/full, a file size limit that stops the writing part way, as a full disk does).
// Each program must name the file in its own failure message on standard error, follow
// it with the system's reason ("PROG: PATH: REASON"), say so in its exit status, never
// print a success line for that file, and leave the earlier file as it was, with no
// partial or temporary file beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "tools/text_forms.h"

namespace fs = std::filesystem;

namespace qlx::e2e {
namespace {

enum class Fault {
  kDevFull,            // the output name is a symlink to /dev/full
  kDirectoryInTheWay,  // a directory stands where the output file must go
  kDirectoryIsAFile,   // the output directory is a regular file
  kDirectoryMissing,   // the output directory does not exist
  kReadOnlyDirectory,  // the output directory has no write permission
  kFileSizeLimit,      // RLIMIT_FSIZE stops the writing part way
};

// Sets up a fault on the output file `file` in the directory `dir`.
void make_fault(Fault fault, const fs::path& dir, const std::string& file) {
  switch (fault) {
    case Fault::kDevFull: fs::create_symlink("/dev/full", dir / file); break;
    case Fault::kDirectoryInTheWay: fs::create_directories(dir / file); break;
    case Fault::kDirectoryIsAFile:
      fs::remove_all(dir);
      write_file(dir, "not a directory\r\n");
      break;
    case Fault::kDirectoryMissing: fs::remove_all(dir); break;
    case Fault::kReadOnlyDirectory:
      fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      break;
    case Fault::kFileSizeLimit: break;  // set in the child process
  }
}

// Skips what this machine cannot show: permissions do not stop root, and /dev/full may
// be missing in a container.
bool skip_reason(Fault fault, std::string& why) {
  if (fault == Fault::kReadOnlyDirectory && ::geteuid() == 0) {
    why = "running as root: permissions do not stop writes";
    return true;
  }
  if (fault == Fault::kDevFull && !fs::exists("/dev/full")) {
    why = "no /dev/full here";
    return true;
  }
  return false;
}

// The bytes a text form of the source tree builds.
std::string built(const fs::path& source) { return built_text(read_file(source)); }

// The reason line a program adds for a file: `file` relative to the run's directory,
// or absolute (/dev/full).
std::string reason_line(const char* program, const fs::path& dir, const std::string& file, const char* reason) {
  std::string path = file.starts_with("/") ? file : (dir / file).string();
  return std::string(program) + ": " + path + ": " + reason;
}

// What a fault gives as the system's reason; a file size limit fails the write with
// EFBIG.
const char* reason_of(Fault fault) {
  switch (fault) {
    case Fault::kDevFull: return "No space left on device";
    case Fault::kDirectoryInTheWay: return "Is a directory";
    case Fault::kDirectoryIsAFile: return "Not a directory";
    case Fault::kDirectoryMissing: return "No such file or directory";
    case Fault::kReadOnlyDirectory: return "Permission denied";
    case Fault::kFileSizeLimit: return "File too large";
  }
  return "";
}

// No file whose name starts with "." anywhere below dir: the temporary files.
::testing::AssertionResult no_temporaries(const fs::path& dir) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path().filename().string().starts_with(".")) {
      return ::testing::AssertionFailure() << "left behind: " << it->path();
    }
  }
  return ::testing::AssertionSuccess();
}

// The file a failed write must leave as it was.
const std::string kEarlier = "the earlier file\r\n";

std::string lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\n";
  return out;
}

// ---- veldrix -------------------------------------------------------------------------

// AMP: a battery and a resistor, a deck of a few hundred bytes that sits in the output
// buffer until the close. BIG: 200 resistors, a deck larger than the buffer, so the
// writing fails in the middle of the element lines.
void write_veldrix_install(const fs::path& dir) {
  write_amp_circuit(dir);
  const std::string head = "1\r\nQuoralinx III\r\nVextorine Devices\r\nSTD\r\n";
  const std::string battery = "BATTERY\r\n54,30,1,1,1,0,5V\r\n";
  const std::string resistor = "RESISTOR\r\n60,30,0,1,1,0,RL\r\n";
  const std::string tail = " 0 \r\n 0 \r\n";
  std::string big = head + " 201 \r\n" + battery;
  for (int i = 0; i < 200; ++i) big += resistor;
  write_file(dir / "DATA/BIG.CIR", big + tail);
}

struct VeldrixCase {
  const char* what;
  Fault fault;
  const char* circuit;
  rlim_t limit;  // for kFileSizeLimit
};

void PrintTo(const VeldrixCase& c, std::ostream* os) { *os << c.what; }

class VeldrixOutputFault : public ::testing::TestWithParam<VeldrixCase> {};

// The deck lies beside the circuit, so its directory always exists: the faults are the
// deck's own name and the directory's permissions.
TEST_P(VeldrixOutputFault, RunEndsWithTheIoErrorNamingTheDeck) {
  const VeldrixCase& c = GetParam();
  std::string why;
  if (skip_reason(c.fault, why)) GTEST_SKIP() << why;
  TempInstall inst;
  write_veldrix_install(inst.path);
  const std::string deck = std::string(c.circuit) + ".TDA";

  // The same circuit without a fault: the whole deck and the success line.
  TempInstall clean;
  write_veldrix_install(clean.path);
  RunResult good = run_program(clean.path, QLX_VELDRIX, {c.circuit, "TDA", "2"}, "");
  ASSERT_EQ(good.status, 0) << good.err;
  ASSERT_EQ(good.out, "File: " + deck + " has been created.\n");
  const std::string whole = read_file(clean.path / "DATA" / deck);
  ASSERT_TRUE(whole.ends_with(".END\r\n"));

  // The deck of an earlier run stands where the fault lets it.
  const bool earlier = c.fault == Fault::kFileSizeLimit || c.fault == Fault::kReadOnlyDirectory;
  if (earlier) write_file(inst.path / "DATA" / deck, kEarlier);
  make_fault(c.fault, inst.path / "DATA", deck);
  RunResult r = run_program(inst.path, QLX_VELDRIX, {c.circuit, "TDA", "2"}, "",
                            c.fault == Fault::kFileSizeLimit ? c.limit : 0);
  if (c.fault == Fault::kReadOnlyDirectory) {
    fs::permissions(inst.path / "DATA", fs::perms::owner_write, fs::perm_options::add);
  }
  EXPECT_EQ(r.status, 1) << c.what;
  EXPECT_EQ(r.out, "") << c.what;  // no "File: ... has been created."
  const std::string file = c.fault == Fault::kDevFull ? "/dev/full" : "DATA/" + deck;
  EXPECT_EQ(r.err, "I/O Error...... DATA\\" + deck + " not found/opened.\n" +
                       reason_line("veldrix", inst.path, file, reason_of(c.fault)) + "\n")
      << c.what;
  if (earlier) {
    EXPECT_EQ(read_file(inst.path / "DATA" / deck), kEarlier) << c.what;
  }
  EXPECT_TRUE(no_temporaries(inst.path)) << c.what;
}

const VeldrixCase kVeldrixCases[] = {
    {"deck name links to /dev/full", Fault::kDevFull, "AMP", 0},
    {"directory named like the deck", Fault::kDirectoryInTheWay, "AMP", 0},
    {"read-only circuit directory", Fault::kReadOnlyDirectory, "AMP", 0},
    {"limit below a deck that fails at the close", Fault::kFileSizeLimit, "AMP", 200},
    {"limit inside the element lines of a long deck", Fault::kFileSizeLimit, "BIG", 1000},
};

std::string case_name(const char* what) {
  std::string name;
  for (const char* p = what; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, VeldrixOutputFault, ::testing::ValuesIn(kVeldrixCases),
                         [](const auto& info) { return case_name(info.param.what); });

// On the interactive form the I/O error takes the success message's place on the
// prompt line: the run ends there with exit status 1.
TEST(VeldrixOutputFaultOnTheForm, IoErrorIsTheLastLineShown) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempInstall inst;
  write_veldrix_install(inst.path);
  make_fault(Fault::kDevFull, inst.path / "DATA", "AMP.TDA");
  // Without a dialect the form is shown; N accepts it as it stands.
  RunResult r = run_program(inst.path, QLX_VELDRIX, {"AMP", "TDA"}, "N\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("Creating New Circuit:\n AMP.TDA \nI/O Error...... DATA\\AMP.TDA not found/opened.\n"))
      << r.out;
  EXPECT_EQ(r.out.find("has been created"), std::string::npos);
  EXPECT_EQ(r.err, "veldrix: /dev/full: No space left on device\n");
}

// ---- nuvotrex ------------------------------------------------------------------------

// Three old circuits whose expected circuit files are golden files of the converter:
// MIXED (library STD, 967 bytes), SETA and SETB (library SET, 705 and 408 bytes),
// converted from OLD into NEW.
const fs::path kNuvotrexGolden = QLX_SOURCE_DIR "/tests/golden/nuvotrex";
const std::vector<std::pair<std::string, std::string>> kOldCircuits = {
    {"MIXED", "mixed"}, {"SETA", "settings"}, {"SETB", "settings"}};

void write_nuvotrex_install(const fs::path& dir) {
  fs::create_directories(dir / "OLD");
  fs::create_directories(dir / "NEW");
  for (const auto& [name, folder] : kOldCircuits) {
    fs::copy_file(kNuvotrexGolden / folder / (name + ".NET"), dir / "OLD" / (name + ".NET"));
  }
  write_file(dir / "OLD/LIBRARY.STD", built(kNuvotrexGolden / "mixed/LIBRARY.STD.txt"));
  write_file(dir / "OLD/LIBRARY.SET", built(kNuvotrexGolden / "settings/LIBRARY.SET.txt"));
  write_file(dir / "NEW/STD.ALS", built(kNuvotrexGolden / "mixed/STD.ALS.txt"));
  write_file(dir / "NEW/SET.ALS", built(kNuvotrexGolden / "settings/SET.ALS.txt"));
}

struct NuvotrexCase {
  const char* what;
  Fault fault;
  const char* target;  // the circuit file given the fault; "" for the whole destination
  rlim_t limit;
  std::vector<std::string> failed;  // the circuits that cannot be written
  std::vector<std::string> err;     // every line on standard error; "REASON name" for a reason line
};

void PrintTo(const NuvotrexCase& c, std::ostream* os) { *os << c.what; }

class NuvotrexOutputFault : public ::testing::TestWithParam<NuvotrexCase> {};

// A circuit file that cannot be written abandons that circuit only: the others are
// converted as usual, and the exit status says that one was not.
TEST_P(NuvotrexOutputFault, FailedCircuitIsNamedAndTheOthersGoOn) {
  const NuvotrexCase& c = GetParam();
  std::string why;
  if (skip_reason(c.fault, why)) GTEST_SKIP() << why;
  TempInstall inst;
  write_nuvotrex_install(inst.path);
  // The earlier circuit file of MIXED, which a file size limit must leave as it was.
  if (c.fault == Fault::kFileSizeLimit) write_file(inst.path / "NEW/MIXED.CIR", kEarlier);
  make_fault(c.fault, inst.path / "NEW", c.target);
  RunResult r = run_program(inst.path, QLX_NUVOTREX, {"old/*", "new"}, "",
                            c.fault == Fault::kFileSizeLimit ? c.limit : 0);
  if (c.fault == Fault::kReadOnlyDirectory) {
    fs::permissions(inst.path / "NEW", fs::perms::owner_write, fs::perm_options::add);
  }
  EXPECT_EQ(r.status, 1) << c.what;
  // The progress line of every circuit: the failure of one does not end the run.
  EXPECT_EQ(r.out, lines({"OLD/MIXED.NET -> NEW/MIXED.CIR", "OLD/SETA.NET -> NEW/SETA.CIR",
                          "OLD/SETB.NET -> NEW/SETB.CIR"}))
      << c.what;
  std::vector<std::string> err;
  for (const std::string& line : c.err) {
    bool reason = line.starts_with("REASON ");
    err.push_back(reason ? reason_line("nuvotrex", inst.path, line.substr(7), reason_of(c.fault)) : line);
  }
  EXPECT_EQ(r.err, lines(err)) << c.what;
  for (const auto& [name, folder] : kOldCircuits) {
    const std::string expected = read_file(kNuvotrexGolden / folder / (name + ".CIR"));
    const fs::path written = inst.path / "NEW" / (name + ".CIR");
    bool failed = std::find(c.failed.begin(), c.failed.end(), name) != c.failed.end();
    if (!failed) {
      EXPECT_EQ(read_file(written), expected) << c.what << ": " << name;
    } else if (c.fault == Fault::kFileSizeLimit) {
      EXPECT_EQ(read_file(written), kEarlier) << c.what << ": " << name;
    }
  }
  EXPECT_TRUE(no_temporaries(inst.path)) << c.what;
}

const std::string kCantWrite = "Can't write file NEW/";

const NuvotrexCase kNuvotrexCases[] = {
    {"circuit file links to /dev/full", Fault::kDevFull, "SETA.CIR", 0, {"SETA"},
     {kCantWrite + "SETA.CIR", "REASON /dev/full"}},
    {"directory named like a circuit file", Fault::kDirectoryInTheWay, "MIXED.CIR", 0, {"MIXED"},
     {kCantWrite + "MIXED.CIR", "REASON NEW/MIXED.CIR"}},
    // Without the destination the alias indexes, which are looked for there, are
    // missing too: each circuit says so, goes on, and then cannot be written.
    {"destination is a regular file", Fault::kDirectoryIsAFile, "", 0, {"MIXED", "SETA", "SETB"},
     {"Can't Find Library NEW/STD.ALS", "REASON NEW/STD.ALS", "Try running LOMBARIX first", kCantWrite + "MIXED.CIR",
      "REASON NEW/MIXED.CIR", "Can't Find Library NEW/SET.ALS", "REASON NEW/SET.ALS", "Try running LOMBARIX first",
      kCantWrite + "SETA.CIR", "REASON NEW/SETA.CIR", "Can't Find Library NEW/SET.ALS", "REASON NEW/SET.ALS",
      "Try running LOMBARIX first", kCantWrite + "SETB.CIR", "REASON NEW/SETB.CIR"}},
    {"destination does not exist", Fault::kDirectoryMissing, "", 0, {"MIXED", "SETA", "SETB"},
     {"Can't Find Library NEW/STD.ALS", "REASON NEW/STD.ALS", "Try running LOMBARIX first", kCantWrite + "MIXED.CIR",
      "REASON NEW/MIXED.CIR", "Can't Find Library NEW/SET.ALS", "REASON NEW/SET.ALS", "Try running LOMBARIX first",
      kCantWrite + "SETA.CIR", "REASON NEW/SETA.CIR", "Can't Find Library NEW/SET.ALS", "REASON NEW/SET.ALS",
      "Try running LOMBARIX first", kCantWrite + "SETB.CIR", "REASON NEW/SETB.CIR"}},
    {"read-only destination", Fault::kReadOnlyDirectory, "", 0, {"MIXED", "SETA", "SETB"},
     {kCantWrite + "MIXED.CIR", "REASON NEW/MIXED.CIR", kCantWrite + "SETA.CIR", "REASON NEW/SETA.CIR",
      kCantWrite + "SETB.CIR", "REASON NEW/SETB.CIR"}},
    // 800 bytes: MIXED.CIR (967) is cut off, SETA.CIR (705) and SETB.CIR (408) fit.
    {"limit cuts the first circuit file", Fault::kFileSizeLimit, "", 800, {"MIXED"},
     {kCantWrite + "MIXED.CIR", "REASON NEW/MIXED.CIR"}},
};

INSTANTIATE_TEST_SUITE_P(Faults, NuvotrexOutputFault, ::testing::ValuesIn(kNuvotrexCases),
                         [](const auto& info) { return case_name(info.param.what); });

// ---- lombarix ------------------------------------------------------------------------

// The example old library into LIB; the eleven files in the order they are written.
const fs::path kLombarixGolden = QLX_SOURCE_DIR "/tests/golden/lombarix";
const std::vector<std::string> kLibraryFiles = {"STD.OPA", "STD.DIO", "STD.BJT", "STD.MOS",
                                                "STD.PUL", "STD.SIN", "STD.POL", "STD.JFT",
                                                "STD.ALS", "STD.RLC", "STD.UTX"};

struct LombarixCase {
  const char* what;
  Fault fault;
  const char* target;  // the library file given the fault; "" for the whole directory
  rlim_t limit;
  std::size_t written;  // files written whole before the failure
};

void PrintTo(const LombarixCase& c, std::ostream* os) { *os << c.what; }

class LombarixOutputFault : public ::testing::TestWithParam<LombarixCase> {};

// The first file that cannot be written ends the run: the files before it stay whole,
// none after it is written, and only the names of the whole ones are printed.
TEST_P(LombarixOutputFault, RunStopsAtTheFileThatCannotBeWritten) {
  const LombarixCase& c = GetParam();
  std::string why;
  if (skip_reason(c.fault, why)) GTEST_SKIP() << why;
  TempInstall inst;
  write_file(inst.path / "LIBRARY.STD", built(QLX_SOURCE_DIR "/examples/install/LIBRARY.txt"));
  fs::create_directories(inst.path / "LIB");
  const std::string failed = kLibraryFiles[c.written];
  // The earlier file in place of the one that fails, where the fault lets it stand.
  if (c.fault == Fault::kFileSizeLimit) write_file(inst.path / "LIB" / failed, kEarlier);
  make_fault(c.fault, inst.path / "LIB", c.target);
  RunResult r = run_program(inst.path, QLX_LOMBARIX, {"library.std", "lib"}, "",
                            c.fault == Fault::kFileSizeLimit ? c.limit : 0);
  if (c.fault == Fault::kReadOnlyDirectory) {
    fs::permissions(inst.path / "LIB", fs::perms::owner_write, fs::perm_options::add);
  }
  EXPECT_EQ(r.status, 1) << c.what;
  std::vector<std::string> printed;
  for (std::size_t i = 0; i < c.written; ++i) printed.push_back("LIB/" + kLibraryFiles[i]);
  EXPECT_EQ(r.out, lines(printed)) << c.what;
  const std::string file = c.fault == Fault::kDevFull ? "/dev/full" : "LIB/" + failed;
  EXPECT_EQ(r.err, "Can't write file LIB/" + failed + "\n" + reason_line("lombarix", inst.path, file, reason_of(c.fault)) +
                       "\n")
      << c.what;
  for (std::size_t i = 0; i < kLibraryFiles.size(); ++i) {
    const fs::path file = inst.path / "LIB" / kLibraryFiles[i];
    const std::string expected = built(kLombarixGolden / (kLibraryFiles[i] + ".txt"));
    if (i < c.written) {
      EXPECT_EQ(read_file(file), expected) << c.what << ": " << kLibraryFiles[i];
    } else if (i == c.written && c.fault == Fault::kFileSizeLimit) {
      EXPECT_EQ(read_file(file), kEarlier) << c.what << ": " << kLibraryFiles[i];
    } else if (i > c.written) {
      EXPECT_FALSE(fs::exists(file)) << c.what << ": " << kLibraryFiles[i] << " written after the failure";
    }
  }
  EXPECT_TRUE(no_temporaries(inst.path)) << c.what;
}

const LombarixCase kLombarixCases[] = {
    {"alias index links to /dev/full", Fault::kDevFull, "STD.ALS", 0, 8},
    {"user function file links to /dev/full", Fault::kDevFull, "STD.UTX", 0, 10},
    {"directory named like the first file", Fault::kDirectoryInTheWay, "STD.OPA", 0, 0},
    {"directory named like a parameter file", Fault::kDirectoryInTheWay, "STD.MOS", 0, 3},
    {"data directory is a regular file", Fault::kDirectoryIsAFile, "", 0, 0},
    {"data directory does not exist", Fault::kDirectoryMissing, "", 0, 0},
    {"read-only data directory", Fault::kReadOnlyDirectory, "", 0, 0},
    // 10000 bytes: STD.OPA (4807) and STD.DIO (5607) fit, STD.BJT (16007) is cut off.
    {"limit cuts the third file", Fault::kFileSizeLimit, "", 10000, 2},
};

INSTANTIATE_TEST_SUITE_P(Faults, LombarixOutputFault, ::testing::ValuesIn(kLombarixCases),
                         [](const auto& info) { return case_name(info.param.what); });

}  // namespace
}  // namespace qlx::e2e
