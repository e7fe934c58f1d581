// rawprobe: one measurement from an ngspice ASCII raw file, for the demo and the
// simulator tests.
//
//   rawprobe FILE plots                      the plot names, one per line
//   rawprobe FILE PLOT VARIABLE at X         VARIABLE at scale value X (AC: magnitude)
//   rawprobe FILE PLOT VARIABLE real X       the real part at X (AC: the sign of a gain)
//   rawprobe FILE PLOT VARIABLE max|min      largest / smallest value
//   rawprobe FILE PLOT VARIABLE slope        steepest |change per scale unit| (V/s)
//   rawprobe FILE PLOT VARIABLE corner       the -3 dB frequency of an AC plot
//   rawprobe FILE PLOT VARIABLE table [real] every point: scale and value (AC:
//                                            magnitude, or the real part), for plots
//
// PLOT is the first word of the plot name: ac, transient, dc, operating, noise,
// integrated; PLOT:N is the Nth plot of that name (dc:2).
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/files.h"
#include "tools/raw_file.h"

namespace {

constexpr const char* kUsage =
    "Usage: rawprobe FILE plots\n"
    "       rawprobe FILE PLOT VARIABLE at X|real X|max|min|slope|corner|table [real]\n"
    "PLOT is ac, transient, dc, operating, noise or integrated, PLOT:N the Nth such\n"
    "plot; the file is an ASCII raw file\n"
    "(ngspice -b -r FILE with SPICE_ASCIIRAWFILE=1).\n";

int fail(const std::string& text) {
  std::fputs(("rawprobe: " + text + "\n").c_str(), stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qlx::tools;
  if (argc == 2 && (std::string_view(argv[1]) == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string path = argv[1];
  auto text = qlx::platform::read_text_file(path);
  if (!text) return fail("cannot read " + path);
  auto parsed = parse_raw_file(*text);
  if (!parsed.file) return fail(path + ": " + parsed.error);
  const RawFile& file = *parsed.file;

  const std::string_view what = argv[2];
  if (what == "plots" && argc == 3) {
    for (const auto& plot : file.plots) {
      std::fputs(fmt::format("{} ({} points)\n", plot.name, plot.points.size()).c_str(), stdout);
    }
    return 0;
  }
  if (argc < 5) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const RawPlot* plot = find_plot(file, what);
  if (plot == nullptr) return fail(fmt::format("{}: no {} plot", path, what));
  auto variable = find_variable(*plot, argv[3]);
  if (!variable) return fail(fmt::format("{}: no variable {} in {}", path, argv[3], plot->name));

  const std::string_view measure = argv[4];
  if (measure == "table" && (argc == 5 || (argc == 6 && std::string_view(argv[5]) == "real"))) {
    const bool real_part = argc == 6;
    std::string table;
    for (const auto& point : plot->points) {
      const std::complex<double> v = point[*variable];
      table += fmt::format("{:.9g} {:.9g}\n", point[0].real(), plot->complex && !real_part ? std::abs(v) : v.real());
    }
    std::fputs(table.c_str(), stdout);
    return 0;
  }
  std::optional<double> result;
  if ((measure == "at" || measure == "real") && argc == 6) {
    double x = 0;
    const std::string_view arg = argv[5];
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), x);
    if (ec != std::errc() || end != arg.data() + arg.size()) return fail("bad scale value " + std::string(arg));
    result = value_at(*plot, *variable, x, measure == "real");
  } else if (measure == "max" && argc == 5) {
    result = max_value(*plot, *variable);
  } else if (measure == "min" && argc == 5) {
    result = min_value(*plot, *variable);
  } else if (measure == "slope" && argc == 5) {
    result = max_slope(*plot, *variable);
  } else if (measure == "corner" && argc == 5) {
    result = corner_frequency(*plot, *variable);
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!result) return fail(fmt::format("{}: {} of {} not found in {}", path, measure, argv[3], plot->name));
  std::fputs(fmt::format("{:.6g}\n", *result).c_str(), stdout);
  return 0;
}
