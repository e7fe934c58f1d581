#include "exporter/run_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// A screen that notes its end, as the terminal's resets the terminal there.
class EndNotingScreen : public console::Screen {
 public:
  explicit EndNotingScreen(bool& ended) : ended_(ended) {}
  ~EndNotingScreen() override { ended_ = true; }
  void clear_screen() override {}
  void put_text(int, int, std::string_view) override {}
  void put_value(int, int, std::string_view) override {}
  void show_at_cursor(std::string_view, console::MessageKind) override {}
  console::Input read_key() override { return std::nullopt; }
  console::Input read_line_at(int, int) override { return std::nullopt; }
  bool keys_are_typed() const override { return false; }

 protected:
  void move_cursor(int, int) override {}

 private:
  bool& ended_;
};

// The program leaves the run's memory to the system at exit, after this: what is
// still being written is dropped as the run's destruction would drop it, the earlier
// files staying as they were, and the screen has ended.
TEST(RunContext, EndFilesAndScreenLeavesOnlyMemory) {
  TempDir dir;
  ASSERT_TRUE(dir.write("AMP.TR", "earlier deck\r\n"));
  ASSERT_TRUE(dir.write("OUT.TXT", "earlier text\r\n"));
  bool screen_ended = false;
  {
    RunContext ctx;
    ctx.owned_screen = std::make_unique<EndNotingScreen>(screen_ended);
    ctx.screen = ctx.owned_screen.get();
    ASSERT_TRUE(ctx.deck.open(dir.prefix() + "AMP.TR").is_ok());
    ctx.deck.write_text_line("* a deck cut short");
    ASSERT_EQ(ctx.slots.open_for_writing(dir.prefix() + "OUT.TXT", console::kDeckSlot), 0);
    ASSERT_TRUE(ctx.slots.write_line(console::kDeckSlot, "new text"));
    ctx.end_files_and_screen();
    EXPECT_TRUE(screen_ended);
    EXPECT_EQ(ctx.screen, nullptr);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AMP.TR", "OUT.TXT"}));
    EXPECT_EQ(dir.read("AMP.TR"), "earlier deck\r\n");
    EXPECT_EQ(dir.read("OUT.TXT"), "earlier text\r\n");
  }
  // Ending twice (here by the destruction after it) changes nothing.
  EXPECT_EQ(dir.read("AMP.TR"), "earlier deck\r\n");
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
