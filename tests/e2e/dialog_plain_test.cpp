// veldrix's interactive form when standard output is not a terminal: every text the
// screen shows on a line of its own, in the order shown, answers read from standard
// input (one per line), end of input taken as Q.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "tools/text_forms.h"

namespace qlx::e2e {
namespace {

// The first screen for AMP TDA in the example installation (data directory DATA\).
std::string first_screen(const std::string& type = " 7 ") {
  return "╔══════════════════════╗\n"
         "║   VELDRIX    - V2.1  ║\n"
         "║ Circuit to SPICE deck║\n"
         "║  Berkeley and PSpice ║\n"
         "╚══════════════════════╝\n"
         "Circuit Path:\n"
         " DATA\\ \n"
         "Analyzing Circuit:\n"
         " AMP.CIR \n"
         "1. Transient Analysis\n"
         "2. AC and DC Analysis\n"
         "3. AC Analysis\n"
         "4. Transient and AC Analysis\n"
         "5. DC Analysis\n"
         "6. Transient and DC Analysis\n"
         "7. All three Analysis\n"
         "   Analysis Type:\n" +
         type + "\n"
         "1. Berkeley Spice\n"
         "2. PSpice\n"
         "3. ngspice\n"
         "   SPICE Format:\n"
         " 1 \n";
}

const std::string kQuestion = "Would you like to Edit any of the fields? ( N,Y or Q ): \n";
const std::string kQuit = "Exiting program VELDRIX .......\n";
const std::string kTypePrompt = "Select Analysis Type (1 through 7):\n";
const std::string kDialectPrompt = "Please, select SPICE format to be used (1 to 3):\n";

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  int status;
  const char* missing = "";  // the circuit file the run could not open, in the installation
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PlainDialog : public ::testing::TestWithParam<Case> {};

TEST_P(PlainDialog, ScreenLinesAndExitStatus) {
  const Case& c = GetParam();
  TempInstall install;
  RunResult r = run_program(install.path, QLX_VELDRIX, c.args, c.input);
  EXPECT_EQ(r.out, c.out);
  // The messages stay on the form's lines; the system's reason for a file follows on
  // standard error.
  EXPECT_EQ(r.err, *c.missing ? "veldrix: " + install.path.string() + "/" + c.missing +
                                    ": No such file or directory\n"
                              : "");
  EXPECT_EQ(r.status, c.status);
  // No deck is written: the data directory holds no circuit.
  EXPECT_TRUE(std::filesystem::is_empty(install.path / "DATA"));
}

const Case kCases[] = {
    {"N", {"AMP", "TDA"}, "N\n",
     first_screen() + kQuestion + "Creating New Circuit:\n AMP.TDA \n" +
         "I/O Error...... DATA\\AMP.CIR not found/opened.\n",
     1, "DATA/AMP.CIR"},
    {"Q", {"AMP", "TDA"}, "q\n", first_screen() + kQuestion + kQuit, 0},
    {"OtherKeysThenQ", {"AMP", "TDA"}, "x\n5\nQ\n", first_screen() + kQuestion + kQuestion + kQuestion + kQuit,
     0},
    // End of input before the deck is written: the quit message, but exit status 1.
    {"EndOfInputAtTheQuestion", {"AMP", "TDA"}, "", first_screen() + kQuestion + kQuit, 1},
    {"YWithEnterAtPathAndName", {"AMP", "TDA"}, "Y\n\n\n9\n3\nx\n2\n",
     first_screen() + kQuestion + "NewPath: \n[Default: DATA\\]\n" + "Name of circuit: \n[Default: AMP ] \n" +
         kTypePrompt + kTypePrompt + " 3 \n" + kDialectPrompt + kDialectPrompt + " 2 \n" +
         "Creating New Circuit:\n AMP.AC \n" + "I/O Error...... DATA\\AMP.CIR not found/opened.\n",
     1, "DATA/AMP.CIR"},
    {"YWithANewPathAndName", {"AMP", "TDA"}, "y\nsub/\nfilt.cir\n1\n1\n",
     first_screen() + kQuestion + "NewPath: \n[Default: DATA\\]\n" + " SUB/ \n" +
         "Name of circuit: \n[Default: AMP ] \n" + " FILT.CIR \n" + kTypePrompt + " 1 \n" + kDialectPrompt +
         " 1 \n" + "Creating New Circuit:\n FILT.TR \n" + "I/O Error...... SUB/FILT.CIR not found/opened.\n",
     1, "SUB/FILT.CIR"},
    {"EndOfInputAtTheNamePrompt", {"AMP", "TDA"}, "Y\n\n",
     first_screen() + kQuestion + "NewPath: \n[Default: DATA\\]\n" + "Name of circuit: \n[Default: AMP ] \n" + kQuit,
     1},
    {"ZeroByteCountsAsN", {"AMP", "TDA"}, std::string("\0\n", 2),
     first_screen() + kQuestion + "Creating New Circuit:\n AMP.TDA \n" +
         "I/O Error...... DATA\\AMP.CIR not found/opened.\n",
     1, "DATA/AMP.CIR"},
    // The path is a prefix used as typed: no separator is added. A name of blanks
    // keeps the name.
    {"PathWithoutSeparatorAndBlankName", {"AMP", "TDA"}, "Y\nwork\n   \n5\n1\n",
     first_screen() + kQuestion + "NewPath: \n[Default: DATA\\]\n" + " WORK \n" +
         "Name of circuit: \n[Default: AMP ] \n" + kTypePrompt + " 5 \n" + kDialectPrompt + " 1 \n" +
         "Creating New Circuit:\n AMP.DC \n" + "I/O Error...... WORKAMP.CIR not found/opened.\n",
     1, "WORKAMP.CIR"},
    {"NoArgumentsAsksForTheNameFirst", {}, "amp\nN\n",
     "Name of circuit: \n AMP.CIR \n" + first_screen(" 1 ") + kQuestion + "Creating New Circuit:\n AMP.TR \n" +
         "I/O Error...... DATA\\AMP.CIR not found/opened.\n",
     1, "DATA/AMP.CIR"},
    {"NoArgumentsAndNoInput", {}, "", "Name of circuit: \n" + kQuit, 1},
};

INSTANTIATE_TEST_SUITE_P(Veldrix, PlainDialog, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The library STD and a circuit AMP of a battery and a resistor in DATA/.
void add_circuit(const std::filesystem::path& dir, const std::string& records, int count) {
  for (const auto& [name, text] : {std::pair<const char*, const char*>{"STD.ALS", "qlxtool ALS\nalias DIO 0 D1N914\n"},
                                   {"STD.RLC", "qlxtool RLC\nentry 0 \"RL\" \"4.7K\"\n"}}) {
    auto built = qlx::tools::build_text_form(text);
    ASSERT_TRUE(built.ok) << built.error;
    write_file(dir / "DATA" / name, std::string(built.bytes.begin(), built.bytes.end()));
  }
  write_file(dir / "DATA" / "AMP.CIR", "1\r\nQuoralinx III\r\nVextorine Devices\r\nSTD\r\n " + std::to_string(count) +
                                     " \r\n" + records + " 0 \r\n 0 \r\n");
}

const std::string kAmpRecords = "BATTERY\r\n54,30,1,1,1,0,5V\r\nRESISTOR\r\n60,30,0,1,1,0,RL\r\n";

TEST(PlainDialogDeck, SuccessMessageAfterTheFormAndTheSameDeckAsInBatchMode) {
  TempInstall install;
  add_circuit(install.path, kAmpRecords, 2);
  RunResult r = run_program(install.path, QLX_VELDRIX, {"AMP", "TDA"}, "N\n");
  EXPECT_EQ(r.out, first_screen() + kQuestion + "Creating New Circuit:\n AMP.TDA \n" +
                       "File: AMP.TDA has been created.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  std::string deck = read_file(install.path / "DATA" / "AMP.TDA");
  ASSERT_FALSE(deck.empty());

  // The form kept type 7 and dialect 1: the deck of the batch run AMP TDA 1.
  TempInstall batch;
  add_circuit(batch.path, kAmpRecords, 2);
  RunResult b = run_program(batch.path, QLX_VELDRIX, {"AMP", "TDA", "1"}, "");
  EXPECT_EQ(b.out, "File: AMP.TDA has been created.\n");
  EXPECT_EQ(deck, read_file(batch.path / "DATA" / "AMP.TDA"));
}

TEST(PlainDialogDeck, UndefinedComponentIsShownOnThePromptLineWithoutWaiting) {
  TempInstall install;
  add_circuit(install.path, "NOSUCH\r\n0,0,0,1,1,0,X\r\nRESISTOR\r\n60,30,0,1,1,0,RL\r\n", 2);
  // The key after N is not taken by the pause: nobody is at a terminal to press it.
  RunResult r = run_program(install.path, QLX_VELDRIX, {"AMP", "T"}, "N\nx\n");
  EXPECT_EQ(r.out, first_screen(" 1 ") + kQuestion + "Creating New Circuit:\n AMP.TR \n" +
                       "* Component NOSUCH undefined in AMP.CIR [Enter] to continue.\n" +
                       "File: AMP.TR has been created.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(PlainBatch, ADialectOfOneOrTwoShowsNoForm) {
  TempInstall install;
  RunResult r = run_program(install.path, QLX_VELDRIX, {"AMP", "TDA", "2"}, "Q\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "I/O Error...... DATA\\AMP.CIR not found/opened.\nveldrix: " + install.path.string() +
                       "/DATA/AMP.CIR: No such file or directory\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace qlx::e2e
