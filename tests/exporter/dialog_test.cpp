// The interactive form on the in-memory screen: every text, value and attribute at
// its row and column, the keys of each prompt, the edit pass and its redraws, and the
// form inside the whole run.
#include "exporter/dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console/memory_screen.h"
#include "exporter/run_flow.h"
#include "exporter_fixture.h"

namespace qlx::exporter {
namespace {

using console::MemoryScreen;

// A memory screen that also records where each key and each line was read.
class RecordingScreen : public MemoryScreen {
 public:
  using Place = std::pair<int, int>;
  std::vector<Place> key_reads, line_reads;

  console::Input read_key() override {
    key_reads.emplace_back(cursor_row(), cursor_col());
    return MemoryScreen::read_key();
  }
  console::Input read_line_at(int row, int col) override {
    line_reads.emplace_back(row, col);
    return MemoryScreen::read_line_at(row, col);
  }
};

// One text expected on the screen: row, column, UTF-8 text, shown inverted.
struct Shown {
  int row, col;
  std::string text;
  bool inverted = false;
};
using Layout = std::vector<Shown>;

// Compares every cell of the screen, character and attribute, with the layout; all
// cells the layout does not name must be blank and not inverted.
void expect_screen(const MemoryScreen& s, const Layout& layout) {
  std::u32string chars[console::kScreenRows];
  std::string attrs[console::kScreenRows];
  for (int r = 0; r < console::kScreenRows; ++r) {
    chars[r] = std::u32string(console::kScreenColumns, U' ');
    attrs[r] = std::string(console::kScreenColumns, '.');
  }
  for (const Shown& item : layout) {
    int col = item.col;
    for (char32_t ch : console::utf8_decode(item.text)) {
      chars[item.row - 1][static_cast<std::size_t>(col - 1)] = ch;
      attrs[item.row - 1][static_cast<std::size_t>(col - 1)] = item.inverted ? '#' : '.';
      ++col;
    }
  }
  for (int r = 1; r <= console::kScreenRows; ++r) {
    std::u32string got_chars;
    std::string got_attrs;
    for (int c = 1; c <= console::kScreenColumns; ++c) {
      got_chars += s.cell(r, c).ch;
      got_attrs += s.cell(r, c).inverted ? '#' : '.';
    }
    std::string want_text, got_text;
    for (char32_t ch : chars[r - 1]) want_text += console::utf8_encode(ch);
    for (char32_t ch : got_chars) got_text += console::utf8_encode(ch);
    EXPECT_EQ(got_text, want_text) << "characters of row " << r;
    EXPECT_EQ(got_attrs, attrs[r - 1]) << "attributes of row " << r << " (# inverted)";
  }
}

// The first screen for path DATA\, name AMP, type 7 and dialect 1, with the edit
// question on the prompt line; written out from the form's layout.
Layout first_screen(const std::string& path_value = " DATA\\ ", const std::string& name_value = " AMP.CIR ",
                    const std::string& type_value = " 7 ", const std::string& dialect_value = " 1 ") {
  return {
      {2, 6, "╔══════════════════════╗"},
      {3, 6, "║   VELDRIX    - V2.1  ║"},
      {4, 6, "║ Circuit to SPICE deck║"},
      {5, 6, "║  Berkeley and PSpice ║"},
      {6, 6, "╚══════════════════════╝"},
      {8, 8, "Circuit Path:"},
      {9, 8, path_value, true},
      {12, 8, "Analyzing Circuit:"},
      {13, 8, name_value, true},
      {4, 38, "1. Transient Analysis"},
      {5, 38, "2. AC and DC Analysis"},
      {6, 38, "3. AC Analysis"},
      {7, 38, "4. Transient and AC Analysis"},
      {8, 38, "5. DC Analysis"},
      {9, 38, "6. Transient and DC Analysis"},
      {10, 38, "7. All three Analysis"},
      {11, 38, "   Analysis Type:"},
      {11, 56, type_value, true},
      {14, 38, "1. Berkeley Spice"},
      {15, 38, "2. PSpice"},
      {16, 38, "3. ngspice"},
      {17, 38, "   SPICE Format:"},
      {17, 55, dialect_value, true},
  };
}

Layout with(Layout layout, const Layout& more) {
  layout.insert(layout.end(), more.begin(), more.end());
  return layout;
}

const Shown kEditQuestionLine{21, 3, "Would you like to Edit any of the fields? ( N,Y or Q ): "};

// The run state that the command line AMP TDA 4 leaves with data directory DATA\.
void amp_tda_4(RunContext& ctx) {
  ctx.circuit_path = "DATA\\";
  ctx.circuit_name = "AMP";
  ctx.analysis_letters = "TDA";
  ctx.spice_dialect = 4;
  ctx.batch_mode = false;
}

TEST(Dialog, FirstScreenAndAnswerN) {
  RunContext ctx;
  amp_tda_4(ctx);
  RecordingScreen s;
  s.type_key('N');
  run_dialog(ctx, s);

  EXPECT_FALSE(ctx.quit_request);
  EXPECT_EQ(s.clear_count(), 1);
  expect_screen(s, with(first_screen(), {kEditQuestionLine,
                                         {16, 8, "Creating New Circuit:"},
                                         {17, 8, " AMP.TDA ", true}}));
  EXPECT_EQ(s.key_reads, (std::vector<RecordingScreen::Place>{{21, 61}}));
  EXPECT_TRUE(s.line_reads.empty());
  EXPECT_TRUE(s.script_errors().empty());
  // The choices of the first screen: type 7 from TDA, dialect 1 for the 4 given.
  EXPECT_EQ(ctx.analysis_type, 7);
  EXPECT_EQ(ctx.analysis_letters, "TDA");
  EXPECT_EQ(ctx.deck_title, "TRANSIENT,AC AND DC ANALYSIS");
  EXPECT_EQ(ctx.deck_name, "AMP.TDA");
  EXPECT_EQ(ctx.report_file_name, "AMP.TDA");
  EXPECT_EQ(ctx.spice_dialect, 1);
}

TEST(Dialog, FirstScreenShowsPathAndNameUpperCaseAndKeepsAGivenDialect) {
  RunContext ctx;
  ctx.circuit_path = "work/";
  ctx.circuit_name = "amp";
  ctx.analysis_letters = "";
  ctx.spice_dialect = 2;
  MemoryScreen s;
  s.type_key('n');
  run_dialog(ctx, s);
  expect_screen(s, with(first_screen(" WORK/ ", " AMP.CIR ", " 1 ", " 2 "),
                        {kEditQuestionLine, {16, 8, "Creating New Circuit:"}, {17, 8, " amp.TR ", true}}));
  EXPECT_EQ(ctx.circuit_path, "work/");  // shown upper case, kept as given
  EXPECT_EQ(ctx.spice_dialect, 2);
}

TEST(Dialog, EditQuestionKeys) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // "" is a zero-code key
    bool quit;
    bool edit_pass;                  // the path prompt follows
    std::size_t questions;           // times the question was asked
  };
  const Case cases[] = {
      {"N", {"N"}, false, false, 1},
      {"lower-case n", {"n"}, false, false, 1},
      {"zero-code key counts as N", {""}, false, false, 1},
      {"Q", {"Q"}, true, false, 1},
      {"lower-case q", {"q"}, true, false, 1},
      {"other keys ask again", {"x", "1", " ", "\r", "\x1b", "N"}, false, false, 6},
      {"other keys then Q", {"e", "Q"}, true, false, 2},
      {"Y", {"Y"}, true, true, 1},  // input ends at the path prompt: quit
      {"lower-case y", {"y"}, true, true, 1},
      {"end of input", {}, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunContext ctx;
    amp_tda_4(ctx);
    RecordingScreen s;
    for (const std::string& k : c.keys) k.empty() ? s.type_zero_key() : s.type_key(k[0]);
    run_dialog(ctx, s);
    EXPECT_EQ(ctx.quit_request, c.quit);
    EXPECT_EQ(s.key_reads, std::vector<RecordingScreen::Place>(c.questions, {21, 61}));
    EXPECT_EQ(!s.line_reads.empty(), c.edit_pass);
    EXPECT_EQ(s.text_at(16, 8, 21) == "Creating New Circuit:", !c.quit);
    EXPECT_TRUE(s.script_errors().empty());
  }
}

TEST(Dialog, QuitNeverShowsTheDeckName) {
  RunContext ctx;
  amp_tda_4(ctx);
  MemoryScreen s;
  s.type_keys("zQ");
  run_dialog(ctx, s);
  EXPECT_TRUE(ctx.quit_request);
  expect_screen(s, with(first_screen(), {kEditQuestionLine}));
  for (const auto& w : s.writes()) EXPECT_EQ(w.text.find("Creating New Circuit:"), std::string::npos);
}

TEST(Dialog, PathPromptLayoutAndEndOfInputThere) {
  RunContext ctx;
  amp_tda_4(ctx);
  RecordingScreen s;
  s.type_key('Y');
  run_dialog(ctx, s);
  EXPECT_TRUE(ctx.quit_request);
  // "[Default: DATA\]" ends at column 28; the line is read at 5 + 24 = 29, where one
  // blank is written first.
  expect_screen(s, with(first_screen(), {{21, 3, "NewPath: "}, {21, 13, "[Default: DATA\\]", true}}));
  EXPECT_EQ(s.line_reads, (std::vector<RecordingScreen::Place>{{21, 29}}));
  EXPECT_EQ(s.cursor_row(), 21);
  EXPECT_EQ(s.cursor_col(), 30);
}

TEST(Dialog, NamePromptLayoutWithDefaultAndEndOfInputThere) {
  RunContext ctx;
  amp_tda_4(ctx);
  RecordingScreen s;
  s.type_key('Y');
  s.type_line("");
  run_dialog(ctx, s);
  EXPECT_TRUE(ctx.quit_request);
  // "Name of circuit: " at 3, the default at 3 + 18 = 21, 16 wide; read at 37.
  expect_screen(s, with(first_screen(), {{21, 3, "Name of circuit: "}, {21, 21, "[Default: AMP ] ", true}}));
  EXPECT_EQ(s.line_reads, (std::vector<RecordingScreen::Place>{{21, 29}, {21, 37}}));
}

TEST(Dialog, EditPassWithEnterKeepsPathAndNameAndAsksTypeAndDialectUntilValid) {
  RunContext ctx;
  amp_tda_4(ctx);
  RecordingScreen s;
  s.type_key('Y');
  s.type_line("");  // path kept
  s.type_line("");  // name kept
  s.type_keys("08a");
  s.type_zero_key();
  s.type_key('3');  // type 3
  s.type_keys("04x");
  s.type_zero_key();
  s.type_key('2');  // PSpice
  run_dialog(ctx, s);

  EXPECT_FALSE(ctx.quit_request);
  EXPECT_TRUE(s.script_errors().empty());
  EXPECT_EQ(s.pending_input(), 0u);
  // The first screen with the typed values in place; the prompt line keeps the last
  // prompt.
  expect_screen(s, with(first_screen(" DATA\\ ", " AMP.CIR ", " 3 ", " 2 "),
                        {{21, 3, "Please, select SPICE format to be used (1 to 3):"},
                         {16, 8, "Creating New Circuit:"},
                         {17, 8, " AMP.AC ", true}}));
  std::vector<RecordingScreen::Place> keys{{21, 61}};
  keys.insert(keys.end(), 5, {21, 39});
  keys.insert(keys.end(), 5, {21, 54});
  EXPECT_EQ(s.key_reads, keys);
  EXPECT_EQ(s.line_reads, (std::vector<RecordingScreen::Place>{{21, 29}, {21, 37}}));
  EXPECT_EQ(ctx.circuit_path, "DATA\\");
  EXPECT_EQ(ctx.circuit_name, "AMP");
  EXPECT_EQ(ctx.analysis_type, 3);
  EXPECT_EQ(ctx.analysis_letters, "A");
  EXPECT_EQ(ctx.deck_title, "AC ANALYSIS");
  EXPECT_EQ(ctx.deck_name, "AMP.AC");
  EXPECT_EQ(ctx.report_file_name, "AMP.AC");
  EXPECT_EQ(ctx.spice_dialect, 2);
}

TEST(Dialog, EndOfInputAtTheTypeOrDialectPromptQuits) {
  for (int answered : {0, 1}) {
    SCOPED_TRACE(answered);
    RunContext ctx;
    amp_tda_4(ctx);
    MemoryScreen s;
    s.type_key('Y');
    s.type_line("");
    s.type_line("");
    if (answered) s.type_key('4');
    run_dialog(ctx, s);
    EXPECT_TRUE(ctx.quit_request);
    EXPECT_EQ(s.text_at(21, 3, answered ? 48 : 35),
              answered ? "Please, select SPICE format to be used (1 to 3):" : "Select Analysis Type (1 through 7):");
    EXPECT_EQ(s.text_at(16, 8, 21), std::string(21, ' '));
  }
}

TEST(Dialog, NewPathAndNameWithExtensionAreRedrawnAndTheTypedTypeGivesTheExtension) {
  RunContext ctx;
  amp_tda_4(ctx);
  MemoryScreen s;
  s.type_key('Y');
  s.type_line("  c:\\work\\  ");
  s.type_line(" filt.cir ");
  s.type_keys("6");
  s.type_keys("1");
  run_dialog(ctx, s);

  EXPECT_FALSE(ctx.quit_request);
  EXPECT_EQ(ctx.circuit_path, "C:\\WORK\\");
  EXPECT_EQ(ctx.circuit_name, "FILT");
  EXPECT_EQ(ctx.deck_name, "FILT.TD");
  EXPECT_EQ(ctx.analysis_letters, "TD");
  // The new path on 14 inverted blanks, the new name on 12 (" FILT.CIR " is 10 wide).
  expect_screen(s, with(first_screen(" C:\\WORK\\     ", " FILT.CIR   ", " 6 ", " 1 "),
                        {{21, 3, "Please, select SPICE format to be used (1 to 3):"},
                         {16, 8, "Creating New Circuit:"},
                         {17, 8, " FILT.TD ", true}}));
}

TEST(Dialog, ALongerOldValueIsCoveredWhenAShorterOneIsTyped) {
  RunContext ctx;
  amp_tda_4(ctx);
  ctx.circuit_path = "D:\\PROJECTS\\AUDIO\\";  // shown 20 wide
  ctx.circuit_name = "PREAMPLIFIER";           // shown 18 wide
  MemoryScreen s;
  s.type_key('Y');
  s.type_line("x/");
  s.type_line("amp");
  s.type_keys("11");
  run_dialog(ctx, s);
  expect_screen(s, with(first_screen(" X/" + std::string(17, ' '), " AMP.CIR" + std::string(10, ' '), " 1 ", " 1 "),
                        {{21, 3, "Please, select SPICE format to be used (1 to 3):"},
                         {16, 8, "Creating New Circuit:"},
                         {17, 8, " AMP.TR ", true}}));
}

TEST(Dialog, TypedInputIsCutToItsField) {
  RunContext ctx;
  amp_tda_4(ctx);
  MemoryScreen s;
  std::string long_path = std::string(85, 'p');
  s.type_key('Y');
  s.type_line(long_path);
  s.type_line("abcdefghijklmnopqrstuvwxyz");
  s.type_keys("12");
  run_dialog(ctx, s);
  EXPECT_EQ(ctx.circuit_path, std::string(80, 'P'));
  EXPECT_EQ(ctx.circuit_name, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(ctx.deck_name, "ABCDEFGHIJKLMNOPQRS.TR");
}

TEST(Dialog, NamePromptWithoutADefaultAsksUntilANameIsTyped) {
  RunContext ctx;
  RecordingScreen s;
  s.type_line("");
  s.type_line("   ");
  s.type_line("amp.net");
  ASSERT_TRUE(ask_name(ctx, s, 12, 5));
  EXPECT_EQ(ctx.circuit_name, "AMP");
  // Asked three times at (12, 5), read at 5 + 18; the name is shown where the form
  // shows it.
  EXPECT_EQ(s.line_reads, std::vector<RecordingScreen::Place>(3, {12, 23}));
  expect_screen(s, {{12, 5, "Name of circuit: "}, {12, 24, "amp.net"}, {13, 8, " AMP.CIR    ", true}});
}

TEST(Dialog, NamePromptEndOfInputIsQuit) {
  RunContext ctx;
  MemoryScreen s;
  EXPECT_FALSE(ask_name(ctx, s, 12, 5));
  EXPECT_TRUE(ctx.quit_request);
  EXPECT_EQ(ctx.circuit_name, "");
}

TEST(Dialog, ScreenConsoleShowsMessagesOnThePromptLineAndPausesOnlyForAPerson) {
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed);
    RecordingScreen s;
    s.set_keys_are_typed(typed);
    s.put_text(21, 1, std::string(80, 'x'));
    ConsoleOut console = screen_console(s);
    console.out("File: AMP.TDA has been created.");
    EXPECT_EQ(s.row_text(21), "xxFile: AMP.TDA has been created." + std::string(30, ' ') + std::string(17, 'x'));
    console.err("I/O Error...... DATA\\AMP.CIR not found/opened.");
    EXPECT_EQ(s.text_at(21, 3, 61), "I/O Error...... DATA\\AMP.CIR not found/opened." + std::string(15, ' '));
    s.type_key('\r');
    console.wait_key();
    EXPECT_EQ(s.key_reads.size(), typed ? 1u : 0u);
    if (typed) {
      EXPECT_EQ(s.key_reads[0], (RecordingScreen::Place{21, 68}));
    }
  }
}

