#include "exporter/dialog.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "console/text.h"
#include "exporter/analysis_selection.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

using console::Input;
using console::Screen;

// The banner: a double-line box of 22 columns at column 6, rows 2 to 6.
constexpr int kBannerRow = 2;
constexpr int kBannerColumn = 6;
constexpr int kBannerWidth = 22;
constexpr std::string_view kBannerLines[3] = {
    "   VELDRIX    - V2.1  ",
    " Circuit to SPICE deck",
    "  Berkeley and PSpice ",
};
// Code page 437 bytes of the box.
constexpr unsigned char kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8,
                        kBottomRight = 0xBC, kHorizontal = 0xCD, kVertical = 0xBA;

// Left column of the field texts and their values.
constexpr int kFieldColumn = 8;
constexpr int kPathLabelRow = 8, kPathRow = 9;
constexpr int kNameLabelRow = 12, kNameRow = 13;
constexpr int kDeckLabelRow = 16, kDeckRow = 17;

// The menus on the right.
constexpr int kMenuColumn = 38;
constexpr int kMenuFirstRow = 4;
constexpr int kTypeRow = 11, kTypeValueColumn = 56;
constexpr std::string_view kTypeLabel = "   Analysis Type:";
constexpr int kDialectFirstRow = 14;
constexpr std::string_view kDialectMenu[3] = {"1. Berkeley Spice", "2. PSpice", "3. ngspice"};
constexpr int kDialectRow = 17, kDialectValueColumn = 55;
constexpr std::string_view kDialectLabel = "   SPICE Format:";

// Where the keys of the prompt line are read.
constexpr int kEditKeyColumn = 61;
constexpr int kTypeKeyColumn = 39;
constexpr int kDialectKeyColumn = 54;
constexpr int kPauseKeyColumn = 68;
// The path is read this far right of its length: just after "[Default: %s]".
constexpr int kPathInputOffset = 24;
// The name is read this far right of its prompt's column.
constexpr int kNameInputOffset = 18;
// A redrawn value is first covered with at least this many inverted blanks.
constexpr std::size_t kPathBlanks = 14;
constexpr std::size_t kNameBlanks = 12;

std::string box_line(unsigned char left, unsigned char fill, unsigned char right) {
  std::string line = console::cp437_box_utf8(left);
  for (int i = 0; i < kBannerWidth; ++i) line += console::cp437_box_utf8(fill);
  return line + console::cp437_box_utf8(right);
}

void draw_banner(Screen& screen) {
  screen.put_text(kBannerRow, kBannerColumn, box_line(kTopLeft, kHorizontal, kTopRight));
  std::string bar = console::cp437_box_utf8(kVertical);
  for (int i = 0; i < 3; ++i) {
    screen.put_text(kBannerRow + 1 + i, kBannerColumn, bar + std::string(kBannerLines[i]) + bar);
  }
  screen.put_text(kBannerRow + 4, kBannerColumn, box_line(kBottomLeft, kHorizontal, kBottomRight));
}

std::string shown_path(const RunContext& ctx) { return fmt::format(" {} ", platform::upper(ctx.circuit_path)); }
std::string shown_name(const RunContext& ctx) { return fmt::format(" {}.CIR ", platform::upper(ctx.circuit_name)); }
std::string shown_number(int value) { return fmt::format(" {} ", value); }

// Covers the value shown at (row, col) with inverted blanks, at least `blanks` of
// them and never fewer than the old value had, then shows the new value there.
void redraw_value(Screen& screen, int row, int col, std::size_t old_length, std::size_t blanks,
                  const std::string& value) {
  screen.put_value(row, col, std::string(std::max(blanks, old_length), ' '));
  screen.put_value(row, col, value);
}

void clear_prompt_line(Screen& screen) { screen.clear_field(kPromptRow, kPromptColumn); }

// The digit value of a key; 0 for anything that is not a digit.
int digit_value(const std::string& key) {
  if (key.size() != 1 || key[0] < '0' || key[0] > '9') return 0;
  return key[0] - '0';
}

// Sets the quit request, as the answer Q does; the prompts return false with it.
bool end_of_input(RunContext& ctx) {
  ctx.quit_request = true;
  ctx.input_ended = true;
  return false;
}

// The path prompt: an empty line keeps the path, anything else becomes the path.
bool ask_path(RunContext& ctx, Screen& screen) {
  clear_prompt_line(screen);
  screen.put_text(kPromptRow, kPromptColumn, kNewPathPrompt);
  screen.put_value(kPromptRow, 13, fmt::format("[Default: {}]", ctx.circuit_path));
  int input_column = static_cast<int>(ctx.circuit_path.size()) + kPathInputOffset;
  Input line = screen.read_line_at(kPromptRow, input_column);
  if (!line) return end_of_input(ctx);
  if (line->empty()) return true;
  std::string typed = platform::upper(console::trim(line->substr(0, kPathFieldLength)));
  std::size_t old_length = shown_path(ctx).size();
  ctx.circuit_path = typed;
  redraw_value(screen, kPathRow, kFieldColumn, old_length, kPathBlanks, shown_path(ctx));
  return true;
}

// The dialect prompt: asks until the key is 1, 2 or 3.
bool ask_dialect(RunContext& ctx, Screen& screen) {
  int dialect = 0;
  while (!is_dialect_number(dialect)) {
    clear_prompt_line(screen);
    screen.put_text(kPromptRow, kPromptColumn, kDialectPrompt);
    Input key = screen.read_key_at(kPromptRow, kDialectKeyColumn);
    if (!key) return end_of_input(ctx);
    dialect = digit_value(*key);
  }
  ctx.spice_dialect = dialect;
  screen.put_value(kDialectRow, kDialectValueColumn, shown_number(ctx.spice_dialect));
  return true;
}

