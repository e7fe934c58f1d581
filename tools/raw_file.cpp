/*
 * Turns the text of an ASCII raw file into plots and takes single measurements from them. The
 * parser walks the lines once with one index, which the header, variable and value loops all move
 * forward. find_plot and find_variable then turn names into the plot and the index that the
 * measuring functions expect. The plot pointer points into the RawFile, which must outlive it, and
 * the index is used unchecked, so it must come from the same plot. A measurement that finds
 * nothing gives an empty optional.
 */
#include "tools/raw_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace qlx::tools {
namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A carriage return is dropped at the end as well, so lines with DOS line ends compare like the
// others.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The whole field must be a number: "1.5V" and an empty field both give nothing, because
// from_chars has to stop exactly at the end of the text.
std::optional<double> to_double(std::string_view text) {
  text = trim(text);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "re,im" or "re".
std::optional<std::complex<double>> to_value(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) {
    auto re = to_double(text);
    if (!re) return std::nullopt;
    return std::complex<double>(*re, 0.0);
  }
  auto re = to_double(text.substr(0, comma));
  auto im = to_double(text.substr(comma + 1));
  if (!re || !im) return std::nullopt;
  return std::complex<double>(*re, *im);
}

// The lines are views into text, which must stay alive while they are used. A final newline adds
// no empty line: "a\nb\n" gives two lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    // A carriage return ends a word but is not skipped ahead of one, so j can equal i here; the
    // test keeps an empty word out. The step to j + 1 may pass the end of the line, which the loop
    // condition allows for.
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// A real plot keeps its sign here, so its smallest value can be negative; a magnitude never is.
double magnitude_or_real(const RawPlot& plot, const std::complex<double>& v) {
  return plot.complex ? std::abs(v) : v.real();
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

RawParse parse_raw_file(std::string_view text) {
  RawFile file;
  const auto lines = split_lines(text);
  std::size_t i = 0;
  // Takes i by reference, so the message names the line the parser has reached, counted from 1.
  auto fail = [&](const std::string& what) {
    return RawParse{std::nullopt, "line " + std::to_string(i + 1) + ": " + what};
  };
  while (i < lines.size()) {
    const std::string_view line = trim(lines[i]);
    if (!starts_with(line, "Plotname:")) {
      ++i;
      continue;
    }
    RawPlot plot;
    plot.name = std::string(trim(line.substr(9)));
    std::size_t variable_count = 0;
    std::size_t point_count = 0;
    ++i;
    // Header lines up to "Values:" (or "Binary:", which this reader does not take).
    for (; i < lines.size(); ++i) {
      const std::string_view h = trim(lines[i]);
      if (starts_with(h, "Flags:")) {
        plot.complex = lower(h).find("complex") != std::string::npos;
      } else if (starts_with(h, "No. Variables:")) {
        auto n = to_double(h.substr(14));
        if (!n) return fail("bad variable count");
        variable_count = static_cast<std::size_t>(*n);
      } else if (starts_with(h, "No. Points:")) {
        auto n = to_double(h.substr(11));
        if (!n) return fail("bad point count");
        point_count = static_cast<std::size_t>(*n);
      } else if (starts_with(h, "Variables:")) {
        // The count must have been read by now. If "Variables:" came before "No. Variables:", this
        // loop would read nothing and the check after the header would reject the plot.
        for (std::size_t v = 0; v < variable_count; ++v) {
          // Moving on before reading leaves i on the last variable line, and the header loop's own
          // step then goes to the line after it.
          ++i;
          if (i >= lines.size()) return fail("variable list ends early");
          const auto w = words(lines[i]);
          if (w.size() < 2) return fail("bad variable line");
          plot.variables.emplace_back(w[1]);
        }
      } else if (starts_with(h, "Binary:")) {
        return fail("binary raw file (set SPICE_ASCIIRAWFILE=1)");
      } else if (starts_with(h, "Values:")) {
        // break skips the header loop's step, so i is moved here to the first value line.
        ++i;
        break;
      }
    }
    // Also catches a header that ends before its variable list.
    if (plot.variables.size() != variable_count || variable_count == 0) {
      return fail("plot '" + plot.name + "' has no variables");
    }
    // Each point: "index<TAB>value" and then one value per line for the others. The
    // write command of a control block leaves a blank line after each point.
    for (std::size_t p = 0; p < point_count; ++p) {
      std::vector<std::complex<double>> point;
      // i moves along with v, one line per variable. Blank lines are passed over only ahead of a
      // point's first value; one inside a point is an error.
      for (std::size_t v = 0; v < variable_count; ++v, ++i) {
        while (v == 0 && i < lines.size() && trim(lines[i]).empty()) ++i;
        if (i >= lines.size()) return fail("values end early in plot '" + plot.name + "'");
        auto w = words(lines[i]);
        if (w.empty()) return fail("empty value line");
        // The first line of a point holds the index and then the value: "3<TAB>1000,0" gives field
        // "1000,0", the value 1000 + 0i. If the value is missing, the field is empty and to_value
        // refuses it.
        const std::string_view field = v == 0 ? (w.size() >= 2 ? w[1] : std::string_view{}) : w[0];
        auto value = to_value(field);
        if (!value) return fail("bad value '" + std::string(field) + "'");
        point.push_back(*value);
      }
      plot.points.push_back(std::move(point));
    }
    file.plots.push_back(std::move(plot));
  }
  return RawParse{std::move(file), ""};
}

const RawPlot* find_plot(const RawFile& file, std::string_view key) {
  std::size_t wanted = 1;
  if (const auto colon = key.find(':'); colon != std::string_view::npos) {
    const std::string_view number = key.substr(colon + 1);
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), wanted);
    // "dc:", "dc:0" and "dc:2x" all end here, as numbers that name no plot.
    if (ec != std::errc() || end != number.data() + number.size() || wanted == 0) return nullptr;
    key = key.substr(0, colon);
  }
  const std::string k = lower(key);
  for (const auto& plot : file.plots) {
    const auto first_word = words(plot.name);
    // The order of the tests matters: wanted goes down only for a plot that matches. With "dc:3"
    // it falls from 3 to 2 to 1 to 0, and the third dc plot is returned.
    if (!first_word.empty() && starts_with(lower(first_word[0]), k) && --wanted == 0) return &plot;
  }
  return nullptr;
}