// A memory screen whose prompt row is filled with 'x' (normal colours) after every
// read and every clearing of the screen, and which records that row as it stands when the next key or line is read:
// each prompt must clear its 61 columns from column 3 and leave the rest alone.
class DirtyRowScreen : public MemoryScreen {
 public:
  explicit DirtyRowScreen(int row) : row_(row) { dirty(); }
  std::vector<std::string> at_reads;

  void clear_screen() override {
    MemoryScreen::clear_screen();
    dirty();
  }
  console::Input read_key() override {
    at_reads.push_back(row_text(row_));
    console::Input key = MemoryScreen::read_key();
    dirty();
    return key;
  }
  console::Input read_line_at(int row, int col) override {
    at_reads.push_back(row_text(row_));
    console::Input line = MemoryScreen::read_line_at(row, col);
    dirty();
    return line;
  }

 private:
  void dirty() {
    int r = cursor_row(), c = cursor_col();
    put_text(row_, 1, std::string(80, 'x'));
    move_cursor(r, c);
  }
  int row_;
};

// The dirty row as a prompt must leave it: 'x' before `col`, the prompt's texts from
// col on over 61 columns, 'x' after them.
std::string prompt_row(int col, const std::string& texts) {
  std::string shown = texts + std::string(61 - texts.size(), ' ');
  return std::string(static_cast<std::size_t>(col - 1), 'x') + shown + std::string(80 - 60 - col, 'x');
}

