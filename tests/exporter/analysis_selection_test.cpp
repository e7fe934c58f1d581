/*
 * Checks how a run's analysis letters become a numeric type, and how that type then fixes the
 * normalised letters, the deck title and the file names. One test starts from letters and goes
 * through the silent selection; another sets the type directly and applies the table. Both work on
 * a RunContext whose circuit name must be set first, since it forms the stem of the deck name.
 */
#include "exporter/analysis_selection.h"

#include <gtest/gtest.h>

namespace qlx::exporter {
namespace {

TEST(AnalysisSelection, LetterSumRule) {
  struct Case {
    const char* letters;
    int type;
    const char* normalised;
    const char* title;
    const char* deck;
  };
  // The rows fit weights T=1, A=3, D=5: sums 1 to 7 are the type itself, while AD (8) gives 2, TDA
  // (9) gives 7, and 0, 10 and 11 give 1.
  const Case cases[] = {
      {"", 1, "T", "TRANSIENT ANALYSIS", "AMP.TR"},
      {"T", 1, "T", "TRANSIENT ANALYSIS", "AMP.TR"},
      {"AD", 2, "AD", "AC AND DC ANALYSIS", "AMP.AD"},
      {"DA", 2, "AD", "AC AND DC ANALYSIS", "AMP.AD"},
      {"A", 3, "A", "AC ANALYSIS", "AMP.AC"},
      {"TA", 4, "TA", "TRANSIENT AND AC ANALYSIS", "AMP.TA"},
      {"AT", 4, "TA", "TRANSIENT AND AC ANALYSIS", "AMP.TA"},
      {"D", 5, "D", "DC ANALYSIS", "AMP.DC"},
      {"TD", 6, "TD", "TRANSIENT AND DC ANALYSIS", "AMP.TD"},
      {"DT", 6, "TD", "TRANSIENT AND DC ANALYSIS", "AMP.TD"},
      {"TDA", 7, "TDA", "TRANSIENT,AC AND DC ANALYSIS", "AMP.TDA"},
      {"DAT", 7, "TDA", "TRANSIENT,AC AND DC ANALYSIS", "AMP.TDA"},
      {"ADT", 7, "TDA", "TRANSIENT,AC AND DC ANALYSIS", "AMP.TDA"},
      // The sum, not the set of letters, decides.
      {"TT", 2, "AD", "AC AND DC ANALYSIS", "AMP.AD"},
      {"AA", 6, "TD", "TRANSIENT AND DC ANALYSIS", "AMP.TD"},
      {"TTT", 3, "A", "AC ANALYSIS", "AMP.AC"},
      {"TTD", 7, "TDA", "TRANSIENT,AC AND DC ANALYSIS", "AMP.TDA"},
      // Any other letter sets the sum to 10; later letters keep adding.
      {"X", 1, "T", "TRANSIENT ANALYSIS", "AMP.TR"},
      {"TX", 1, "T", "TRANSIENT ANALYSIS", "AMP.TR"},
      {"XT", 1, "T", "TRANSIENT ANALYSIS", "AMP.TR"},
      {"DD", 1, "T", "TRANSIENT ANALYSIS", "AMP.TR"},
      {"t", 1, "T", "TRANSIENT ANALYSIS", "AMP.TR"},
  };
  for (const Case& c : cases) {
    // A fresh context per row keeps a result left by the previous row from satisfying these
    // checks.
    RunContext ctx;
    ctx.circuit_name = "AMP";
    ctx.analysis_letters = c.letters;
    select_analysis_silently(ctx);
    EXPECT_EQ(ctx.analysis_type, c.type) << c.letters;
    // The letters are both input and output: AT goes in and TA comes back.
    EXPECT_EQ(ctx.analysis_letters, c.normalised) << c.letters;
    EXPECT_EQ(ctx.deck_title, c.title) << c.letters;
    // One-letter analyses get the extensions TR, AC and DC; combinations use their normalised
    // letters.
    EXPECT_EQ(ctx.deck_name, c.deck) << c.letters;
    EXPECT_EQ(ctx.report_file_name, c.deck) << c.letters;
  }
}

TEST(AnalysisSelection, TypedTypeSetsLettersAndExtension) {
  RunContext ctx;
  ctx.circuit_name = "AMP";
  ctx.analysis_letters = "D";
  ctx.analysis_type = 4;  // typed at the dialog's prompt
  // The type wins over the letters already present: D alone would mean type 5, but 4 replaces it
  // with TA.
  apply_analysis_table(ctx);
  EXPECT_EQ(ctx.analysis_letters, "TA");
  EXPECT_EQ(ctx.deck_name, "AMP.TA");
}

TEST(AnalysisSelection, MenuLines) {
  // Rows are zero-based while types start at 1, so type n is at index n - 1.
  EXPECT_EQ(kAnalysisTable[0].menu_line, "1. Transient Analysis");
  EXPECT_EQ(kAnalysisTable[6].menu_line, "7. All three Analysis");
}

}  // namespace
}  // namespace qlx::exporter
