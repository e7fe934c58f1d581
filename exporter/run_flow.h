// The veldrix run: settings, command line, analysis choice, definitions, library
// partition, the main circuit and the deck, ending with one closing message.
#pragma once

#include <string>
#include <vector>

#include "exporter/run_context.h"

namespace qlx::exporter {

// kInputEnded: the form met the end of its input before the deck was written; it ends
// with the quit message, but a script that ran out of answers wrote no deck.
enum class RunEnd { kDeckWritten, kQuit, kInputEnded, kIoError };

// Takes the positional arguments: name, analysis letters, dialect (one of the words of
// the dialect table; any other text opens the form, the program refuses it before).
void take_arguments(RunContext& ctx, const std::vector<std::string>& args);

// Splits the circuit name at its last ':' or separator into path and name; without
// one the path is the data directory.
void split_path(RunContext& ctx);

// The whole run with the given positional arguments; QLX.DAT is read from the current
// directory. Prints the closing message through ctx.console.
RunEnd run_veldrix(RunContext& ctx, const std::vector<std::string>& args);

// Exit status of a run end: 0 deck written or quit, 1 I/O error or end of input.
int exit_status(RunEnd end);

}  // namespace qlx::exporter
