// veldrix's form in a tmux session: answers with `tmux send-keys`, the screen read
// back with `tmux capture-pane`. In a window of 80 x 25 every text is checked at its
// row and column as a terminal shows it; in a smaller window and with TERM=dumb the
// plain form is checked line by line, after the one line that says why. Skipped where
// tmux is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.h"

namespace qlx::e2e {
namespace {

using namespace std::chrono_literals;

std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// The lines of a pane capture, each without its trailing blanks.
std::vector<std::string> trimmed_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// The pane veldrix runs in: its size, and variables set for the run alone
// ("TERM=dumb "); inside tmux TERM is tmux's own terminal type.
struct Pane {
  int columns = 80;
  int rows = 25;
  std::string environment;
};

// One detached tmux server of its own (socket in the temporary directory) running
// veldrix in a pane. The pane's shell records the terminal modes before and after the
// run and the exit status, then waits, so the last screen stays.
class TmuxRun {
 public:
  // `after` is written to the terminal once the run has ended, as a shell's prompt is.
  TmuxRun(const std::filesystem::path& dir, const std::string& args, const std::string& after = "",
          const Pane& pane = Pane{})
      : dir_(dir) {
    tmux_ = "tmux -u -f /dev/null -S " + shell_quote((dir / "tmux.sock").string());
    std::string script = "stty -g > modes.before; " + pane.environment + shell_quote(QLX_VELDRIX) +
                         " " + args + "; echo $? > status; stty -g > modes.after; printf %s " +
                         shell_quote(after) + "; exec sleep 600";
    std::string command = tmux_ + " new-session -d -x " + std::to_string(pane.columns) + " -y " +
                          std::to_string(pane.rows) + " -c " + shell_quote(dir.string()) + " " +
                          shell_quote("sh -c " + shell_quote(script));
    started_ = std::system(command.c_str()) == 0;
  }
  ~TmuxRun() { std::system((tmux_ + " kill-server >/dev/null 2>&1").c_str()); }
  TmuxRun(const TmuxRun&) = delete;
  TmuxRun& operator=(const TmuxRun&) = delete;

