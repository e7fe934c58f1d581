// The library of the circuit read last: its alias index and RLC table, loaded with
// every circuit file, and the parameter file of one model kind kept in memory.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "exporter/run_context.h"

namespace qlx::exporter {

// Model kinds of a library, in file order.
enum ModelKind : int {
  kModelOpa = 0, kModelDio, kModelBjt, kModelMos, kModelJft, kModelPul, kModelSin, kModelPol,
};
inline constexpr int kModelKindCount = 8;
inline constexpr int kRecordsPerKind = 50;

struct ModelKindInfo {
  std::string_view extension;
  int parameters;  // per record
};
inline constexpr std::array<ModelKindInfo, kModelKindCount> kModelKinds{{
    {"OPA", 12}, {"DIO", 14}, {"BJT", 40}, {"MOS", 47},
    {"JFT", 12}, {"PUL", 7}, {"SIN", 8}, {"POL", 9},
}};

// First alias index entry of a model kind (library partition): 20, 70, ..., 370.
constexpr int partition_start(int kind) { return 20 + 50 * kind; }

// Loads data directory + library name + ".ALS" into the alias index, then ".RLC" into
// the RLC table. On failure the flag is 103 and the report file name the path that
// failed; the RLC table is not loaded when the alias index failed. A library name that
// is not a plain file name is a file that cannot be opened.
void load_library_tables(RunContext& ctx, std::string_view library_name);

// Makes the model kind's parameter file of the current library the cached one, loading
// it unless it already is. A failed load returns FALSE with the flag at 103 and the
// report file name set (the cache is then empty).
bool cache_parameter_file(RunContext& ctx, int kind);

// Record 0..49 of the name among the model kind's aliases, or -1. An empty name writes
// the no-alias warning into the deck; an unknown one leaves the not-found text in the
// line buffer for the caller. Loads the kind's parameter file of the current library
// when it is not the cached one; a failed load returns -1 with the flag at 103 and the
// report file name set.
int lookup_alias(RunContext& ctx, int kind, std::string_view name);

// Value (plane, parameter, record) of the cached parameter file; 0 outside it.
float parameter(const RunContext& ctx, int plane, int parameter_number, int record);

}  // namespace qlx::exporter
