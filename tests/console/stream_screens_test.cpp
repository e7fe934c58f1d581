// The two screens that write to a stream: PlainScreen (lines only) and
// TerminalScreen (terminfo sequences), with their output captured in memory and their
// input fed through a pipe; and the choice between them by the terminal's entry and
// window size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/plain_screen.h"
#include "console/screen_terminal.h"
#include "console/terminfo.h"
#include "tests/support/pipe_feed.h"

namespace qlx::console {
namespace {

using namespace std::string_literals;

// A FILE* whose bytes can be read back.
class Capture {
 public:
  Capture() : file_(open_memstream(&buffer_, &size_)) {}
  ~Capture() {
    std::fclose(file_);
    std::free(buffer_);
  }
  std::FILE* file() { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

using qlx::testing::Feed;

TEST(PlainScreen, EachShownTextIsALineInTheOrderShown) {
  Capture out, err;
  Feed in("");
  PlainScreen s(out.file(), err.file(), in.fd());
  s.clear_screen();
  s.put_text(8, 8, "Circuit Path:");
  s.put_value(9, 8, " C:\\WORK\\ ");
  s.show_message(21, 3, "Would you like to Edit any of the fields? ( N,Y or Q ): ");
  s.put_value(13, 8, std::string(12, ' '));  // blanking a field shows nothing
  s.clear_field(21, 3);
  s.put_text(2, 6, cp437_box_utf8(0xC9) + cp437_box_utf8(0xBB));
  EXPECT_EQ(out.text(),
            "Circuit Path:\n"
            " C:\\WORK\\ \n"
            "Would you like to Edit any of the fields? ( N,Y or Q ): \n"
            "╔╗\n");
  EXPECT_EQ(err.text(), "");
}

TEST(PlainScreen, ShowAtCursorStreamsBigStringAndCarriageReturn) {
  Capture out, err;
  Feed in("");
  PlainScreen s(out.file(), err.file(), in.fd());
  const std::string long_text = "I/O Error...... " + std::string(85, 'P') + " not found/opened.";
  ASSERT_GT(long_text.size(), 100u);
  s.show_at_cursor("File: AMP.TDA has been created.");
  s.show_at_cursor(long_text, MessageKind::kFailure);
  s.show_at_cursor("* Component XYZ undefined in AMP.CIR [Enter] to continue.\r",
                   MessageKind::kFailure);
  s.show_at_cursor(std::string(100, 'x'));
  EXPECT_EQ(out.text(), "File: AMP.TDA has been created.\n" + std::string(100, 'x') + "\n");
  EXPECT_EQ(err.text(), "Big String\n" + long_text +
                            "\n* Component XYZ undefined in AMP.CIR [Enter] to continue.\n");
}

TEST(PlainScreen, KeysAndLinesFromBytesThenEndOfInput) {
  Capture out, err;
  // Keys are single bytes; the line ends between keys are skipped, so a script may
  // put one answer on each line. A line read takes the rest of a line.
  Feed in("y\r\n\nn\\NEW\\\r\n\n3\x00" "amp"s);
  PlainScreen s(out.file(), err.file(), in.fd());
  EXPECT_EQ(s.read_key_at(21, 61), "y");
  EXPECT_EQ(s.read_key(), "n");
  EXPECT_EQ(s.read_line_at(21, 30), "\\NEW\\");
  EXPECT_EQ(s.read_line_at(21, 3), "");
  EXPECT_EQ(s.read_key(), "3");
  EXPECT_EQ(s.read_key(), "");  // a zero byte is a zero-code key
  EXPECT_EQ(s.read_line_at(21, 3), "amp");  // last line without a line end
  EXPECT_EQ(s.read_line_at(21, 3), std::nullopt);
  EXPECT_EQ(s.read_key(), std::nullopt);
  EXPECT_FALSE(s.keys_are_typed());
  EXPECT_EQ(out.text(), "");  // input is not echoed
}

TEST(PlainScreen, OneAnswerPerLineAfterAKey) {
  Capture out, err;
  // The line end after a key that stands alone ends the key's line: the path answer
  // is the empty second line, the name the third.
  Feed in("Y\r\n\nAMP\n3\n1\nq\n"s);
  PlainScreen s(out.file(), err.file(), in.fd());
  EXPECT_EQ(s.read_key_at(21, 61), "Y");
  EXPECT_EQ(s.read_line_at(21, 29), "");
  EXPECT_EQ(s.read_line_at(21, 37), "AMP");
  EXPECT_EQ(s.read_key(), "3");
  EXPECT_EQ(s.read_key(), "1");
  EXPECT_EQ(s.read_key(), "q");
  EXPECT_EQ(s.read_line_at(21, 3), std::nullopt);  // only q's line end was left
}

// The sequences of xterm's terminfo entry, as the screen writes them.
constexpr std::string_view kXtermNormal = "\x1b[37m\x1b[40m";
constexpr std::string_view kXtermValue = "\x1b[30m\x1b[47m";
constexpr std::string_view kXtermClear = "\x1b[H\x1b[2J";
constexpr std::string_view kXtermReset = "\x1b(B\x1b[m";

TerminalControls xterm_controls() {
  TerminalFit fit = fit_terminal("xterm", 25, 80);
  EXPECT_TRUE(fit.controls) << fit.reason;
  return fit.controls.value_or(TerminalControls{});
}

TEST(TerminalScreen, WritesPositionsAndColours) {
  Capture out;
  {
    Feed in("q");
    TerminalScreen s(xterm_controls(), out.file(), in.fd());
    s.clear_screen();
    s.put_text(8, 8, "Circuit Path:");
    s.put_value(11, 56, " 7 ");
    s.clear_field(21, 3);
    EXPECT_EQ(s.read_key_at(21, 61), "q");
  }
  EXPECT_EQ(out.text(),
            std::string(kXtermNormal) + std::string(kXtermClear) +
            "\x1b[8;8HCircuit Path:" +
            std::string(kXtermValue) + "\x1b[11;56H 7 " + std::string(kXtermNormal) +
            "\x1b[21;3H" + std::string(61, ' ') +
            "\x1b[21;61H" +
            std::string(kXtermReset) + "\r\n");  // the screen stays; the colours are given
                                                // back, the cursor goes to the start of
                                                // the next line
}

TEST(TerminalScreen, ShowAtCursorAndLineInput) {
  Capture out;
  Feed in("AMP\n");
  TerminalScreen s(xterm_controls(), out.file(), in.fd());
  s.show_at_cursor("short");
  s.show_at_cursor(std::string(101, 'e'));
  EXPECT_EQ(s.read_line_at(21, 40), "AMP");
  EXPECT_EQ(s.read_line_at(21, 40), std::nullopt);
  EXPECT_EQ(out.text(), "short\x1b[20;2HBig String" + std::string(101, 'e') +
                            "\x1b[21;40H \x1b[21;40H ");
}

TEST(Screen, FactoryWritesPlainLinesWhenOutputIsNotATerminal) {
  auto screen = make_screen();
  ASSERT_NE(screen, nullptr);
  if (platform::stdout_is_terminal()) {
    EXPECT_NE(dynamic_cast<TerminalScreen*>(screen.get()), nullptr);
  } else {
    EXPECT_NE(dynamic_cast<PlainScreen*>(screen.get()), nullptr);
  }
}

// Which terminals show the form, and the reason given for each one that does not.
TEST(FitTerminal, TerminalsThatCannotShowTheFormAreNamedWithTheReason) {
  struct Case {
    const char* term;
    int rows, columns;
    std::string_view reason;  // empty: the terminal fits
  };
  const Case cases[] = {
      {nullptr, 25, 80, "TERM is not set"},
      {"", 25, 80, "TERM is not set"},
      {"dumb", 25, 80, "the terminal type 'dumb' cannot place text on the screen"},
      {"qlx-no-such-terminal", 25, 80,
       "the terminal type 'qlx-no-such-terminal' is not in the terminfo database"},
      {"xterm", 15, 50, "the window is 50x15, smaller than the form's 80x25"},
      {"xterm", 25, 79, "the window is 79x25, smaller than the form's 80x25"},
      {"xterm", 24, 132, "the window is 132x24, smaller than the form's 80x25"},
      {"xterm", 25, 80, ""},
      {"xterm", 60, 200, ""},
      {"xterm", 0, 0, ""},  // a size the terminal does not know is taken to fit
      {"screen", 25, 80, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    TerminalFit fit = fit_terminal(c.term, c.rows, c.columns);
    EXPECT_EQ(fit.controls.has_value(), c.reason.empty());
    EXPECT_EQ(fit.reason, c.reason);
  }
}

TEST(FitTerminal, SequencesComeFromTheTerminfoEntry) {
  TerminalControls xterm = xterm_controls();
  EXPECT_EQ(xterm.cursor_to(1, 1), "\x1b[1;1H");
  EXPECT_EQ(xterm.cursor_to(25, 80), "\x1b[25;80H");
  EXPECT_EQ(xterm.clear(), kXtermClear);
  EXPECT_EQ(xterm.normal(), kXtermNormal);
  EXPECT_EQ(xterm.value(), kXtermValue);
  EXPECT_EQ(xterm.reset(), kXtermReset);
  // A terminal without colours shows values in reverse video; its padding is not sent.
  TerminalFit vt100 = fit_terminal("vt100", 25, 80);
  ASSERT_TRUE(vt100.controls);
  EXPECT_EQ(vt100.controls->cursor_to(3, 7), "\x1b[3;7H");
  EXPECT_EQ(vt100.controls->clear(), "\x1b[H\x1b[J");
  EXPECT_EQ(vt100.controls->value(), "\x1b[7m");
  EXPECT_EQ(vt100.controls->normal(), "\x1b[m\x0f");
  EXPECT_EQ(vt100.controls->reset(), "\x1b[m\x0f");
}

}  // namespace
}  // namespace qlx::console