TEST(Dialog, EveryPromptClearsItsLineOver61ColumnsFromColumn3) {
  RunContext ctx;
  amp_tda_4(ctx);
  DirtyRowScreen s(21);
  s.type_key('Y');
  s.type_line("");
  s.type_line("");
  s.type_keys("95");
  s.type_keys("42");
  run_dialog(ctx, s);
  ASSERT_FALSE(ctx.quit_request);
  EXPECT_EQ(s.at_reads, (std::vector<std::string>{
                            prompt_row(3, "Would you like to Edit any of the fields? ( N,Y or Q ): "),
                            prompt_row(3, "NewPath:  [Default: DATA\\]"),
                            prompt_row(3, "Name of circuit:  [Default: AMP ] "),
                            prompt_row(3, "Select Analysis Type (1 through 7):"),
                            prompt_row(3, "Select Analysis Type (1 through 7):"),
                            prompt_row(3, "Please, select SPICE format to be used (1 to 3):"),
                            prompt_row(3, "Please, select SPICE format to be used (1 to 3):"),
                        }));
}

TEST(Dialog, TheFirstNamePromptClearsRow12FromColumn5) {
  RunContext ctx;
  DirtyRowScreen s(12);
  s.type_line("");
  s.type_line("amp");
  ASSERT_TRUE(ask_name(ctx, s, 12, 5));
  EXPECT_EQ(s.at_reads, std::vector<std::string>(2, prompt_row(5, "Name of circuit: ")));
}

