// The analysis choice: analysis letters to type 1..7, and the analysis table with the
// deck title, letters and deck extension of each type.
#pragma once

#include <array>
#include <string_view>

#include "exporter/run_context.h"

namespace qlx::exporter {

struct AnalysisRow {
  int type;
  std::string_view menu_line;
  std::string_view letters;
  std::string_view title;
  std::string_view extension;
};

extern const std::array<AnalysisRow, 7> kAnalysisTable;

// The type of a letter text by the letter sum (T 1, A 3, D 5, anything else sets 10):
// 8 gives 2, 9 gives 7, above 9 gives 1, else the sum; empty letters give 1.
int analysis_type_for(std::string_view letters);

// Sets the analysis type from the analysis letters (letters "T" when empty or unknown).
void derive_analysis_type(RunContext& ctx);
// Title and letters of the type's row; report file name = circuit name + extension.
void apply_analysis_table(RunContext& ctx);
// Both, as batch mode does.
void select_analysis_silently(RunContext& ctx);

}  // namespace qlx::exporter
