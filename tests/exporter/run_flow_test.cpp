#include "exporter/run_flow.h"

#include <gtest/gtest.h>

#include "exporter/deck_writer.h"
#include "exporter_fixture.h"

namespace qlx::exporter {
namespace {

TEST(RunFlow, ArgumentsAndPathSplit) {
  struct Case {
    std::vector<std::string> args;
    const char* path;
    const char* name;
    const char* letters;
    int dialect;
    bool batch;
  };
  const Case cases[] = {
      {{"AMP", "TDA", "2"}, "DATA\\", "AMP", "TDA", 2, true},
      {{"amp.cir", "ta", "1"}, "DATA\\", "AMP", "TA", 1, true},
      {{"C:\\WORK\\AMP.NET"}, "C:\\WORK\\", "AMP", "", 0, false},
      {{"C:AMP", "T", "PSpice"}, "C:", "AMP", "T", 2, true},
      {{"../work/amp.cir", "D", "2"}, "../WORK/", "AMP", "D", 2, true},
      {{"./OUT", "D", "Berkeley"}, "./", "OUT", "D", 1, true},
      {{"/srv/c/Work.Dir/amp.v2.cir", "A", "1"}, "/SRV/C/WORK.DIR/", "AMP", "A", 1, true},
      // The program refuses any other dialect text before the run; here it opens the form.
      {{"AMP", "TDA", "ngspice"}, "DATA\\", "AMP", "TDA", 3, true},
      {{"AMP", "TDA", "4"}, "DATA\\", "AMP", "TDA", 0, false},
      {{"AMP", "TDA", "x"}, "DATA\\", "AMP", "TDA", 0, false},
      {{"A_VERY_LONG_CIRCUIT_NAME_OF_30", "T", "1"}, "DATA\\", "A_VERY_LONG_CIRCUIT_NAME_OF_30", "T", 1, true},
  };
  for (const Case& c : cases) {
    RunContext ctx;
    ctx.settings.data_directory = "DATA\\";
    take_arguments(ctx, c.args);
    split_path(ctx);
    EXPECT_EQ(ctx.circuit_path, c.path) << c.args[0];
    EXPECT_EQ(ctx.circuit_name, c.name) << c.args[0];
    EXPECT_EQ(ctx.analysis_letters, c.letters) << c.args[0];
    EXPECT_EQ(ctx.spice_dialect, c.dialect) << c.args[0];
    EXPECT_EQ(ctx.batch_mode, c.batch) << c.args[0];
  }
}

TEST(RunFlow, ExitStatus) {
  EXPECT_EQ(exit_status(RunEnd::kDeckWritten), 0);
  EXPECT_EQ(exit_status(RunEnd::kQuit), 0);
  EXPECT_EQ(exit_status(RunEnd::kIoError), 1);
  EXPECT_EQ(exit_status(RunEnd::kInputEnded), 1);
}

// A deck that cannot be written completely is reported as an I/O error, never as created.
TEST(DeckWriter, FailedWriteIsAnIoError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  RunContext ctx;
  std::vector<std::string> out;
  ctx.console.out = [&](std::string_view t) { out.emplace_back(t); };
  ctx.circuit_path = "/dev/";
  ctx.circuit_name = "AMP";
  ctx.deck_name = "full";
  ctx.deck_title = "TRANSIENT ANALYSIS";
  const Status written = write_deck(ctx);
  EXPECT_EQ(written.file(), "/dev/full");
  EXPECT_TRUE(ctx.deck.write_failed());
  EXPECT_TRUE(out.empty()) << out.front();
}

TEST(DeckWriter, DeckThatCannotBeCreated) {
  RunContext ctx;
  ctx.circuit_path = "/nonexistent-dir/";
  ctx.circuit_name = "AMP";
  ctx.deck_name = "AMP.TR";
  EXPECT_EQ(write_deck(ctx).file(), "/nonexistent-dir/AMP.TR");
}

}  // namespace
}  // namespace qlx::exporter