// Answers at the name prompt of the edit pass, with AMP shown at row 13.
TEST(Dialog, NameAnswers) {
  struct Case {
    const char* typed;
    const char* name;      // the circuit name afterwards
    std::string shown;     // 12 cells at row 13, column 8
    bool redrawn;          // all 12 inverted (covered, then shown)
  };
  const Case cases[] = {
      {"", "AMP", " AMP.CIR    ", false},
      {"    ", "AMP", " AMP.CIR    ", false},  // only blanks: as empty
      {"b", "B", " B.CIR      ", true},
      {"  amp2.cir  ", "AMP2", " AMP2.CIR   ", true},
      {"x.y.z", "X", " X.CIR      ", true},
      {"sub/amp.cir", "SUB/AMP", " SUB/AMP.CIR", true},  // not split into path and name
      {"../f.cir", "../F", " ../F.CIR   ", true},       // a leading "." of a component stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RunContext ctx;
    amp_tda_4(ctx);
    MemoryScreen s;
    s.put_value(13, 8, " AMP.CIR ");
    s.type_line(c.typed);
    ASSERT_TRUE(ask_name(ctx, s, 21, 3));
    EXPECT_EQ(ctx.circuit_name, c.name);
    EXPECT_EQ(ctx.circuit_path, "DATA\\");
    EXPECT_EQ(s.text_at(13, 8, 12), c.shown);
    for (int col = 8; col < 20; ++col) {
      EXPECT_EQ(s.inverted(13, col), c.redrawn || col < 17) << "column " << col;
    }
  }
}

