// The circuit file the converter writes: header, component and node label records,
// and the analysis settings filled from the old settings groups.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/circuit.h"
#include "converter/kind_table.h"
#include "formats/circuit_file.h"

namespace qlx::converter {

// The analysis settings of the circuit file, filled from the old settings groups.
struct OutputSettings {
  std::array<std::string, formats::kTransientEntries> transient;
  std::array<std::string, formats::kAcEntries> ac;
  std::array<std::string, formats::kDcEntries> dc;
  std::string transient_letters;
  std::string ac_letters;
  std::string dc_letters;
  // curves[c][f]: field f (0 quantity letter, 1 expression, 2 plot range, 3 spare) of
  // curve c.
  std::array<std::array<std::string, formats::kCurveFields>, formats::kCurves> curves;
  std::array<int, formats::kCurveMaskEntries> curve_masks{};
  std::array<std::array<std::string, formats::kAnalysisRowEntries>, formats::kAnalysisRows> analysis_rows;
};

// Text helpers of the settings.
std::string join_texts(std::string_view a, std::string_view u);
std::string reorder(std::string_view t);
std::pair<std::string, std::string> split_letter(std::string_view t);  // (expression, letter)
std::pair<std::string, std::string> split_range(std::string_view t);   // (first, second)
// Up to three node numbers separated by "/", each renumbered.
std::string renumber_expression(const Circuit& circuit, std::string_view t);

OutputSettings fill_settings(const OldSettings& old);
// Old node numbers in the curve expressions and the AC and DC node entries to nets.
void renumber_settings(const Circuit& circuit, OutputSettings& settings);

// The whole file, every line ended by CR LF, written by `out`; `analysis` holds the
// file's analysis part (both keep their buffers from file to file).
void write_circuit_file(const KindTable& kinds, const Circuit& circuit, const OutputSettings& settings,
                        formats::CircuitFileWriter& out, formats::CircuitFile& analysis);
// The same as one string.
std::string circuit_file_text(const KindTable& kinds, const Circuit& circuit, const OutputSettings& settings);

}  // namespace qlx::converter
