// veldrix in batch mode through the real binary: deck names and titles, the closing
// messages of the three ends of a run with their exit status, and the file each failing
// load names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/text_forms.h"

namespace fs = std::filesystem;

namespace {

using qlx::testing::read_file;
using qlx::testing::write_file;

void build(const fs::path& p, const std::string& text) {
  auto built = qlx::tools::build_text_form(text);
  ASSERT_TRUE(built.ok) << built.error;
  write_file(p, std::string(built.bytes.begin(), built.bytes.end()));
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// The example installation (QLX.DAT: data directory DATA\, definitions in .\) with the
// library STD and the circuit AMP in DATA/.
struct Installation {
  qlx::testing::TempDir temp;
  const fs::path dir = temp.path();
  Installation() {
    const fs::path example = QLX_EXAMPLE_INSTALL_SOURCE;
    write_file(dir / "QLX.DAT", read_file(example / "QLX.DAT"));
    build(dir / "COMPEDIT.QLX", read_file(example / "COMPEDIT.txt"));
    build(dir / "DATA/STD.ALS", "qlxtool ALS\nalias DIO 0 D1N914\nalias POL 0 P1\n");
    build(dir / "DATA/STD.RLC", "qlxtool RLC\nentry 0 \"RL\" \"4.7K\"\n");
    circuit("AMP", "BATTERY\r\n54,30,1,1,1,0,5V\r\nRESISTOR\r\n60,30,0,1,1,0,RL\r\n", 2);
  }
  void circuit(const std::string& name, const std::string& records, int count) {
    write_file(dir / "DATA" / (name + ".CIR"), "1\r\nQuoralinx III\r\nVextorine Devices\r\nSTD\r\n " +
                                                   std::to_string(count) + " \r\n" + records + " 0 \r\n 0 \r\n");
  }
  RunResult run(const std::string& args) {
    RunResult r;
    std::string command = "cd '" + dir.string() + "' && '" QLX_VELDRIX "' " + args + " >out.txt 2>err.txt </dev/null";
    int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(dir / "out.txt");
    r.err = read_file(dir / "err.txt");
    return r;
  }
};

TEST(VeldrixBatch, DeckNameAndTitleOfEveryAnalysisChoice) {
  struct Case {
    const char* letters;
    const char* deck;
    const char* title;
  };
  const Case cases[] = {
      {"T", "AMP.TR", "TRANSIENT ANALYSIS"},
      {"AD", "AMP.AD", "AC AND DC ANALYSIS"},
      {"A", "AMP.AC", "AC ANALYSIS"},
      {"TA", "AMP.TA", "TRANSIENT AND AC ANALYSIS"},
      {"D", "AMP.DC", "DC ANALYSIS"},
      {"TD", "AMP.TD", "TRANSIENT AND DC ANALYSIS"},
      {"TDA", "AMP.TDA", "TRANSIENT,AC AND DC ANALYSIS"},
      {"tt", "AMP.AD", "AC AND DC ANALYSIS"},
      {"AA", "AMP.TD", "TRANSIENT AND DC ANALYSIS"},
      {"X", "AMP.TR", "TRANSIENT ANALYSIS"},
      {"''", "AMP.TR", "TRANSIENT ANALYSIS"},
  };
  for (const Case& c : cases) {
    Installation inst;
    RunResult r = inst.run(std::string("amp ") + c.letters + " 2");
    EXPECT_EQ(r.status, 0) << c.letters << r.err;
    EXPECT_EQ(r.out, std::string("File: ") + c.deck + " has been created.\n") << c.letters;
    EXPECT_EQ(r.err, "");
    std::string deck = read_file(inst.dir / "DATA" / c.deck);
    EXPECT_EQ(deck.substr(0, deck.find('\n') + 1), std::string("AMP ") + c.title + "\r\n") << c.letters;
    EXPECT_EQ(deck.substr(deck.size() - 6), ".END\r\n");
  }
}

TEST(VeldrixBatch, CircuitPathsWithAndWithoutADirectory) {
  struct Case {
    const char* name;
    const char* deck;  // relative to the installation
  };
  const Case cases[] = {
      {"AMP", "DATA/AMP.TR"},
      {"'DATA\\AMP.CIR'", "DATA/AMP.TR"},
      {"DATA/AMP", "DATA/AMP.TR"},
      {"'WORK\\AMP'", "WORK/AMP.TR"},
  };
  for (const Case& c : cases) {
    Installation inst;
    fs::create_directories(inst.dir / "WORK");
    fs::copy_file(inst.dir / "DATA/AMP.CIR", inst.dir / "WORK/amp.cir");
    RunResult r = inst.run(std::string(c.name) + " T 1");
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_TRUE(fs::exists(inst.dir / c.deck)) << c.name;
    EXPECT_EQ(r.out, "File: AMP.TR has been created.\n") << c.name;
  }
  // Without a directory the data directory is taken, even when the circuit lies here.
  Installation inst;
  fs::rename(inst.dir / "DATA/AMP.CIR", inst.dir / "AMP.CIR");
  RunResult r = inst.run("AMP T 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "I/O Error...... DATA\\AMP.CIR not found/opened.\nveldrix: " + inst.dir.string() +
                       "/DATA/AMP.CIR: No such file or directory\n");
}

TEST(VeldrixBatch, EveryFailingLoadNamesItsFile) {
  // `reason`: the file as opened and the system's reason, for a failure that has one.
  struct Case {
    const char* what;
    void (*prepare)(Installation&);
    const char* file;
    const char* reason = "";
  };
  const Case cases[] = {
      {"settings", [](Installation& i) { fs::remove(i.dir / "QLX.DAT"); }, "QLX.DAT",
       "QLX.DAT: No such file or directory"},
      {"definitions", [](Installation& i) { fs::remove(i.dir / "COMPEDIT.QLX"); }, ".\\COMPEDIT.QLX",
       "COMPEDIT.QLX: No such file or directory"},
      {"main circuit", [](Installation& i) { fs::remove(i.dir / "DATA/AMP.CIR"); }, "DATA\\AMP.CIR",
       "DATA/AMP.CIR: No such file or directory"},
      {"alias index", [](Installation& i) { fs::remove(i.dir / "DATA/STD.ALS"); }, "DATA\\STD.ALS",
       "DATA/STD.ALS: No such file or directory"},
      {"RLC table", [](Installation& i) { fs::remove(i.dir / "DATA/STD.RLC"); }, "DATA\\STD.RLC",
       "DATA/STD.RLC: No such file or directory"},
      {"deck", [](Installation& i) { fs::create_directories(i.dir / "DATA/AMP.TDA"); }, "DATA\\AMP.TDA",
       "DATA/AMP.TDA: Is a directory"},
      {"parameter file",
       [](Installation& i) { i.circuit("AMP", "POLYSOURCE\r\n80,30,0,3,3,0,2,0,P1\r\n", 1); }, "DATA\\STD.POL",
       "DATA/STD.POL: No such file or directory"},
      // Files that are there but cannot be what they claim.
      {"definitions with 76 kinds",
       [](Installation& i) {
         std::string bytes = read_file(i.dir / "COMPEDIT.QLX");
         bytes[7 + 2] = 76;  // W(1), the kind count
         write_file(i.dir / "COMPEDIT.QLX", bytes);
       },
       ".\\COMPEDIT.QLX"},
      {"definitions shorter than the header",
       [](Installation& i) { write_file(i.dir / "COMPEDIT.QLX", read_file(i.dir / "COMPEDIT.QLX").substr(0, 6)); },
       ".\\COMPEDIT.QLX"},
      {"alias index shorter than the header", [](Installation& i) { write_file(i.dir / "DATA/STD.ALS", "\xfd"); },
       "DATA\\STD.ALS"},
  };
  for (const Case& c : cases) {
    Installation inst;
    c.prepare(inst);
    RunResult r = inst.run("AMP TDA 2");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    std::string err = std::string("I/O Error...... ") + c.file + " not found/opened.\n";
    if (*c.reason) err += "veldrix: " + inst.dir.string() + "/" + c.reason + "\n";
    // Where QLX.DAT was looked for is on the line before; -C names another directory.
    if (std::string(c.file) == "QLX.DAT") {
      err += "veldrix: QLX.DAT is read from the working directory; use -C DIR to work in an installation's directory\n";
    }
    EXPECT_EQ(r.err, err) << c.what;
  }
}

// A closing message longer than 100 characters is announced by a "Big String" line on
// its own stream; one of exactly 100 is not.
TEST(VeldrixBatch, OverlongMessageIsAnnouncedAsBigString) {
  for (std::size_t length : {100u, 101u}) {
    Installation inst;
    // "I/O Error...... " + DIR + "/AMP.CIR" + " not found/opened." is 42 + DIR long.
    std::string dir(length - 42, 'D');
    RunResult r = inst.run(dir + "/AMP T 2");
    std::string message = "I/O Error...... " + dir + "/AMP.CIR not found/opened.";
    ASSERT_EQ(message.size(), length);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, (length > 100 ? "Big String\n" : "") + message + "\nveldrix: " + inst.dir.string() + "/" + dir +
                         "/AMP.CIR: No such file or directory\n")
        << length;
    EXPECT_EQ(r.out, "");
  }
}

TEST(VeldrixBatch, UndefinedComponentDoesNotWaitWithoutATerminal) {
  Installation inst;
  inst.circuit("AMP", "NOSUCH\r\n0,0,0,1,1,0,X\r\nRESISTOR\r\n60,30,0,1,1,0,RL\r\n", 2);
  RunResult r = inst.run("AMP T 2");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "* Component NOSUCH undefined in AMP.CIR [Enter] to continue.\n");
  EXPECT_EQ(r.out, "File: AMP.TR has been created.\n");
}

TEST(VeldrixBatch, WithoutBatchDialectEndOfInputEndsTheFormAsAQuit) {
  // The form itself is tested in dialog_plain_test.cpp; here only its end: the quit
  // message, and exit status 1, for no deck was written.
  for (const char* args : {"AMP TDA", "AMP", ""}) {
    Installation inst;
    RunResult r = inst.run(args);
    EXPECT_EQ(r.status, 1) << args;
    const std::string quit = "Exiting program VELDRIX .......\n";
    ASSERT_GE(r.out.size(), quit.size()) << args;
    EXPECT_EQ(r.out.substr(r.out.size() - quit.size()), quit) << args;
    EXPECT_EQ(r.err, "") << args;
    EXPECT_FALSE(fs::exists(inst.dir / "DATA/AMP.TDA"));
  }
}

}  // namespace