std::optional<std::size_t> find_variable(const RawPlot& plot, std::string_view name) {
  const std::string n = lower(name);
  for (std::size_t v = 0; v < plot.variables.size(); ++v) {
    if (lower(plot.variables[v]) == n) return v;
  }
  return std::nullopt;
}

std::optional<double> value_at(const RawPlot& plot, std::size_t variable, double scale,
                               bool real_part) {
  if (plot.points.empty()) return std::nullopt;
  const bool logarithmic = plot.complex;
  auto axis = [&](double x) { return logarithmic ? std::log10(x) : x; };
  auto y_of = [&](std::size_t p) {
    // Magnitudes are taken before interpolating, so the result lies between the two magnitudes and
    // is not the magnitude of an interpolated complex value.
    return real_part ? plot.points[p][variable].real() : magnitude_or_real(plot, plot.points[p][variable]);
  };
  const double first = plot.points.front()[0].real();
  const double last = plot.points.back()[0].real();
  // The tolerance is relative to the larger end: a sweep ending at 4.999999999 has a slack of
  // about 5e-9, so asking for 5 finds the last point. This must come before the search below,
  // which would reject 5 as outside.
  const double slack = 1e-9 * std::max(std::abs(first), std::abs(last));
  if (std::abs(scale - first) <= slack) return y_of(0);
  if (std::abs(scale - last) <= slack) return y_of(plot.points.size() - 1);
  for (std::size_t p = 0; p + 1 < plot.points.size(); ++p) {
    const double x0 = plot.points[p][0].real();
    const double x1 = plot.points[p + 1][0].real();
    // Ordering the two ends lets a sweep that runs downwards be searched too.
    const double lo = std::min(x0, x1);
    const double hi = std::max(x0, x1);
    if (scale < lo || scale > hi) continue;
    const double y0 = y_of(p);
    const double y1 = y_of(p + 1);
    // Two points at the same scale value would make the division below 0/0.
    if (x1 == x0) return y0;
    // On an AC plot between 100 and 1000 Hz, a scale of 316.23 Hz gives (2.5 - 2) / (3 - 2) = 0.5,
    // halfway between the two values.
    const double t = (axis(scale) - axis(x0)) / (axis(x1) - axis(x0));
    return y0 + t * (y1 - y0);
  }
  return std::nullopt;
}

std::optional<double> max_value(const RawPlot& plot, std::size_t variable) {
  std::optional<double> best;
  for (const auto& point : plot.points) {
    const double y = magnitude_or_real(plot, point[variable]);
    // The first point always sets best, so a variable that stays below zero still gives its true
    // maximum; a plot without points gives nothing.
    if (!best || y > *best) best = y;
  }
  return best;
}

std::optional<double> min_value(const RawPlot& plot, std::size_t variable) {
  std::optional<double> best;
  for (const auto& point : plot.points) {
    const double y = magnitude_or_real(plot, point[variable]);
    if (!best || y < *best) best = y;
  }
  return best;
}

std::optional<double> max_slope(const RawPlot& plot, std::size_t variable) {
  if (plot.complex) return std::nullopt;
  std::optional<double> best;
  for (std::size_t p = 1; p < plot.points.size(); ++p) {
    const double dx = plot.points[p][0].real() - plot.points[p - 1][0].real();
    // Steps backwards are passed over as well as repeated values, so a sweep that only runs
    // downwards gives an empty result.
    if (dx <= 0) continue;
    const double slope = std::abs(plot.points[p][variable].real() - plot.points[p - 1][variable].real()) / dx;
    if (!best || slope > *best) best = slope;
  }
  return best;
}

std::optional<double> corner_frequency(const RawPlot& plot, std::size_t variable) {
  if (plot.points.empty()) return std::nullopt;
  const double target = std::abs(plot.points[0][variable]) / std::sqrt(2.0);
  for (std::size_t p = 0; p + 1 < plot.points.size(); ++p) {
    const double y0 = std::abs(plot.points[p][variable]);
    const double y1 = std::abs(plot.points[p + 1][variable]);
    // Takes the first falling crossing. y0 is then strictly above y1, so the division below has a
    // nonzero divisor.
    if (y0 >= target && y1 < target) {
      const double x0 = std::log10(plot.points[p][0].real());
      const double x1 = std::log10(plot.points[p + 1][0].real());
      // Linear in magnitude, logarithmic in frequency. With 10 at the first point the target is
      // 7.071; 8 at 1 kHz and 6 at 10 kHz give t = 0.929 / 2 = 0.464 and a corner near 2914 Hz.
      const double t = (y0 - target) / (y0 - y1);
      return std::pow(10.0, x0 + t * (x1 - x0));
    }
  }
  return std::nullopt;
}

}  // namespace qlx::tools
