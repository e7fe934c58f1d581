// The library of the circuit read last: its alias index and RLC table, loaded with
// every circuit file, and the parameter file of one (library, model kind) kept in
// memory. The model kinds and file layouts are those of formats/library.h
// (formats::kOpa ... formats::kPol). Nothing here writes to the deck: a lookup says
// what it found, and the caller writes the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exporter/data/status.h"
#include "formats/library.h"

namespace qlx::exporter {

inline constexpr int kNoCachedKind = 999;

struct LibraryTables {
  std::string data_directory;      // prefix of every library file name
  std::string library_name;        // of the loaded alias index and RLC table
  formats::AliasIndex alias_index;
  formats::RlcTable rlc;
  // The parameter file of one (library, model kind); kNoCachedKind before the first.
  int cached_kind = kNoCachedKind;
  std::string cached_library;
  formats::ParameterFile parameters;
};

// Loads data directory + library name + ".ALS" into the alias index, then ".RLC" into
// the RLC table; a failure names the file that failed (the RLC table is not loaded
// when the alias index failed). A library name that is not a plain file name is a
// file that cannot be opened.
Status load_library_tables(LibraryTables& library, std::string_view library_name);

// Makes the named library the current one: loads its alias index and RLC table unless
// they are the loaded ones. The model cards and op-amp models of a hierarchy are
// written with the library of the circuit whose elements use them, which need not be
// the circuit read last.
Status select_library(LibraryTables& library, std::string_view library_name);

// The value text of the RLC entry named by the text (blanks of the value kept); none
// for a text no entry names (a blank entry names nothing).
std::optional<std::string> lookup_rlc_value(const LibraryTables& library, std::string_view text);

// Makes the model kind's parameter file of the current library the cached one, loading
// it unless it already is. After a failed load the cache is empty.
Status cache_parameter_file(LibraryTables& library, int kind);

enum class AliasStatus {
  kFound,     // record holds the alias record 0..49
  kNoName,    // an empty name: comment holds the warning line the deck gets at once
  kNotFound,  // comment holds the line that stands in for the element
  kFailed,    // the kind's parameter file could not be loaded: failed_file names it
};

struct AliasLookup {
  AliasStatus status = AliasStatus::kNotFound;
  int record = -1;
  std::string comment;
  std::string failed_file;
};

// The record of the name among the model kind's aliases. Loads the kind's parameter
// file of the current library when it is not the cached one.
AliasLookup lookup_alias(LibraryTables& library, int kind, std::string_view name);

// Value (plane, parameter, record) of the cached parameter file; 0 outside it.
float parameter(const LibraryTables& library, int plane, int parameter_number, int record);

}  // namespace qlx::exporter
