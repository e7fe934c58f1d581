// The interactive form of veldrix: one screen that shows the circuit path, the circuit
// name, the analysis type, the SPICE dialect and the deck name, and offers a single
// edit pass over them; and the circuit name prompt, also asked in batch mode when no
// name was given.
//
// Every prompt treats the end of input (no key or line will ever come) as the answer
// Q: the quit request is set and the prompt returns.
#pragma once

#include <string_view>

#include "console/screen.h"
#include "exporter/run_context.h"

namespace qlx::exporter {

// Texts of the form.
inline constexpr std::string_view kEditQuestion =
    "Would you like to Edit any of the fields? ( N,Y or Q ): ";
inline constexpr std::string_view kNewPathPrompt = "NewPath: ";
inline constexpr std::string_view kNamePrompt = "Name of circuit: ";
inline constexpr std::string_view kTypePrompt = "Select Analysis Type (1 through 7):";
inline constexpr std::string_view kDialectPrompt =
    "Please, select SPICE format to be used (1 to 3):";
inline constexpr std::string_view kCreatingNewCircuit = "Creating New Circuit:";

// The prompt line of the form: row 21, from column 3.
inline constexpr int kPromptRow = 21;
inline constexpr int kPromptColumn = 3;
// Where the name prompt stands when the run asks for a name before the form.
inline constexpr int kFirstNameRow = 12;
inline constexpr int kFirstNameColumn = 5;

// Typed input longer than its field is cut to the field.
inline constexpr std::size_t kNameFieldLength = 19;
inline constexpr std::size_t kPathFieldLength = 80;

// The screen of this run, made on first use (ctx.make_screen, else the screen that
// suits standard output) and kept in ctx for the rest of the run.
console::Screen& dialog_screen(RunContext& ctx);

// A console that shows every message of the run on the prompt line (cleared first)
// and, for the undefined-component pause, waits for a key at row 21, column 68 when a
// person is typing. The reason lines after a failure go to `reason`.
ConsoleOut screen_console(console::Screen& screen, std::function<void(std::string_view)> reason = {});

// The whole form. On return either ctx.quit_request is true or circuit path, circuit
// name, analysis type, letters, deck title, deck name and SPICE dialect are set.
void run_dialog(RunContext& ctx, console::Screen& screen);

// The circuit name prompt at (row, column). Keeps a non-empty current name on an
// empty answer, asks again while the name stays empty. Returns false (and sets the
// quit request) when input ends.
bool ask_name(RunContext& ctx, console::Screen& screen, int row, int column);

// The type prompt of the edit pass, then the analysis table for the typed type.
// Returns false (and sets the quit request) when input ends.
bool ask_analysis_type(RunContext& ctx, console::Screen& screen);

}  // namespace qlx::exporter
