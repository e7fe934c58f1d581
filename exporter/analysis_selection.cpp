/*
 * Turns the analysis letters into a type number and copies that type's table row into the run
 * context. derive_analysis_type has to come before apply_analysis_table, which reads the type and
 * rewrites the letters in the table's spelling.
 */
#include "exporter/analysis_selection.h"

#include <string>

namespace qlx::exporter {

// Type n must stay at index n - 1, since apply_analysis_table indexes by type.
const std::array<AnalysisRow, 7> kAnalysisTable{{
    {1, "1. Transient Analysis", "T", "TRANSIENT ANALYSIS", ".TR"},
    {2, "2. AC and DC Analysis", "AD", "AC AND DC ANALYSIS", ".AD"},
    {3, "3. AC Analysis", "A", "AC ANALYSIS", ".AC"},
    {4, "4. Transient and AC Analysis", "TA", "TRANSIENT AND AC ANALYSIS", ".TA"},
    {5, "5. DC Analysis", "D", "DC ANALYSIS", ".DC"},
    {6, "6. Transient and DC Analysis", "TD", "TRANSIENT AND DC ANALYSIS", ".TD"},
    {7, "7. All three Analysis", "TDA", "TRANSIENT,AC AND DC ANALYSIS", ".TDA"},
}};

int analysis_type_for(std::string_view letters) {
  if (letters.empty()) return 1;
  int sum = 0;
  for (char c : letters) {
    switch (c) {
      case 'T': sum += 1; break;
      case 'A': sum += 3; break;
      case 'D': sum += 5; break;
      default: sum = 10; break;
    }
  }
  // "AD" sums to 8 and "TDA" to 9, which are not their type numbers. "TA" gives 4 and "TD" gives
  // 6, which already are.
  if (sum == 8) return 2;
  if (sum == 9) return 7;
  if (sum > 9 || sum < 1) return 1;
  return sum;
}

void derive_analysis_type(RunContext& ctx) {
  ctx.analysis_type = analysis_type_for(ctx.analysis_letters);
  if (ctx.analysis_type == 1) ctx.analysis_letters = "T";
}

void apply_analysis_table(RunContext& ctx) {
  // A type outside 1 to 7 falls back to transient, which keeps the index within the table.
  int type = ctx.analysis_type >= 1 && ctx.analysis_type <= 7 ? ctx.analysis_type : 1;
  const AnalysisRow& row = kAnalysisTable[static_cast<std::size_t>(type - 1)];
  ctx.analysis_type = type;
  ctx.deck_title = row.title;
  ctx.analysis_letters = row.letters;
  ctx.deck_name = ctx.circuit_name + std::string(row.extension);
  ctx.report_file_name = ctx.deck_name;
}

void select_analysis_silently(RunContext& ctx) {
  derive_analysis_type(ctx);
  apply_analysis_table(ctx);
}

}  // namespace qlx::exporter