  bool started() const { return started_; }
  // The 25 rows of the pane, trailing blanks removed.
  std::vector<std::string> screen() const {
    std::vector<std::string> rows = trimmed_lines(command_output(tmux_ + " capture-pane -p -t 0"));
    rows.resize(25);
    return rows;
  }
  // Every line written to the pane from its first, the scrolled-off ones included;
  // a line the pane wrapped is one line; trailing blanks and empty rows removed.
  std::vector<std::string> transcript() const {
    std::vector<std::string> lines =
        trimmed_lines(command_output(tmux_ + " capture-pane -p -J -S - -t 0"));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  // Waits until the transcript's last line reads `text`.
  bool wait_for_last_line(const std::string& text) const {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::vector<std::string> lines = transcript();
      if (!lines.empty() && lines.back() == text) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Waits until row `row` (1-based) reads `text`.
  bool wait_for_row(int row, const std::string& text) const {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (screen()[static_cast<std::size_t>(row - 1)] == text) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  void send_keys(const std::string& keys) const {
    std::system((tmux_ + " send-keys -t 0 " + keys).c_str());
  }
  // The exit status once the run has ended; -1 after a timeout.
  int exit_status() const {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::string text = read_file(dir_ / "status");
      if (!text.empty() && std::filesystem::exists(dir_ / "modes.after")) return std::atoi(text.c_str());
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  bool modes_restored() const {
    std::string before = read_file(dir_ / "modes.before");
    return !before.empty() && before == read_file(dir_ / "modes.after");
  }

 private:
  std::filesystem::path dir_;
  std::string tmux_;
  bool started_ = false;
};

// The first screen of AMP TDA with type, dialect and the rows 17 and 21 given.
std::vector<std::string> expected_screen(const std::string& path, const std::string& type,
                                         const std::string& dialect, const std::string& deck,
                                         const std::string& prompt_line) {
  std::vector<std::string> rows(25);
  rows[1] = "     ╔══════════════════════╗";
  rows[2] = "     ║   VELDRIX    - V2.1  ║";
  rows[3] = "     ║ Circuit to SPICE deck║        1. Transient Analysis";
  rows[4] = "     ║  Berkeley and PSpice ║        2. AC and DC Analysis";
  rows[5] = "     ╚══════════════════════╝        3. AC Analysis";
  rows[6] = "                                     4. Transient and AC Analysis";
  rows[7] = "       Circuit Path:                 5. DC Analysis";
  rows[8] = "       " + path + std::string(30 - path.size(), ' ') + "6. Transient and DC Analysis";
  rows[9] = "                                     7. All three Analysis";
  rows[10] = "                                        Analysis Type:  " + type;
  rows[11] = "       Analyzing Circuit:";
  rows[12] = "        AMP.CIR";
  rows[13] = "                                     1. Berkeley Spice";
  rows[14] = "                                     2. PSpice";
  rows[15] = "       Creating New Circuit:         3. ngspice";
  const std::string deck_text = "        " + deck;
  rows[16] = deck_text + std::string(37 - deck_text.size(), ' ') + "   SPICE Format:  " + dialect;
  rows[20] = "  " + prompt_line;
  return rows;
}

void expect_rows(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  for (std::size_t r = 0; r < want.size(); ++r) EXPECT_EQ(got[r], want[r]) << "row " << r + 1;
}

class TmuxDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    run_ = std::make_unique<TmuxRun>(install_.path, "AMP TDA");
    ASSERT_TRUE(run_->started());
    ASSERT_TRUE(run_->wait_for_row(21, "  Would you like to Edit any of the fields? ( N,Y or Q ):"));
  }
  TempInstall install_;
  std::unique_ptr<TmuxRun> run_;
};

TEST_F(TmuxDialog, AnswerN) {
  run_->send_keys("n");  // one key, no Enter
  EXPECT_EQ(run_->exit_status(), 1);
  std::vector<std::string> want = expected_screen(" DATA\\", "7", "1", "AMP.TDA",
                                              "I/O Error...... DATA\\AMP.CIR not found/opened.");
  // The system's reason stands below the last message, written after the screen.
  want[21] = "veldrix: " + install_.path.string() + "/DATA/AMP.CIR: No such file or directory";
  expect_rows(run_->screen(), want);
  EXPECT_TRUE(run_->modes_restored());
}

TEST_F(TmuxDialog, AnswerYThenEnterAtPathAndNameAndKeysForTypeAndDialect) {
  run_->send_keys("Y");
  ASSERT_TRUE(run_->wait_for_row(21, "  NewPath:  [Default: DATA\\]"));
  run_->send_keys("Enter");
  ASSERT_TRUE(run_->wait_for_row(21, "  Name of circuit:  [Default: AMP ]"));
  run_->send_keys("Enter");
  ASSERT_TRUE(run_->wait_for_row(21, "  Select Analysis Type (1 through 7):"));
  run_->send_keys("9 3");  // 9 is not a type: asked again
  ASSERT_TRUE(run_->wait_for_row(21, "  Please, select SPICE format to be used (1 to 3):"));
  run_->send_keys("2");
  EXPECT_EQ(run_->exit_status(), 1);
  std::vector<std::string> want = expected_screen(" DATA\\", "3", "2", "AMP.AC",
                                              "I/O Error...... DATA\\AMP.CIR not found/opened.");
  // The system's reason stands below the last message, written after the screen.
  want[21] = "veldrix: " + install_.path.string() + "/DATA/AMP.CIR: No such file or directory";
  expect_rows(run_->screen(), want);
  EXPECT_TRUE(run_->modes_restored());
}

TEST_F(TmuxDialog, AnswerQ) {
  run_->send_keys("q");
  EXPECT_EQ(run_->exit_status(), 0);
  std::vector<std::string> want = expected_screen(" DATA\\", "7", "1", "", "Exiting program VELDRIX .......");
  want[15] = "                                     3. ngspice";
  expect_rows(run_->screen(), want);
  EXPECT_TRUE(run_->modes_restored());
}

// What the shell writes after the run (its prompt) starts on a line of its own below
// the last message, which stays whole.
TEST(TmuxDialogEnd, TheShellGoesOnBelowTheLastMessage) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TempInstall install;
  TmuxRun run(install.path, "AMP TDA", "$ ");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for_row(21, "  Would you like to Edit any of the fields? ( N,Y or Q ):"));
  run.send_keys("q");
  EXPECT_EQ(run.exit_status(), 0);
  ASSERT_TRUE(run.wait_for_row(22, "$"));
  EXPECT_EQ(run.screen()[20], "  Exiting program VELDRIX .......");
}

// A window smaller than the form, or a terminal that cannot place text: the plain
// form, one text per line, after one line on standard error that says why. Keys are
// still taken one at a time without Enter.
TEST(TmuxPlainForm, SmallWindowAndDumbTerminalGetThePlainFormWithTheReason) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const std::vector<std::string> form = {
      "╔══════════════════════╗", "║   VELDRIX    - V2.1  ║", "║ Circuit to SPICE deck║",
      "║  Berkeley and PSpice ║", "╚══════════════════════╝", "Circuit Path:",
      " DATA\\", "Analyzing Circuit:", " AMP.CIR", "1. Transient Analysis",
      "2. AC and DC Analysis", "3. AC Analysis", "4. Transient and AC Analysis",
      "5. DC Analysis", "6. Transient and DC Analysis", "7. All three Analysis",
      "   Analysis Type:", " 7", "1. Berkeley Spice", "2. PSpice", "3. ngspice", "   SPICE Format:", " 1",
      "Would you like to Edit any of the fields? ( N,Y or Q ):"};
  struct Case {
    const char* name;
    Pane pane;
    std::string reason;
  };
  const Case cases[] = {
      {"50x15", {50, 15, ""},
       "veldrix: the window is 50x15, smaller than the form's 80x25; the form is written as "
       "plain lines."},
      {"TERM=dumb", {80, 25, "TERM=dumb "},
       "veldrix: the terminal type 'dumb' cannot place text on the screen; the form is written "
       "as plain lines."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempInstall install;
    TmuxRun run(install.path, "AMP TDA", "", c.pane);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for_last_line(form.back()));
    run.send_keys("q");  // one key, no Enter
    EXPECT_EQ(run.exit_status(), 0);
    ASSERT_TRUE(run.wait_for_last_line("Exiting program VELDRIX ......."));
    std::vector<std::string> want = {c.reason};
    want.insert(want.end(), form.begin(), form.end());
    want.push_back("Exiting program VELDRIX .......");
    EXPECT_EQ(run.transcript(), want);
    EXPECT_TRUE(run.modes_restored());
  }
}

}  // namespace
}  // namespace qlx::e2e