// Answers at the path prompt, with DATA\ shown at row 9: used as typed (trimmed,
// upper case), no separator added.
TEST(Dialog, PathAnswers) {
  struct Case {
    const char* typed;
    const char* path;
    std::string shown;  // 14 cells at row 9, column 8
    bool redrawn;
  };
  const Case cases[] = {
      {"", "DATA\\", " DATA\\        ", false},
      {"  sub/  ", "SUB/", " SUB/         ", true},
      {"work", "WORK", " WORK         ", true},
      {"c:\\a b\\", "C:\\A B\\", " C:\\A B\\      ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RunContext ctx;
    amp_tda_4(ctx);
    MemoryScreen s;
    s.type_key('Y');
    s.type_line(c.typed);
    s.type_line("");
    s.type_keys("11");
    run_dialog(ctx, s);
    ASSERT_FALSE(ctx.quit_request);
    EXPECT_EQ(ctx.circuit_path, c.path);
    EXPECT_EQ(ctx.circuit_name, "AMP");
    EXPECT_EQ(s.text_at(9, 8, 14), c.shown);
    for (int col = 8; col < 22; ++col) {
      EXPECT_EQ(s.inverted(9, col), c.redrawn || col < 15) << "column " << col;
    }
  }
}

// The whole run in a fresh directory holding the example installation (QLX.DAT and
// COMPEDIT.QLX, data directory DATA\ without any circuit).
class DialogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    const std::filesystem::path install = std::filesystem::path(QLX_BINARY_DIR) / "examples" / "install";
    for (const char* f : {"QLX.DAT", "COMPEDIT.QLX"}) std::filesystem::copy_file(install / f, dir_.path() / f);
    std::filesystem::create_directory(dir_.path() / "DATA");
    std::filesystem::current_path(dir_.path());
    ctx_.screen = &screen_;
    ctx_.console.out = [this](std::string_view t) { lines_ += "out: " + std::string(t) + "\n"; };
    ctx_.console.err = [this](std::string_view t) { lines_ += "err: " + std::string(t) + "\n"; };
    ctx_.console.wait_key = [] {};
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  TempDir dir_;
  std::filesystem::path old_;
  RunContext ctx_;
  RecordingScreen screen_;
  std::string lines_;  // what went to the plain console
};

