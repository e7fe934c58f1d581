// veldrix's form on a real terminal (a pseudo-terminal of 25 x 80 that the test
// drives): keys are taken one at a time without Enter and without echo, lines are
// typed with echo, the texts are placed with cursor positions and colours, and the
// terminal's modes are what they were before the run, after a normal exit and after
// Ctrl-C. A run ended by Ctrl-C or SIGTERM while its deck is being written leaves the
// earlier deck and no temporary file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace qlx::e2e {
namespace {

using namespace std::chrono_literals;

std::string at(int row, int col, const std::string& text) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H" + text;
}
// xterm's colour sequences from its terminfo entry (setaf, setab).
const std::string kValue = "\x1b[30m\x1b[47m";   // 0 on 7
const std::string kNormal = "\x1b[37m\x1b[40m";  // 7 on 0

// The program on the slave side of a pseudo-terminal, as its controlling terminal.
class PtyRun {
 public:
  PtyRun(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    std::string slave_name = ::ptsname(master_);
    // The test's own handle on the terminal, to read its modes.
    slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(slave_, TIOCSWINSZ, &size);
    ::tcgetattr(slave_, &before_);

    child_ = ::fork();
    if (child_ == 0) {
      ::setsid();
      int tty = ::open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
      if (tty < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
      ::dup2(tty, 0);
      ::dup2(tty, 1);
      ::dup2(tty, 2);
      ::close(master_);
      ::close(slave_);
      std::vector<char*> argv{const_cast<char*>(QLX_VELDRIX)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::setenv("TERM", "xterm", 1);
      ::execv(QLX_VELDRIX, argv.data());
      ::_exit(127);
    }
  }
  ~PtyRun() {
    if (child_ > 0 && !exited_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return child_ > 0; }
  const termios& modes_before() const { return before_; }
  termios modes_now() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }
  const std::string& output() const { return output_; }

  // Reads what the program writes until `text` has appeared after `from` (an offset
  // into the output); false after a timeout.
  bool wait_for(const std::string& text, std::size_t from = 0) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(50);
    }
    return true;
  }
  // Waits until the terminal is in raw mode (raw == true) or in its ordinary mode.
  bool wait_for_mode(bool raw) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      termios t = modes_now();
      bool is_raw = (t.c_lflag & (ICANON | ECHO)) == 0;
      if (is_raw == raw) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(10);
    }
  }
  void signal(int signal_number) { ::kill(child_, signal_number); }
  void send(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  // Waits for the program to end (reading its output meanwhile); the wait status.
  int wait_exit() {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      read_some(20);
      pid_t r = ::waitpid(child_, &status, WNOHANG);
      if (r == child_) {
        exited_ = true;
        while (read_some(20)) {
        }
        return status;
      }
    }
    return -1;
  }

 private:
  bool read_some(int wait_ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0 || !(p.revents & POLLIN)) return false;
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1, slave_ = -1;
  pid_t child_ = -1;
  bool exited_ = false;
  termios before_{};
  std::string output_;
};

void expect_same_modes(const termios& a, const termios& b) {
  EXPECT_EQ(a.c_lflag, b.c_lflag);
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_oflag, b.c_oflag);
  EXPECT_EQ(a.c_cc[VMIN], b.c_cc[VMIN]);
  EXPECT_EQ(a.c_cc[VTIME], b.c_cc[VTIME]);
}

const std::string kQuestion = "Would you like to Edit any of the fields? ( N,Y or Q ): ";

class PtyDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<PtyRun>(install_.path, std::vector<std::string>{"AMP", "TDA"});
    if (!run_->started()) GTEST_SKIP() << "no pseudo-terminal available";
    // The terminal starts in its ordinary mode, so a comparison after the run means something.
    ASSERT_EQ(run_->modes_before().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    // Up to the cursor move to the key's place, the last thing written before the key
    // is read (waiting only for the question could stop before that move arrives).
    ASSERT_TRUE(run_->wait_for(at(21, 3, kQuestion) + at(21, 61, ""))) << run_->output();
    // The key is read in raw mode: no echo, no line editing.
    ASSERT_TRUE(run_->wait_for_mode(true));
  }

  TempInstall install_;
  std::unique_ptr<PtyRun> run_;
};