enum class Answer { kNo, kYes, kQuit };

// The edit question, asked until the key is N, Y or Q (a zero-code key counts as N).
Answer ask_edit_question(RunContext& ctx, Screen& screen) {
  for (;;) {
    clear_prompt_line(screen);
    screen.put_text(kPromptRow, kPromptColumn, kEditQuestion);
    Input key = screen.read_key_at(kPromptRow, kEditKeyColumn);
    if (!key) {
      end_of_input(ctx);
      return Answer::kQuit;
    }
    if (key->empty()) return Answer::kNo;
    switch (console::to_upper(*key)[0]) {
      case 'N': return Answer::kNo;
      case 'Y': return Answer::kYes;
      case 'Q': return Answer::kQuit;
      default: break;
    }
  }
}

// Path, name, analysis type and dialect, once, in this order.
void edit_pass(RunContext& ctx, Screen& screen) {
  if (!ask_path(ctx, screen)) return;
  if (!ask_name(ctx, screen, kPromptRow, kPromptColumn)) return;
  derive_analysis_type(ctx);
  if (!ask_analysis_type(ctx, screen)) return;
  ask_dialect(ctx, screen);
}

void draw_first_screen(RunContext& ctx, Screen& screen) {
  screen.clear_screen();
  draw_banner(screen);

  screen.put_text(kPathLabelRow, kFieldColumn, "Circuit Path:");
  screen.put_value(kPathRow, kFieldColumn, shown_path(ctx));
  screen.put_text(kNameLabelRow, kFieldColumn, "Analyzing Circuit:");
  screen.put_value(kNameRow, kFieldColumn, shown_name(ctx));

  for (std::size_t i = 0; i < kAnalysisTable.size(); ++i) {
    screen.put_text(kMenuFirstRow + static_cast<int>(i), kMenuColumn, kAnalysisTable[i].menu_line);
  }
  screen.put_text(kTypeRow, kMenuColumn, kTypeLabel);
  select_analysis_silently(ctx);
  screen.put_value(kTypeRow, kTypeValueColumn, shown_number(ctx.analysis_type));

  for (int i = 0; i < 3; ++i) screen.put_text(kDialectFirstRow + i, kMenuColumn, kDialectMenu[i]);
  screen.put_text(kDialectRow, kMenuColumn, kDialectLabel);
  if (!is_dialect_number(ctx.spice_dialect)) ctx.spice_dialect = dialects().front().number;
  screen.put_value(kDialectRow, kDialectValueColumn, shown_number(ctx.spice_dialect));
}

}  // namespace

Screen& dialog_screen(RunContext& ctx) {
  if (!ctx.screen) {
    ctx.owned_screen = ctx.make_screen ? ctx.make_screen() : console::make_screen();
    ctx.screen = ctx.owned_screen.get();
  }
  return *ctx.screen;
}

ConsoleOut screen_console(Screen& screen, std::function<void(std::string_view)> reason) {
  ConsoleOut console;
  console.reason = std::move(reason);
  auto show = [&screen](std::string_view text) { screen.show_message(kPromptRow, kPromptColumn, text); };
  console.out = show;
  console.err = show;
  console.wait_key = [&screen] {
    if (screen.keys_are_typed()) screen.read_key_at(kPromptRow, kPauseKeyColumn);
  };
  return console;
}

void run_dialog(RunContext& ctx, Screen& screen) {
  draw_first_screen(ctx, screen);
  switch (ask_edit_question(ctx, screen)) {
    case Answer::kQuit:
      ctx.quit_request = true;
      return;
    case Answer::kYes:
      edit_pass(ctx, screen);
      if (ctx.quit_request) return;
      break;
    case Answer::kNo:
      break;
  }
  screen.put_text(kDeckLabelRow, kFieldColumn, kCreatingNewCircuit);
  screen.put_value(kDeckRow, kFieldColumn, fmt::format(" {} ", ctx.deck_name));
}

bool ask_name(RunContext& ctx, Screen& screen, int row, int column) {
  for (;;) {
    screen.clear_field(row, column);
    screen.put_text(row, column, kNamePrompt);
    int input_column = column + kNameInputOffset;
    if (!ctx.circuit_name.empty()) {
      std::string shown_default = fmt::format("[Default: {} ] ", ctx.circuit_name);
      screen.put_value(row, input_column, shown_default);
      input_column += static_cast<int>(shown_default.size());
    }
    Input line = screen.read_line_at(row, input_column);
    if (!line) return end_of_input(ctx);
    std::string typed = console::trim(line->substr(0, std::min(line->size(), kNameFieldLength)));
    if (typed.empty()) {
      if (ctx.circuit_name.empty()) continue;
      return true;
    }
    std::size_t old_length = ctx.circuit_name.empty() ? 0 : shown_name(ctx).size();
    ctx.circuit_name = platform::upper(platform::cut_extension(typed));
    redraw_value(screen, kNameRow, kFieldColumn, old_length, kNameBlanks, shown_name(ctx));
    return true;
  }
}

bool ask_analysis_type(RunContext& ctx, Screen& screen) {
  int type = 0;
  while (type < 1 || type > 7) {
    clear_prompt_line(screen);
    screen.put_text(kPromptRow, kPromptColumn, kTypePrompt);
    Input key = screen.read_key_at(kPromptRow, kTypeKeyColumn);
    if (!key) return end_of_input(ctx);
    type = digit_value(*key);
  }
  ctx.analysis_type = type;
  screen.put_value(kTypeRow, kTypeValueColumn, shown_number(ctx.analysis_type));
  apply_analysis_table(ctx);
  return true;
}

}  // namespace qlx::exporter