TEST_F(DialogRun, QuitShowsTheExitMessageOnThePromptLine) {
  screen_.type_key('Q');
  EXPECT_EQ(run_veldrix(ctx_, {"AMP", "TDA", "4"}), RunEnd::kQuit);
  expect_screen(screen_, with(first_screen(), {{21, 3, "Exiting program VELDRIX ......."}}));
  EXPECT_EQ(lines_, "");
}

TEST_F(DialogRun, IoErrorAfterTheFormIsShownOnThePromptLine) {
  screen_.type_key('N');
  EXPECT_EQ(run_veldrix(ctx_, {"AMP", "TDA", "4"}), RunEnd::kIoError);
  expect_screen(screen_, with(first_screen(), {{21, 3, "I/O Error...... DATA\\AMP.CIR not found/opened."},
                                               {16, 8, "Creating New Circuit:"},
                                               {17, 8, " AMP.TDA ", true}}));
  EXPECT_EQ(lines_, "");
}

TEST_F(DialogRun, NoArgumentsAsksForTheNameFirstThenShowsTheForm) {
  screen_.type_line("c:\\work\\filt.cir");
  screen_.type_key('N');
  EXPECT_EQ(run_veldrix(ctx_, {}), RunEnd::kIoError);
  EXPECT_EQ(screen_.line_reads, (std::vector<RecordingScreen::Place>{{12, 23}}));
  EXPECT_EQ(screen_.clear_count(), 2);  // before the name prompt and for the form
  // The typed name is split into path and name like a name given on the command line.
  EXPECT_EQ(ctx_.circuit_path, "C:\\WORK\\");
  EXPECT_EQ(ctx_.circuit_name, "FILT");
  EXPECT_EQ(screen_.text_at(9, 8, 10), " C:\\WORK\\ ");
  EXPECT_EQ(screen_.text_at(11, 56, 3), " 1 ");
  EXPECT_EQ(screen_.text_at(17, 8, 9), " FILT.TR ");
}