TEST_F(PtyDialog, FirstScreenIsPlacedWithPositionsAndColours) {
  const std::string& out = run_->output();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  for (const std::string& piece : {
           at(2, 6, "╔══════════════════════╗"),
           at(3, 6, "║   VELDRIX    - V2.1  ║"),
           at(6, 6, "╚══════════════════════╝"),
           at(8, 8, "Circuit Path:"),
           kValue + at(9, 8, " DATA\\ ") + kNormal,
           at(12, 8, "Analyzing Circuit:"),
           kValue + at(13, 8, " AMP.CIR ") + kNormal,
           at(10, 38, "7. All three Analysis"),
           at(11, 38, "   Analysis Type:"),
           kValue + at(11, 56, " 7 ") + kNormal,
           at(16, 38, "3. ngspice"),
           at(17, 38, "   SPICE Format:"),
           kValue + at(17, 55, " 1 ") + kNormal,
           at(21, 3, std::string(61, ' ')) + at(21, 3, kQuestion) + at(21, 61, ""),
       }) {
    EXPECT_NE(out.find(piece), std::string::npos) << piece;
  }
  run_->send("q");
  run_->wait_exit();
}

TEST_F(PtyDialog, NIsTakenWithoutEnterAndTheModesComeBack) {
  std::size_t mark = run_->output().size();
  run_->send("n");  // no Enter
  ASSERT_TRUE(run_->wait_for(at(16, 8, "Creating New Circuit:"), mark)) << run_->output();
  int status = run_->wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string after = run_->output().substr(mark);
  // The key is not echoed; the deck name and the closing message are placed.
  EXPECT_FALSE(after.starts_with("n"));
  EXPECT_NE(after.find(kValue + at(17, 8, " AMP.TDA ") + kNormal), std::string::npos);
  EXPECT_NE(after.find(at(21, 3, "I/O Error...... DATA\\AMP.CIR not found/opened.")), std::string::npos);
  // The screen is left as it is: nothing clears it after the message.
  EXPECT_EQ(after.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(after.find("\x1b[?1049"), std::string::npos);
  expect_same_modes(run_->modes_now(), run_->modes_before());
}

TEST_F(PtyDialog, YEditPassWithLinesTypedWithEchoAndKeysWithout) {
  run_->send("y");
  ASSERT_TRUE(run_->wait_for(at(21, 3, "NewPath: ")));
  ASSERT_TRUE(run_->wait_for(kValue + at(21, 13, "[Default: DATA\\]") + kNormal));
  // A line is typed in the terminal's ordinary mode, with echo, ended by Enter.
  ASSERT_TRUE(run_->wait_for_mode(false));
  std::size_t mark = run_->output().size();
  run_->send("sub/\r");
  ASSERT_TRUE(run_->wait_for("sub/", mark));
  ASSERT_TRUE(run_->wait_for(kValue + at(9, 8, " SUB/ ") + kNormal, mark));
  ASSERT_TRUE(run_->wait_for(at(21, 3, "Name of circuit: "), mark));
  ASSERT_TRUE(run_->wait_for_mode(false));
  run_->send("\r");
  ASSERT_TRUE(run_->wait_for(at(21, 3, "Select Analysis Type (1 through 7):"), mark));
  ASSERT_TRUE(run_->wait_for_mode(true));
  run_->send("8");  // not 1..7: asked again
  mark = run_->output().size();
  ASSERT_TRUE(run_->wait_for(at(21, 3, "Select Analysis Type (1 through 7):"), mark));
  run_->send("3");
  ASSERT_TRUE(run_->wait_for(kValue + at(11, 56, " 3 ") + kNormal, mark));
  ASSERT_TRUE(run_->wait_for(at(21, 3, "Please, select SPICE format to be used (1 to 3):"), mark));
  run_->send("2");
  ASSERT_TRUE(run_->wait_for(kValue + at(17, 55, " 2 ") + kNormal, mark));
  ASSERT_TRUE(run_->wait_for(kValue + at(17, 8, " AMP.AC ") + kNormal, mark));
  ASSERT_TRUE(run_->wait_for(at(21, 3, "I/O Error...... SUB/AMP.CIR not found/opened."), mark));
  int status = run_->wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  expect_same_modes(run_->modes_now(), run_->modes_before());
}

TEST_F(PtyDialog, QuitLeavesTheMessageAndExitsZero) {
  std::size_t mark = run_->output().size();
  run_->send("Q");
  int status = run_->wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string after = run_->output().substr(mark);
  EXPECT_NE(after.find(at(21, 3, "Exiting program VELDRIX .......")), std::string::npos);
  EXPECT_EQ(after.find("Creating New Circuit:"), std::string::npos);
  expect_same_modes(run_->modes_now(), run_->modes_before());
}

TEST_F(PtyDialog, CtrlCAtAKeyPromptRestoresTheModes) {
  run_->send("\x03");
  int status = run_->wait_exit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  expect_same_modes(run_->modes_now(), run_->modes_before());
}

TEST_F(PtyDialog, CtrlCAtALinePromptRestoresTheModes) {
  run_->send("Y");
  ASSERT_TRUE(run_->wait_for(at(21, 3, "NewPath: ")));
  ASSERT_TRUE(run_->wait_for_mode(false));
  run_->send("par");
  run_->send("\x03");
  int status = run_->wait_exit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  expect_same_modes(run_->modes_now(), run_->modes_before());
}

// The undefined-component pause of a placed subcircuit's file waits for a key on a
// terminal while the deck is open: the deck's temporary file exists then. Ctrl-C (SIGINT from the terminal) and SIGTERM,
// in batch mode and on the form (where the terminal's modes are restored first), end
// the run and remove it; the earlier deck stays.
TEST(PtySignals, ARunEndedWhileTheDeckIsWrittenLeavesTheEarlierDeck) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* keys;  // typed before the pause
    int signal;        // sent by kill; 0: Ctrl-C typed
  };
  const Case cases[] = {
      {"batch, Ctrl-C", {"AMP", "T", "1"}, "", 0},
      {"batch, SIGTERM", {"AMP", "T", "1"}, "", SIGTERM},
      {"form, Ctrl-C", {"AMP", "T"}, "N", 0},
      {"form, SIGTERM", {"AMP", "T"}, "N", SIGTERM},
  };
  for (const Case& c : cases) {
    TempInstall install;
    write_amp_circuit(install.path);
    const std::string head = "1\r\nQuoralinx III\r\nVextorine Devices\r\nSTD\r\n";
    write_file(install.path / "DATA/AMP.CIR", head + " 3 \r\nBATTERY\r\n54,30,1,1,1,0,5V\r\nRESISTOR\r\n60,30,0,1,1,0,RL\r\n"
                                               "SUBCIRCUIT\r\n10,20,0,7,1,0,-1,-1,-1,-1,-1,-1,SUB\r\n 0 \r\n 0 \r\n");
    write_file(install.path / "DATA/SUB.CIR",
         head + " 2 \r\nNOSUCH\r\n0,0,0,1,1,0,X\r\nRESISTOR\r\n60,30,0,1,1,0,RL\r\n 0 \r\n 0 \r\n");
    const std::string earlier = "the earlier deck\r\n";
    write_file(install.path / "DATA/AMP.TR", earlier);
    PtyRun run(install.path, c.args);
    if (!run.started()) GTEST_SKIP() << "no pseudo-terminal available";
    if (*c.keys) {
      ASSERT_TRUE(run.wait_for(kQuestion)) << c.what;
      run.send(c.keys);
    }
    ASSERT_TRUE(run.wait_for("undefined in SUB.CIR [Enter] to continue.")) << c.what;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(install.path / "DATA")) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 6u) << c.what;  // AMP.CIR, AMP.TR, STD.ALS, STD.RLC, SUB.CIR, the temporary deck
    EXPECT_TRUE(names[0].starts_with(".AMP.TR.")) << c.what << ": " << names[0];
    if (c.signal != 0) {
      run.signal(c.signal);
    } else {
      run.send("\x03");
    }
    int status = run.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status)) << c.what << ": " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal != 0 ? c.signal : SIGINT) << c.what;
    EXPECT_EQ(read_file(install.path / "DATA/AMP.TR"), earlier) << c.what;
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(install.path / "DATA")) ++left;
    EXPECT_EQ(left, 5u) << c.what << ": the temporary deck is left";
    expect_same_modes(run.modes_now(), run.modes_before());
  }
}

}  // namespace
}  // namespace qlx::e2e
