// Reading the ASCII raw files that ngspice writes with `-r FILE` (SPICE_ASCIIRAWFILE=1),
// and the few measurements the demo and the simulator tests take from them.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::tools {

// One plot of a raw file: an analysis with its variables; variable 0 is the scale
// (time, frequency, the swept source). Real plots keep a zero imaginary part.
struct RawPlot {
  std::string name;  // "AC Analysis", "Transient Analysis", "DC transfer characteristic"
  bool complex = false;
  std::vector<std::string> variables;                  // as written, e.g. "v(2)"
  std::vector<std::vector<std::complex<double>>> points;  // points[p][variable]
};

struct RawFile {
  std::vector<RawPlot> plots;
};

// The plots of an ASCII raw file; an error text when the text is not one.
struct RawParse {
  std::optional<RawFile> file;
  std::string error;
};
RawParse parse_raw_file(std::string_view text);

// The first plot whose name's first word starts with key, ignoring case: "ac",
// "transient", "dc", "operating", "noise", "integrated". "dc:3" is the third such plot
// (a deck that runs its analyses at several temperatures has one plot per run).
const RawPlot* find_plot(const RawFile& file, std::string_view key);

// Index of a variable by name, ignoring case ("V(2)" finds "v(2)").
std::optional<std::size_t> find_variable(const RawPlot& plot, std::string_view name);

// The value of a variable at a scale value, interpolated linearly between the two
// points around it (on a logarithmic scale for AC plots); magnitude for complex
// plots, or the real part when real_part is set. A scale value a rounding error
// beyond the first or last point counts as that point (a sweep to 5 may end at
// 4.999999999). Empty when the scale value lies outside the plot.
std::optional<double> value_at(const RawPlot& plot, std::size_t variable, double scale,
                               bool real_part = false);

// Largest and smallest value (real part, or magnitude for complex plots).
std::optional<double> max_value(const RawPlot& plot, std::size_t variable);
std::optional<double> min_value(const RawPlot& plot, std::size_t variable);

// The steepest change of a real plot's variable between two neighbouring points,
// |dy / dx| (a transient's slew rate in V/s); points with the same scale value are
// passed over. Empty for a complex plot or fewer than two points.
std::optional<double> max_slope(const RawPlot& plot, std::size_t variable);

// The scale value at which the magnitude first falls to 1/sqrt(2) of its value at
// the first point (the -3 dB corner of a low-pass), interpolated; empty if never.
std::optional<double> corner_frequency(const RawPlot& plot, std::size_t variable);

}  // namespace qlx::tools
