#include "converter/run_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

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

TEST(RunFlow, ExtensionDroppedAndNamesUpperCased) {
  RunFixture f;
  f.dir.write("amp.net", resistors(1));
  EXPECT_EQ(f.run({"amp.xyz"}), kExitOk);
  EXPECT_EQ(f.out.str(), "AMP.NET -> AMP.CIR\n");
  EXPECT_TRUE(f.dir.exists("AMP.CIR"));
}

}  // namespace
}  // namespace qlx::converter
