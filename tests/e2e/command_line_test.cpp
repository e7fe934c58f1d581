// The command lines of the programs through the real binaries, one table per rule:
// arguments taken whole, the options every program shares, veldrix's dialect words and
// -o, and the system's reason after a failure. Each row checks the exact standard
// output, standard error and exit status, and the files the run left.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace fs = std::filesystem;

namespace qlx::e2e {
namespace {

// Drives four programs through tables of Case rows, which QLX_CASES turns into parameterised tests
// of the CommandLine fixture. For each row check() sets up an installation, runs the program there
// and compares its output, status and files with the expected ones. Expected veldrix decks mostly
// come from amp_deck(), which runs veldrix itself, so those rows show that a spelling, directory
// or option leaves the deck unchanged, not that its contents are right. The tables are filled
// during static initialisation and must follow the strings and lists they use. Separate tests
// cover help, the form and drive letters.
const std::string kVeldrixUsage = "Usage: veldrix [OPTION]... [NAME [LETTERS [DIALECT]]]\n";
const std::string kNuvotrexUsage = "Usage: nuvotrex [OPTION]... [NAME|PATTERN [DIRECTORY]]\n";
const std::string kLombarixUsage = "Usage: lombarix [OPTION]... LIBRARY.NAME [DIRECTORY]\n";
const std::string kQlxtoolUsage =
    "Usage: qlxtool [OPTION]... build FILE.txt OUT\n       qlxtool [OPTION]... dump FILE\n"
    "       qlxtool [OPTION]... draw FILE.CIR|FILE.NET [-o OUT.svg] [--nets]\n";

// The eleven library files of the example old library, in the order written.
const fs::path kLombarixGolden = QLX_SOURCE_DIR "/tests/golden/lombarix";
// The order counts: whole_argument_cases() walks this list to build the listing expected on
// lombarix's standard output.
const std::vector<std::string> kLibraryFiles = {"STD.OPA", "STD.DIO", "STD.BJT", "STD.MOS",
                                                "STD.PUL", "STD.SIN", "STD.POL", "STD.JFT",
                                                "STD.ALS", "STD.RLC", "STD.UTX"};
const fs::path kNuvotrexGolden = QLX_SOURCE_DIR "/tests/golden/nuvotrex/mixed";

// The deck of AMP for letters and dialect, from a run in a fresh installation.
std::string amp_deck(const std::string& letters, const std::string& dialect, const std::string& ext) {
  // A new installation for each call keeps the deck independent of a case's prepare step and of
  // files left by another run.
  TempInstall inst;
  write_amp_circuit(inst.path);
  RunResult r = run_program(inst.path, QLX_VELDRIX, {"AMP", letters, dialect}, "");
  // EXPECT does not return, so after a failed run the function still tries to read the deck; the
  // program's standard error is attached to explain the failure.
  EXPECT_EQ(r.status, 0) << r.err;
  // The caller passes the extension because it can differ from the letters: T gives AMP.TR and D
  // gives AMP.DC, while TA gives AMP.TA.
  return read_file(inst.path / "DATA" / ("AMP." + ext));
}

// One command with everything expected of it. The tables fill the members by position, so
// inserting or moving one means changing the rows of each table.
struct Case {
  std::string what;
  const char* program;
  std::vector<std::string> args;
  // An empty function, written {} in the tables, skips the step. Otherwise it runs after the AMP
  // circuit is written, so it may copy, rename or remove the standard files.
  std::function<void(const fs::path&)> prepare;  // the installation's extra files
  std::string out, err;                           // "{DIR}" stands for the installation
  int status;
  // Names are relative to the installation with '/' separators, to match the keys from
  // files_below(). An empty map means that the run must leave the files exactly as they were.
  std::map<std::string, std::string> written;     // files the run adds: name, bytes
};

// GoogleTest finds this by argument-dependent lookup and shows a failing parameter by its
// description instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Puts the actual directory in place of each marker: with /tmp/x, "{DIR}/QLX.DAT" becomes
// "/tmp/x/QLX.DAT". The search starts again from the front after each replacement, so dir itself
// must not contain the marker.
std::string with_dir(std::string text, const fs::path& dir) {
  for (std::size_t p; (p = text.find("{DIR}")) != std::string::npos;) text.replace(p, 5, dir.string());
  return text;
}

// Runs the case in a fresh installation (QLX.DAT, COMPEDIT.QLX, DATA/ with AMP) and
// checks the three outputs and that exactly the expected files were added.
void check(const Case& c) {
  TempInstall inst;
  write_amp_circuit(inst.path);
  if (c.prepare) c.prepare(inst.path);
  // Taken after prepare, so the files it made count as already present and need no entry in
  // written.
  std::map<std::string, std::string> before = files_below(inst.path);
  RunResult r = run_program(inst.path, c.program, c.args, "");
  EXPECT_EQ(r.out, with_dir(c.out, inst.path)) << c.what;
  EXPECT_EQ(r.err, with_dir(c.err, inst.path)) << c.what;
  EXPECT_EQ(r.status, c.status) << c.what;
  // Starting from the earlier files keeps their old bytes expected, so a run that alters or
  // deletes one of its inputs fails as well.
  std::map<std::string, std::string> expected = before;
  for (const auto& [name, bytes] : c.written) expected[name] = bytes;
  std::map<std::string, std::string> after = files_below(inst.path);
  // The loop below notices missing and changed files but not extra ones; the equal count rules
  // those out.
  EXPECT_EQ(after.size(), expected.size()) << c.what;
  for (const auto& [name, bytes] : expected) {
    auto it = after.find(name);
    if (it == after.end()) {
      ADD_FAILURE() << c.what << ": " << name << " missing";
    } else {
      // Comparing inside EXPECT_TRUE keeps the contents of both files out of the failure message,
      // which names only the case and the file.
      EXPECT_TRUE(it->second == bytes) << c.what << ": " << name << " differs";
    }
  }
}

class CommandLine : public ::testing::TestWithParam<Case> {};
TEST_P(CommandLine, OutputsStatusAndFiles) { check(GetParam()); }

// GoogleTest wants test names made of letters, digits and underscores, and unique within a suite.
// Descriptions in one table must therefore still differ after the replacement: "dialect 1 2"
// becomes dialect_1_2. Letter case is kept, so the rows for spice and SPICE stay apart.
std::string case_name(const std::string& what) {
  std::string name;
  // std::isalnum is undefined for negative values other than EOF, and a plain char may be negative
  // for bytes outside ASCII, hence the cast.
  for (char c : what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Accepts arrays and vectors alike, since ValuesIn takes both. The suite prefix must be different
// for each table because they all share the one fixture.
#define QLX_CASES(suite, table)                                                                                     \
  INSTANTIATE_TEST_SUITE_P(suite, CommandLine, ::testing::ValuesIn(table),                                          \
                           [](const auto& info) { return case_name(info.param.what); })

// ---- Each argument whole, blanks around it dropped ----------------------------------

std::vector<Case> whole_argument_cases() {
  std::map<std::string, std::string> library;
  std::string listed;
  for (const std::string& f : kLibraryFiles) {
    // The golden files are kept as text and go through built_text() before they are compared with
    // what lombarix writes. The listing grows in the same pass, so STD.OPA gives both the key and
    // the line DATA/STD.OPA.
    library["DATA/" + f] = built_text(read_file(kLombarixGolden / (f + ".txt")));
    listed += "DATA/" + f + "\n";
  }
  return {
      {"lombarix library in a directory with a blank", QLX_LOMBARIX, {"a b/LIBRARY.STD", "DATA"},
       [](const fs::path& d) {
         fs::create_directories(d / "a b");
         write_file(d / "a b/LIBRARY.STD", built_text(read_file(QLX_SOURCE_DIR "/examples/install/LIBRARY.txt")));
       },
       listed, "", 0, library},
      {"nuvotrex circuit and destination with blanks", QLX_NUVOTREX, {"old dir/mixed", " new dir "},
       [](const fs::path& d) {
         // The directories are lower case on disk while the expected message says OLD DIR and NEW
         // DIR, so the row also checks that names shown in capitals still lead to the existing
         // directories.
         fs::create_directories(d / "old dir");
         fs::create_directories(d / "new dir");
         fs::copy_file(kNuvotrexGolden / "MIXED.NET", d / "old dir/MIXED.NET");
         write_file(d / "old dir/LIBRARY.STD", built_text(read_file(kNuvotrexGolden / "LIBRARY.STD.txt")));
         write_file(d / "new dir/STD.ALS", built_text(read_file(kNuvotrexGolden / "STD.ALS.txt")));
       },
       "OLD DIR/MIXED.NET -> NEW DIR/MIXED.CIR\n", "", 0,
       {{"new dir/MIXED.CIR", read_file(kNuvotrexGolden / "MIXED.CIR")}}},
      {"veldrix circuit in a directory with a blank", QLX_VELDRIX, {"a b/AMP", "T", "1"},
       [](const fs::path& d) {
         // The circuit is a copy of the one in DATA, so the deck from amp_deck() fits, but it must
         // appear beside the copy; a deck written to DATA would fail the file check.
         fs::create_directories(d / "a b");
         fs::copy_file(d / "DATA/AMP.CIR", d / "a b/AMP.CIR");
       },
       "File: AMP.TR has been created.\n", "", 0, {{"a b/AMP.TR", amp_deck("T", "1", "TR")}}},
      {"veldrix arguments with blanks around them", QLX_VELDRIX, {" AMP ", " TA", "2 "}, {},
       "File: AMP.TA has been created.\n", "", 0, {{"DATA/AMP.TA", amp_deck("TA", "2", "TA")}}},
  };
}
// Filling this runs veldrix for the expected decks before the tests start. Objects in one file are
// initialised in order of definition, so kLibraryFiles and the golden paths have to stay above it.
const std::vector<Case> kWholeArguments = whole_argument_cases();
QLX_CASES(WholeArguments, kWholeArguments);

// ---- The options every program shares --------------------------------------------------

const std::string kVersion = " (QLX circuit file suite) " QLX_VERSION "\n";

// Status 2 marks a command line that is refused: standard output stays empty and the usage text
// follows the message, except when the directory for -C is missing. Status 1 marks a failure after
// the command line was accepted, such as a circuit that can't be opened.
const Case kOptions[] = {
    {"veldrix version", QLX_VELDRIX, {"--version"}, {}, "veldrix" + kVersion, "", 0, {}},
    {"veldrix V", QLX_VELDRIX, {"-V"}, {}, "veldrix" + kVersion, "", 0, {}},
    {"nuvotrex version", QLX_NUVOTREX, {"-V"}, {}, "nuvotrex" + kVersion, "", 0, {}},
    {"lombarix version", QLX_LOMBARIX, {"--version"}, {}, "lombarix" + kVersion, "", 0, {}},
    {"qlxtool version", QLX_QLXTOOL, {"--version"}, {}, "qlxtool" + kVersion, "", 0, {}},
    {"veldrix unknown long option", QLX_VELDRIX, {"--bogus"}, {}, "",
     "veldrix: unknown option '--bogus'\n" + kVeldrixUsage, 2, {}},
    {"veldrix unknown option after the arguments", QLX_VELDRIX, {"AMP", "T", "1", "-x"}, {}, "",
     "veldrix: unknown option '-x'\n" + kVeldrixUsage, 2, {}},
    {"veldrix four arguments", QLX_VELDRIX, {"a", "b", "c", "d"}, {}, "",
     "veldrix: too many arguments (4; at most 3)\n" + kVeldrixUsage, 2, {}},
    {"veldrix C without its directory", QLX_VELDRIX, {"-C"}, {}, "",
     "veldrix: option '-C' needs an argument\n" + kVeldrixUsage, 2, {}},
    {"veldrix C into a missing directory", QLX_VELDRIX, {"-C", "nosuch", "AMP", "T", "1"}, {}, "",
     "veldrix: nosuch: No such file or directory\n", 2, {}},
    {"veldrix C into the installation", QLX_VELDRIX, {"-C", "inst", "AMP", "T", "1"},
     [](const fs::path& d) {
       // The installation one level down; the run starts above it.
       fs::create_directories(d / "inst/DATA");
       // The originals stay in the upper directory, so a run that ignored -C would still succeed
       // but leave DATA/AMP.TR there instead of inst/DATA/AMP.TR, and the file check would catch
       // it.
       for (const char* f : {"QLX.DAT", "COMPEDIT.QLX", "DATA/AMP.CIR", "DATA/STD.ALS", "DATA/STD.RLC"}) {
         fs::copy_file(d / f, d / "inst" / f);
       }
     },
     "File: AMP.TR has been created.\n", "", 0, {{"inst/DATA/AMP.TR", amp_deck("T", "1", "TR")}}},
    {"veldrix name after the end of the options", QLX_VELDRIX, {"--", "-AMP", "T", "1"}, {}, "",
     "I/O Error...... DATA\\-AMP.CIR not found/opened.\nveldrix: {DIR}/DATA/-AMP.CIR: No such file or directory\n",
     1, {}},
    {"nuvotrex unknown option", QLX_NUVOTREX, {"-o", "x", "OLD/*"}, {}, "",
     "nuvotrex: unknown option '-o'\n" + kNuvotrexUsage, 2, {}},
    {"nuvotrex three arguments", QLX_NUVOTREX, {"OLD/A.NET", "OLD/B.NET", "NEW"}, {}, "",
     "nuvotrex: too many arguments (3; at most 2); a wildcard pattern must be quoted so that the shell "
     "leaves it alone: nuvotrex 'old/*' new\n" +
         kNuvotrexUsage,
     2, {}},
    {"lombarix unknown long option", QLX_LOMBARIX, {"--output=x", "LIBRARY.STD"}, {}, "",
     "lombarix: unknown option '--output'\n" + kLombarixUsage, 2, {}},
    {"lombarix three arguments", QLX_LOMBARIX, {"OLD/LIBRARY.A", "OLD/LIBRARY.B", "DATA"}, {}, "",
     "lombarix: too many arguments (3; at most 2); lombarix converts one library at a time, and a wildcard "
     "pattern must be quoted so\nthat the shell leaves it alone\n" +
         kLombarixUsage,
     2, {}},
    {"qlxtool unknown command", QLX_QLXTOOL, {"make", "x"}, {}, "",
     "qlxtool: unknown command 'make'\n" + kQlxtoolUsage, 2, {}},
    {"qlxtool draw without a file", QLX_QLXTOOL, {"draw"}, {}, "",
     "qlxtool: draw takes one file\n" + kQlxtoolUsage, 2, {}},
    {"qlxtool draw two files", QLX_QLXTOOL, {"draw", "A.CIR", "B.CIR"}, {}, "",
     "qlxtool: draw takes one file\n" + kQlxtoolUsage, 2, {}},
    {"qlxtool draw unknown option", QLX_QLXTOOL, {"draw", "--frame", "A.CIR"}, {}, "",
     "qlxtool: unknown option '--frame'\n" + kQlxtoolUsage, 2, {}},
    {"qlxtool draw o without its file", QLX_QLXTOOL, {"draw", "A.CIR", "-o"}, {}, "",
     "qlxtool: option '-o' needs an argument\n" + kQlxtoolUsage, 2, {}},
    {"qlxtool nets for build", QLX_QLXTOOL, {"build", "a.txt", "OUT", "--nets"}, {}, "",
     "qlxtool: -o and --nets are options of draw\n" + kQlxtoolUsage, 2, {}},
    {"qlxtool draw output in a missing directory", QLX_QLXTOOL,
     {"-C", "DATA", "draw", "AMP.CIR", "-o", "none/AMP.svg"},
     [](const fs::path& d) {
       // An installation in DATA: its own QLX.DAT and definitions file.
       for (const char* f : {"QLX.DAT", "COMPEDIT.QLX"}) fs::copy_file(d / f, d / "DATA" / f);
     },
     "", "qlxtool: can't write none/AMP.svg\nqlxtool: {DIR}/DATA/none/AMP.svg: No such file or directory\n", 1, {}},
};
QLX_CASES(Options, kOptions);

// -h and --help give the same help on standard output: the usage line first, a
// description, the options every program has, and the exit statuses.
TEST(Help, EveryProgramDescribesItselfAndItsExitStatuses) {
  const std::pair<const char*, std::string> programs[] = {
      {QLX_VELDRIX, kVeldrixUsage}, {QLX_NUVOTREX, kNuvotrexUsage},
      {QLX_LOMBARIX, kLombarixUsage}, {QLX_QLXTOOL, kQlxtoolUsage}};
  for (const auto& [program, usage] : programs) {
    TempInstall inst;
    RunResult help = run_program(inst.path, program, {"--help"}, "");
    // The words after -h must have no effect; for qlxtool the first would otherwise count as an
    // unknown command and give status 2.
    RunResult h = run_program(inst.path, program, {"-h", "ignored", "arguments"}, "");
    EXPECT_EQ(help.status, 0) << program;
    EXPECT_EQ(help.err, "") << program;
    EXPECT_EQ(h.out, help.out) << program;
    EXPECT_EQ(h.status, 0) << program;
    // The usage text already ends with a newline, so the added one demands an empty line before
    // the description.
    EXPECT_TRUE(help.out.starts_with(usage + "\n")) << help.out;
    // From here on only fragments are searched for, so the rest of the help can be reworded
    // without changing this test.
    EXPECT_NE(help.out.find("\n  -C DIR, --directory=DIR  work in DIR"), std::string::npos) << program;
    EXPECT_NE(help.out.find("\nExit status: 0 "), std::string::npos) << program;
    EXPECT_NE(help.out.find("usage error"), std::string::npos) << program;
  }
}

// ---- veldrix: the dialect words and -o --------------------------------------------------

const std::string kTaCreated = "File: AMP.TA has been created.\n";

// The word is quoted exactly as typed, so an empty one gives "unknown dialect ''".
std::string unknown_dialect(const std::string& word) {
  return "veldrix: unknown dialect '" + word + "' (1, spice or berkeley; 2 or pspice; 3 or ngspice)\n" + kVeldrixUsage;
}

std::vector<Case> dialect_cases() {
  // Each reference deck is made once with the dialect's number and shared by all its spellings, so
  // PSpice passes only if it gives the same bytes as 2.
  const std::string berkeley = amp_deck("TA", "1", "TA");
  const std::string pspice = amp_deck("TA", "2", "TA");
  std::vector<Case> cases;
  for (const char* word : {"1", "spice", "SPICE", "berkeley", "Berkeley"}) {
    cases.push_back({std::string("dialect ") + word, QLX_VELDRIX, {"AMP", "TA", word}, {}, kTaCreated, "", 0,
                     {{"DATA/AMP.TA", berkeley}}});
  }
  for (const char* word : {"2", "pspice", "PSpice"}) {
    cases.push_back({std::string("dialect ") + word, QLX_VELDRIX, {"AMP", "TA", word}, {}, kTaCreated, "", 0,
                     {{"DATA/AMP.TA", pspice}}});
  }
  const std::string ngspice = amp_deck("TA", "3", "TA");
  for (const char* word : {"3", "ngspice", "NGSpice"}) {
    cases.push_back({std::string("dialect ") + word, QLX_VELDRIX, {"AMP", "TA", word}, {}, kTaCreated, "", 0,
                     {{"DATA/AMP.TA", ngspice}}});
  }
  // Any other text is a usage error before anything is read: the circuits RCLOW and
  // DIVIDER need not exist.
  for (const char* word : {"4", "ng", "0", "x", "", "1 2"}) {
    // An empty word is refused although the dialect may be left out altogether, and "1 2" is one
    // unknown word, not dialect 1 with something after it.
    cases.push_back({std::string("dialect ") + word, QLX_VELDRIX, {"RCLOW", "TA", word}, {}, "",
                     unknown_dialect(word), 2, {}});
  }
  cases.push_back({"DIVIDER D pspice", QLX_VELDRIX, {"DIVIDER", "D", "pspice"},
                   [](const fs::path& d) { fs::copy_file(d / "DATA/AMP.CIR", d / "DATA/DIVIDER.CIR"); },
                   "File: DIVIDER.DC has been created.\n", "", 0, {{"DATA/DIVIDER.DC", [] {
                     // DIVIDER.CIR is a copy of AMP.CIR, so the two decks differ only in the name
                     // that opens the title. Cutting 3 characters removes "AMP", which relies on
                     // the deck starting with it.
                     std::string deck = amp_deck("D", "2", "DC");
                     return "DIVIDER" + deck.substr(3);  // the title line names the circuit
                   }()}}});
  return cases;
}
const std::vector<Case> kDialects = dialect_cases();
QLX_CASES(Dialects, kDialects);

std::vector<Case> output_cases() {
  // One deck serves the three successful rows, as -o changes where it goes and the name in the
  // closing message but not its text. None of them lists DATA/AMP.TA, so writing the usual file as
  // well would fail.
  const std::string deck = amp_deck("TA", "2", "TA");
  return {
      {"o FILE", QLX_VELDRIX, {"-o", "out/amp.cir", "AMP", "TA", "2"},
       [](const fs::path& d) { fs::create_directories(d / "out"); }, "File: out/amp.cir has been created.\n", "", 0,
       {{"out/amp.cir", deck}}},
      {"output FILE after the arguments", QLX_VELDRIX, {"AMP", "TA", "2", "--output=deck.sp"}, {},
       "File: deck.sp has been created.\n", "", 0, {{"deck.sp", deck}}},
      {"o FILE in a missing directory", QLX_VELDRIX, {"-o", "none/amp.cir", "AMP", "TA", "2"}, {}, "",
       "I/O Error...... none/amp.cir not found/opened.\nveldrix: {DIR}/none/amp.cir: No such file or directory\n", 1,
       {}},
      {"o standard output", QLX_VELDRIX, {"-o", "-", "AMP", "TA", "2"}, {}, deck, "File: - has been created.\n", 0,
       {}},
      // Standard output stays empty when the run fails: no deck is half written there.
      {"o standard output and a missing circuit", QLX_VELDRIX, {"-o", "-", "NONE", "TA", "2"}, {}, "",
       "I/O Error...... DATA\\NONE.CIR not found/opened.\nveldrix: {DIR}/DATA/NONE.CIR: No such file or directory\n",
       1, {}},
      {"o with an empty name", QLX_VELDRIX, {"-o", "", "AMP", "TA", "2"}, {}, "",
       "veldrix: -o needs a file name\n" + kVeldrixUsage, 2, {}},
  };
}
const std::vector<Case> kOutput = output_cases();
QLX_CASES(Output, kOutput);

// With -o - the form goes to standard error with every message, and the deck alone to
// standard output.
TEST(OutputToStandardOutput, TheFormWritesOnStandardError) {
  TempInstall inst;
  write_amp_circuit(inst.path);
  // Leaving out the dialect brings up the form. With the input N the deck must equal the one for
  // dialect 1.
  RunResult r = run_program(inst.path, QLX_VELDRIX, {"-o", "-", "AMP", "TDA"}, "N\n");
  EXPECT_EQ(r.status, 0);
  // An exact match, so a single character of the form on standard output would fail here.
  EXPECT_EQ(r.out, amp_deck("TDA", "1", "TDA"));
  // Only the top border and the closing lines are compared, which leaves the form's layout between
  // them free to change.
  EXPECT_TRUE(r.err.starts_with("╔══════════════════════╗\n")) << r.err;
  EXPECT_TRUE(r.err.ends_with("Creating New Circuit:\n AMP.TDA \nFile: - has been created.\n")) << r.err;
}

// ---- The system's reason after a failure ------------------------------------------------

const Case kReasons[] = {
    {"veldrix QLX.DAT missing", QLX_VELDRIX, {"AMP", "T", "1"}, [](const fs::path& d) { fs::remove(d / "QLX.DAT"); },
     "",
     "I/O Error...... QLX.DAT not found/opened.\nveldrix: {DIR}/QLX.DAT: No such file or directory\n"
     "veldrix: QLX.DAT is read from the working directory; use -C DIR to work in an installation's directory\n",
     1, {}},
    // The path as opened: the case found on disk, '/' separators.
    {"veldrix deck name taken by a directory", QLX_VELDRIX, {"amp", "t", "1"},
     [](const fs::path& d) {
       // With DATA renamed, the first message still shows the name in capitals while the reason
       // shows Data/amp.tr as found on disk. The directory made next has the deck's name, so the
       // circuit is read but opening the deck for output fails.
       fs::rename(d / "DATA", d / "Data");
       fs::create_directories(d / "Data/amp.tr");
     },
     "", "I/O Error...... DATA\\AMP.TR not found/opened.\nveldrix: {DIR}/Data/amp.tr: Is a directory\n", 1, {}},
    {"nuvotrex QLX.DAT missing", QLX_NUVOTREX, {"OLD/*", "DATA"}, [](const fs::path& d) { fs::remove(d / "QLX.DAT"); },
     "",
     "Can't read file QLX.DAT\nnuvotrex: {DIR}/QLX.DAT: No such file or directory\n"
     "nuvotrex: QLX.DAT is read from the working directory; use -C DIR to work in an installation's directory\n",
     1, {}},
    {"nuvotrex definitions missing", QLX_NUVOTREX, {"OLD/*", "DATA"},
     [](const fs::path& d) { fs::remove(d / "COMPEDIT.QLX"); }, "",
     "Can't read file .\\COMPEDIT.QLX\nnuvotrex: {DIR}/COMPEDIT.QLX: No such file or directory\n", 1, {}},
    {"lombarix library missing", QLX_LOMBARIX, {"old/library.std", "DATA"}, {}, "",
     "Library file not found or bad file.\nlombarix: {DIR}/OLD/LIBRARY.STD: No such file or directory\n"
     "Command line:\n    [data drive:][\\path\\...\\]LIBRARY.name  [data drive:][\\path\\...]\n",
     1, {}},
    {"qlxtool output in a missing directory", QLX_QLXTOOL, {"build", "in.txt", "none/OUT.ALS"},
     [](const fs::path& d) { write_file(d / "in.txt", "qlxtool ALS\n"); }, "",
     "qlxtool: can't write none/OUT.ALS\nqlxtool: {DIR}/none/OUT.ALS: No such file or directory\n", 1, {}},
};
QLX_CASES(Reasons, kReasons);

// A drive letter maps to its directory in the reason line.
TEST(ReasonsWithADrive, TheDriveIsShownAsTheDirectoryItStandsFor) {
  TempInstall inst;
  // WORK exists but holds no circuit, so the drive and directory resolve and the run fails only
  // when it opens AMP.CIR.
  fs::create_directories(inst.path / "c/WORK");
  ::setenv("QLX_DRIVE_C", (inst.path / "c").c_str(), 1);
  // The variable is set for this one run and removed straight after, so later tests in the same
  // process don't inherit the drive.
  RunResult r = run_program(inst.path, QLX_VELDRIX, {"C:\\WORK\\AMP", "T", "1"}, "");
  ::unsetenv("QLX_DRIVE_C");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The first message keeps the drive and backslashes as typed and adds .CIR; the second gives the
  // path really opened, so C:\WORK\AMP.CIR appears as c/WORK/AMP.CIR below the installation. The
  // directory is joined by hand because this test doesn't go through check(), which fills in
  // {DIR}.
  EXPECT_EQ(r.err, "I/O Error...... C:\\WORK\\AMP.CIR not found/opened.\nveldrix: " + inst.path.string() +
                       "/c/WORK/AMP.CIR: No such file or directory\n");
}

}  // namespace
}  // namespace qlx::e2e
