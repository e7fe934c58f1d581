// The library of the circuit read last: its alias index and RLC table, loaded with
// every circuit file, and the parameter file of one model kind kept in memory. The
// model kinds and file layouts are those of formats/library.h (formats::kOpa ...
// formats::kPol).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exporter/run_context.h"
#include "formats/library.h"

namespace qlx::exporter {

// Loads data directory + library name + ".ALS" into the alias index, then ".RLC" into
// the RLC table. On failure the flag is 103 and the report file name the path that
// failed; the RLC table is not loaded when the alias index failed. A library name that
// is not a plain file name is a file that cannot be opened.
void load_library_tables(RunContext& ctx, std::string_view library_name);

// The value text of the RLC entry named by the text (blanks of the value kept); none
// for a text no entry names (a blank entry names nothing).
std::optional<std::string> lookup_rlc_value(const RunContext& ctx, std::string_view text);

// Makes the model kind's parameter file of the current library the cached one, loading
// it unless it already is. A failed load returns FALSE with the flag at 103 and the
// report file name set (the cache is then empty).
bool cache_parameter_file(RunContext& ctx, int kind);

// Record 0..49 of the name among the model kind's aliases, or -1. An empty name writes
// the no-alias warning into the deck; an unknown one leaves the not-found text in the
// line buffer for the caller. Loads the kind's parameter file of the current library
// when it is not the cached one; a failed load returns -1 with the flag at 103 and the
// report file name set to the parameter file.
int lookup_alias(RunContext& ctx, int kind, std::string_view name);

// Value (plane, parameter, record) of the cached parameter file; 0 outside it.
float parameter(const RunContext& ctx, int plane, int parameter_number, int record);

}  // namespace qlx::exporter
