#include "converter/run_flow.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/key_poll.h"
#include "tests/support/temp_dir.h"
#include "tools/text_forms.h"

namespace qlx::converter {
namespace {

namespace fs = std::filesystem;

// A fresh working directory with QLX.DAT and the example COMPEDIT.QLX in inst/.
struct RunFixture {
  qlx::testing::TempDir dir;
  qlx::testing::InDirectory here{dir.path()};
  std::ostringstream out, err;
  std::ostringstream all;  // every stream in one, for run_one_stream
  RunFixture() {
    std::ifstream in(fs::path(QLX_SOURCE_DIR) / "examples/install/COMPEDIT.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    tools::TextFormResult r = tools::build_text_form(text);
    EXPECT_TRUE(r.ok) << r.error;
    dir.write("inst/COMPEDIT.QLX", std::string(r.bytes.begin(), r.bytes.end()));
    dir.write("QLX.DAT", "QLX\r\nDATA\\\r\ninst/\r\n");
  }
  int run(std::vector<std::string> args, std::vector<int> keys = {}) {
    Console console{&out, &err};
    std::size_t next = 0;
    return run_converter(args, console, [&] { return next < keys.size() ? keys[next++] : platform::kNoKey; });
  }
  // The run with progress lines, failures and their reasons in `all`, in their order.
  int run_one_stream(std::vector<std::string> args) {
    Console console{&all, &all, &all};
    return run_converter(args, console, [] { return platform::kNoKey; });
  }
  // The reason line of a failure on a file of the directory (no program name is set).
  std::string reason(const std::string& name, const char* text) const {
    return ": " + (dir / name).generic_string() + ": " + text + "\n";
  }
};

// An old circuit of n resistors and empty settings groups.
std::string resistors(int n) {
  std::string s = std::to_string(n) + "\r\n";
  for (int i = 0; i < n; ++i) s += "1K,200,0,1,101\r\n";
  s += std::string(25, ',') + "\r\n" + std::string(15, ',') + "\r\n" + std::string(24, ',') + "\r\nXYZ\r\n";
  return s;
}

const char* kUsage =
    "No files found\nCommand line:\n    [data drive:][\\path\\...\\]name|*  [data drive:][\\path\\...]\n";

TEST(RunFlow, NoArgumentsAndNoMatch) {
  RunFixture f;
  EXPECT_EQ(f.run({}), kExitFailed);
  EXPECT_EQ(f.err.str(), kUsage);
  f.err.str("");
  EXPECT_EQ(f.run({"nothing*"}), kExitFailed);
  EXPECT_EQ(f.err.str(), kUsage);
  EXPECT_EQ(f.out.str(), "");
}

TEST(RunFlow, ComponentLimitSkipsOnlyThatCircuit) {
  RunFixture f;
  f.dir.write("A.NET", resistors(501));
  f.dir.write("B.NET", resistors(500));
  EXPECT_EQ(f.run({"*"}), kExitFailed);
  EXPECT_FALSE(f.dir.exists("A.CIR"));
  EXPECT_TRUE(f.dir.exists("B.CIR"));
  EXPECT_EQ(f.out.str(), "A.NET -> A.CIR\nB.NET -> B.CIR\n");
  EXPECT_EQ(f.err.str(),
            "Error... to many Component in circuit\n"
            "Can't Find Library XYZ.ALS\nTry running LOMBARIX first\n");
}

// Whatever a circuit prints, also a failure to write its file, comes before the next
// circuit's lines, as when each circuit is written before the next one is read.
TEST(RunFlow, ConsoleLinesInCircuitOrder) {
  RunFixture f;
  f.dir.write("A.NET", resistors(1));
  f.dir.write("B.NET", resistors(501));
  f.dir.write("C.NET", "2\r\n1K,200,0,1,101\r\n2K,2X0,0,1,102\r\n");
  f.dir.write("D.NET", resistors(2));
  fs::create_directory(f.dir / "D.CIR");
  f.dir.write("E.NET", resistors(3));
  EXPECT_EQ(f.run_one_stream({"*"}), kExitFailed);
  const std::string no_alias =
      "Can't Find Library XYZ.ALS\n" + f.reason("XYZ.ALS", "No such file or directory") +
      "Try running LOMBARIX first\n";
  EXPECT_EQ(f.all.str(), "A.NET -> A.CIR\n" + no_alias +
                             "B.NET -> B.CIR\nError... to many Component in circuit\n"
                             "C.NET -> C.CIR\nCan't read file C.NET: malformed number \"2X0\" at line 3\n"
                             "D.NET -> D.CIR\n" + no_alias + "Can't write file D.CIR\n" +
                             f.reason("D.CIR", "Is a directory") + "E.NET -> E.CIR\n" + no_alias);
  EXPECT_TRUE(f.dir.exists("A.CIR"));
  EXPECT_TRUE(f.dir.exists("E.CIR"));
  EXPECT_FALSE(f.dir.exists("B.CIR"));
  EXPECT_FALSE(f.dir.exists("C.CIR"));
}

// A failure that ends the run (a grounded battery's old library missing, found while
// the circuit is read) comes after everything of the circuits before it, their write
// failures included, and no later circuit is read or written.
TEST(RunFlow, RunEndingFailureAfterTheEarlierCircuits) {
  RunFixture f;
  const std::string grounded_battery = "1\r\n5,100,0,3,101\r\n" + std::string(25, ',') + "\r\n" +
                                       std::string(15, ',') + "\r\n" + std::string(24, ',') + "\r\nOTH\r\n";
  f.dir.write("A.NET", resistors(1));
  fs::create_directory(f.dir / "A.CIR");
  f.dir.write("B.NET", resistors(1));
  f.dir.write("C.NET", grounded_battery);
  f.dir.write("D.NET", resistors(1));
  EXPECT_EQ(f.run_one_stream({"*"}), kExitFailed);
  const std::string no_alias =
      "Can't Find Library XYZ.ALS\n" + f.reason("XYZ.ALS", "No such file or directory") +
      "Try running LOMBARIX first\n";
  EXPECT_EQ(f.all.str(), "A.NET -> A.CIR\n" + no_alias + "Can't write file A.CIR\n" +
                             f.reason("A.CIR", "Is a directory") + "B.NET -> B.CIR\n" + no_alias +
                             "C.NET -> C.CIR\nCan't find library LIBRARY.OTH\n" +
                             f.reason("LIBRARY.OTH", "No such file or directory"));
  EXPECT_TRUE(f.dir.exists("B.CIR"));
  EXPECT_FALSE(f.dir.exists("C.CIR"));
  EXPECT_FALSE(f.dir.exists("D.CIR"));
}

TEST(RunFlow, EscapeEndsTheRunOtherKeysDoNot) {
  RunFixture f;
  for (const char* n : {"A.NET", "B.NET", "C.NET"}) f.dir.write(n, resistors(1));
  EXPECT_EQ(f.run({"*", "OUT"}, {'x', 27}), kExitFailed);  // OUT/ does not exist
  f.out.str("");
  f.err.str("");
  fs::create_directory(f.dir.path() / "out");
  EXPECT_EQ(f.run({"*", "out"}, {'x', 27}), kExitOk);
  EXPECT_EQ(f.out.str(), "A.NET -> OUT/A.CIR\nB.NET -> OUT/B.CIR\n");
  EXPECT_TRUE(f.dir.exists("out/B.CIR"));
  EXPECT_FALSE(f.dir.exists("out/C.CIR"));
}

TEST(RunFlow, StartUpFiles) {
  {
    RunFixture f;
    f.dir.write("A.NET", resistors(1));
    fs::remove(f.dir.path() / "inst/COMPEDIT.QLX");
    EXPECT_EQ(f.run({"A"}), kExitFailed);
    EXPECT_EQ(f.err.str(), "Can't read file inst/COMPEDIT.QLX\n");
  }
  {
    RunFixture f;
    f.dir.write("A.NET", resistors(1));
    fs::remove(f.dir.path() / "QLX.DAT");
    EXPECT_EQ(f.run({"A"}), kExitFailed);
    EXPECT_EQ(f.err.str(), "Can't read file QLX.DAT\n");
  }
  // The example definitions with one special kind renamed: that kind is missing.
  for (std::string special : {"\"SHORT6\"", "\"SHORT3\"", "\"TIE\""}) {
    SCOPED_TRACE(special);
    RunFixture f;
    f.dir.write("A.NET", resistors(1));
    std::ifstream in(fs::path(QLX_SOURCE_DIR) / "examples/install/COMPEDIT.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string renamed = special;
    renamed[renamed.size() - 2] = 'X';
    text.replace(text.find(special), special.size(), renamed);
    tools::TextFormResult r = tools::build_text_form(text);
    ASSERT_TRUE(r.ok) << r.error;
    f.dir.write("inst/COMPEDIT.QLX", std::string(r.bytes.begin(), r.bytes.end()));
    EXPECT_EQ(f.run({"A"}), kExitFailed);
    EXPECT_EQ(f.err.str(), "Bad data in file 'inst/COMPEDIT.QLX\n");
    EXPECT_EQ(f.out.str(), "");
    EXPECT_FALSE(f.dir.exists("A.CIR"));
  }
}

// The list of circuits has no fixed size: a directory of 701 old circuits converts all.
TEST(RunFlow, EveryMatchingCircuitIsConverted) {
  RunFixture f;
  for (int i = 0; i < 701; ++i) f.dir.write("old/C" + std::to_string(1000 + i) + ".NET", resistors(1));
  fs::create_directory(f.dir.path() / "new");
  EXPECT_EQ(f.run({"old/*", "new"}), kExitOk);
  EXPECT_TRUE(f.dir.exists("new/C1000.CIR"));
  EXPECT_TRUE(f.dir.exists("new/C1700.CIR"));
  const std::string progress = f.out.str();
  EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 701);
  EXPECT_NE(progress.find("OLD/C1700.NET -> NEW/C1700.CIR\n"), std::string::npos);
}

// SIGTERM while circuits are converted and written ends the run with no temporary
// file left and every circuit file either whole or not there: the writing thread takes
// the signal, whatever file it has in flight.
TEST(RunFlow, SignalLeavesNoTemporaryAndNoPartialFile) {
  RunFixture f;
  for (int i = 0; i < 400; ++i) f.dir.write("old/C" + std::to_string(1000 + i) + ".NET", resistors(300));
  fs::create_directory(f.dir / "new");
  ASSERT_EQ(f.run({"old/*", "ref"}), kExitFailed);  // REF/ does not exist yet
  fs::create_directory(f.dir / "ref");
  ASSERT_EQ(f.run({"old/*", "ref"}), kExitOk);
  auto circuit_files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(f.dir / "new")) names.push_back(entry.path().filename().string());
    return names;
  };
  for (std::size_t written_before : {std::size_t{0}, std::size_t{5}, std::size_t{60}}) {
    SCOPED_TRACE(written_before);
    for (const std::string& name : circuit_files()) fs::remove(f.dir / "new" / name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ostringstream ignored;
      Console console{&ignored, &ignored, &ignored};
      ::_exit(run_converter({"old/*", "new"}, console, [] { return platform::kNoKey; }));
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (circuit_files().size() < written_before && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const std::vector<std::string> left = circuit_files();
    EXPECT_LT(left.size(), 400u);
    for (const std::string& name : left) {
      SCOPED_TRACE(name);
      EXPECT_NE(name[0], '.');
      EXPECT_EQ(f.dir.read("new/" + name), f.dir.read("ref/" + name));
    }
  }
}

TEST(RunFlow, ExtensionDroppedAndNamesUpperCased) {
  RunFixture f;
  f.dir.write("amp.net", resistors(1));
  EXPECT_EQ(f.run({"amp.xyz"}), kExitOk);
  EXPECT_EQ(f.out.str(), "AMP.NET -> AMP.CIR\n");
  EXPECT_TRUE(f.dir.exists("AMP.CIR"));
}

}  // namespace
}  // namespace qlx::converter
