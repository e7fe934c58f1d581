#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>

#include "tests/support/pipe_feed.h"

namespace qlx::platform {
namespace {

using namespace std::string_literals;

using qlx::testing::Feed;

TEST(Terminal, WithoutATerminalTheGuardDoesNothing) {
  Feed in("x");
  EXPECT_FALSE(is_terminal(in.fd()));
  RawMode raw(in.fd());
  EXPECT_FALSE(raw.active());
  // Nothing is taken from a pipe by the non-waiting read.
  EXPECT_EQ(read_pending_key(in.fd()).kind, Key::Kind::kNone);
  Key k = read_key(in.fd());
  EXPECT_EQ(k.kind, Key::Kind::kCode);
  EXPECT_EQ(k.code, 'x');
}

TEST(Terminal, ScriptedKeysAndLinesFromAPipe) {
  // Line ends between keys are skipped; ESC from a script is an ordinary byte.
  Feed in("A\r\n\n\x1b[B\x00line one\r\nlast"s);
  struct Row {
    Key::Kind kind;
    unsigned char code;
  };
  const Row keys[] = {{Key::Kind::kCode, 'A'}, {Key::Kind::kCode, 27},
                      {Key::Kind::kCode, '['}, {Key::Kind::kCode, 'B'},
                      {Key::Kind::kZero, 0}};
  for (const Row& r : keys) {
    Key k = read_key(in.fd());
    EXPECT_EQ(k.kind, r.kind);
    EXPECT_EQ(k.code, r.code);
  }
  EXPECT_EQ(read_line(in.fd()), "line one");
  EXPECT_EQ(read_line(in.fd()), "last");
  EXPECT_EQ(read_line(in.fd()), std::nullopt);
  EXPECT_EQ(read_key(in.fd()).kind, Key::Kind::kEnd);
}

// A pseudo-terminal: the slave side is the program's terminal, bytes written to the
// master side are what the user types.
class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      GTEST_SKIP() << "no pseudo-terminal available";
    }
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) GTEST_SKIP() << "cannot open the pseudo-terminal";
    ASSERT_EQ(tcgetattr(slave_, &cooked_), 0);
    // The user's terminal: line editing and echo on.
    ASSERT_NE(cooked_.c_lflag & ICANON, 0u);
    ASSERT_NE(cooked_.c_lflag & ECHO, 0u);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  termios modes() {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  bool is_cooked() {
    termios t = modes();
    return t.c_lflag == cooked_.c_lflag && t.c_iflag == cooked_.c_iflag &&
           t.c_cc[VMIN] == cooked_.c_cc[VMIN];
  }
  static bool handler_is_default(int signal_number) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    return current.sa_handler == SIG_DFL;
  }

  int master_ = -1, slave_ = -1;
  termios cooked_{};
};

TEST_F(Pty, GuardSetsRawModeAndRestoresTheSavedModes) {
  ASSERT_TRUE(is_terminal(slave_));
  {
    RawMode raw(slave_);
    EXPECT_TRUE(raw.active());
    termios t = modes();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_iflag & ICRNL, 0u);
    EXPECT_NE(t.c_lflag & ISIG, 0u);  // Ctrl-C still interrupts
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) EXPECT_FALSE(handler_is_default(sig));
    {
      RawMode inner(slave_);
      EXPECT_TRUE(inner.active());
    }
    // The inner guard leaves the outer one's raw mode alone.
    EXPECT_EQ(modes().c_lflag & ICANON, 0u);
  }
  EXPECT_TRUE(is_cooked());
}

TEST_F(Pty, KeysArrowsAndFunctionKeys) {
  struct Row {
    std::string typed;
    Key::Kind kind;
    unsigned char code;
  };
  const Row rows[] = {
      {"y", Key::Kind::kCode, 'y'},
      {"\r", Key::Kind::kCode, 13},       // Enter, as the keyboard gives it
      {"\x1b", Key::Kind::kCode, 27},     // Escape on its own
      {"\x1b[A", Key::Kind::kZero, 0},    // up arrow
      {"\x1b[15~", Key::Kind::kZero, 0},  // F5
      {"\x1bOP", Key::Kind::kZero, 0},    // F1
      {"\x1b[1;5C", Key::Kind::kZero, 0}, // Ctrl+right
  };
  for (const Row& r : rows) {
    {
      // Keys are typed while the program waits in raw mode (the terminal turns a CR
      // that arrives in its ordinary mode into LF at once).
      RawMode waiting(slave_);
      type(r.typed);
      Key k = read_key(slave_);
      EXPECT_EQ(k.kind, r.kind) << r.typed.substr(1);
      EXPECT_EQ(k.code, r.code) << r.typed.substr(1);
      // The next key is read on its own: the sequence was taken whole.
      type("n");
      EXPECT_EQ(read_key(slave_).code, 'n') << r.typed.substr(1);
    }
    EXPECT_TRUE(is_cooked());
  }
  // Escape with a byte right behind it is read as one Alt sequence, a zero-code key.
  RawMode waiting(slave_);
  type("\x1bn");
  EXPECT_EQ(read_key(slave_).kind, Key::Kind::kZero);
}

TEST_F(Pty, PendingKeyDoesNotWait) {
  EXPECT_EQ(read_pending_key(slave_).kind, Key::Kind::kNone);
  type("\x1b");
  Key k = read_pending_key(slave_);
  EXPECT_EQ(k.kind, Key::Kind::kCode);
  EXPECT_EQ(k.code, 27);
  EXPECT_EQ(read_pending_key(slave_).kind, Key::Kind::kNone);
  EXPECT_TRUE(is_cooked());
}

TEST_F(Pty, LinesAreReadInTheOrdinaryModeEvenUnderAGuard) {
  type("AMP\n");
  EXPECT_EQ(read_line(slave_), "AMP");
  RawMode raw(slave_);
  type("\\NEW\\\n");
  EXPECT_EQ(read_line(slave_), "\\NEW\\");
  EXPECT_EQ(modes().c_lflag & ICANON, 0u);  // raw again afterwards
}

// The guard lives in a child process that ends without running its destructor.
void end_child_with_guard(int fd, int how) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would otherwise leave a core file
  alignas(RawMode) static unsigned char storage[sizeof(RawMode)];
  RawMode* raw = new (storage) RawMode(fd);
  if (!raw->active()) _exit(3);
  if (how == 0) std::exit(0);
  raise(how);
  _exit(4);  // not reached: the signal ends the child
}

TEST_F(Pty, ModesComeBackOnExitAndOnFatalSignals) {
  for (int how : {0, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    std::fflush(stdout);  // the child must not repeat what is still buffered
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) end_child_with_guard(slave_, how);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (how == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      // The child still ends by the signal it got, with the default action.
      EXPECT_TRUE(WIFSIGNALED(status)) << how;
      if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), how);
      }
    }
    EXPECT_TRUE(is_cooked()) << how;
  }
}

}  // namespace
}  // namespace qlx::platform