TEST_F(DialogRun, NoArgumentsAndEndOfInputAtTheNamePromptQuits) {
  EXPECT_EQ(run_veldrix(ctx_, {}), RunEnd::kInputEnded);
  expect_screen(screen_, {{12, 5, "Name of circuit: "}, {21, 3, "Exiting program VELDRIX ......."}});
}

TEST_F(DialogRun, BatchRunWithoutANameAsksOnlyForTheName) {
  screen_.type_line("amp");
  EXPECT_EQ(run_veldrix(ctx_, {"", "TDA", "2"}), RunEnd::kIoError);
  EXPECT_EQ(screen_.clear_count(), 1);
  expect_screen(screen_, {{12, 5, "Name of circuit: "}, {12, 24, "amp"}, {13, 8, " AMP.CIR    ", true}});
  // The rest of a batch run writes plain lines.
  EXPECT_EQ(lines_, "err: I/O Error...... DATA\\AMP.CIR not found/opened.\n");
  EXPECT_EQ(ctx_.deck_name, "AMP.TDA");
  EXPECT_EQ(ctx_.spice_dialect, 2);
}

TEST_F(DialogRun, BatchRunWithANameUsesNoScreen) {
  EXPECT_EQ(run_veldrix(ctx_, {"AMP", "TDA", "2"}), RunEnd::kIoError);
  EXPECT_EQ(screen_.writes().size(), 0u);
  EXPECT_EQ(screen_.clear_count(), 0);
  EXPECT_EQ(lines_, "err: I/O Error...... DATA\\AMP.CIR not found/opened.\n");
}

}  // namespace
}  // namespace qlx::exporter
