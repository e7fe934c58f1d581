#include "formats/circuit_file.h"

#include <algorithm>
#include <charconv>

#include "console/text.h"

namespace qlx::formats {

namespace {

using console::TextReader;

// A number field: a count, a position, a node.
short read_number(TextReader& in) {
  short n = 0;
  in.read_number(n);
  return n;
}

// A position field: its number, and the field's text in `text` when one is given.
short read_position(TextReader& in, std::string* text) {
  if (text == nullptr) return read_number(in);
  in.read_field(*text);
  return console::parse_number(*text);
}

void read_components(TextReader& in, const CircuitReadLimits& limits, CircuitFile& file,
                     CircuitPlacementText* placement_text) {
  const short n = read_number(in);
  // Each record read takes at least its kind's field.
  if (n > 0) file.components.reserve(std::min(static_cast<std::size_t>(n), in.chars_left()));
  // A record past the end of the file would have no kind: the list ends there.
  for (int record = 0; record < n && !in.at_end(); ++record) {
    CircuitComponentRecord& c = file.components.emplace_back();
    in.read_field(c.kind_name);
    std::array<std::string, 3>* fields =
        placement_text != nullptr ? &placement_text->components.emplace_back() : nullptr;
    c.x = read_position(in, fields != nullptr ? &(*fields)[0] : nullptr);
    c.y = read_position(in, fields != nullptr ? &(*fields)[1] : nullptr);
    c.orientation = read_position(in, fields != nullptr ? &(*fields)[2] : nullptr);
    c.last_pin = read_number(in);
    if (c.last_pin >= 0) c.nodes.reserve(static_cast<std::size_t>(std::min(c.last_pin + 1, limits.pins)));
    for (int k = 0; k <= c.last_pin; ++k) {
      const short node = read_number(in);
      if (k < limits.pins) c.nodes.push_back(node);
    }
    in.read_line(c.text);
  }
}

void read_labels(TextReader& in, const CircuitReadLimits& limits, CircuitRead& read,
                 CircuitPlacementText* placement_text) {
  read_number(in);  // the line 0 before the labels
  const short t = read_number(in);
  for (int k = 1; k <= t; ++k) {
    const bool kept = static_cast<int>(read.file.labels.size()) < limits.labels;
    if (!kept && in.at_end()) break;
    CircuitLabelRecord label;
    std::array<std::string, 2> fields;
    const bool fields_kept = kept && placement_text != nullptr;
    label.x = read_position(in, fields_kept ? &fields[0] : nullptr);
    label.y = read_position(in, fields_kept ? &fields[1] : nullptr);
    label.node = read_number(in);
    in.read_line(label.text);
    if (kept) {
      read.file.labels.push_back(std::move(label));
      if (placement_text != nullptr) placement_text->labels.push_back(std::move(fields));
    } else {
      ++read.labels_left_out;
    }
  }
}

int read_block(TextReader& in, int limit, std::vector<std::string>& block) {
  const short n = read_number(in);
  int left_out = 0;
  for (int e = 0; e <= n; ++e) {
    if (e >= limit && in.at_end()) break;
    std::string entry;
    in.read_field(entry);
    if (e < limit) {
      block.push_back(std::move(entry));
    } else {
      ++left_out;
    }
  }
  return left_out;
}

void read_analysis(TextReader& in, const CircuitReadLimits& limits, CircuitRead& read) {
  CircuitFile& file = read.file;
  for (std::size_t b = 0; b < file.blocks.size(); ++b)
    read.block_entries_left_out[b] = read_block(in, limits.block_entries, file.blocks[b]);
  for (std::string& letters : file.option_letters) in.read_field(letters);

  const short r = read_number(in);
  const short k = read_number(in);
  for (int row = 0; row <= r; ++row) {
    if (row >= limits.curve_rows && in.at_end()) break;
    const bool row_kept = row < limits.curve_rows;
    if (row_kept) file.curve_table.emplace_back();
    for (int e = 0; e <= k; ++e) {
      if (e >= limits.curve_entries && in.at_end()) break;
      std::string entry;
      in.read_line(entry);
      if (row_kept && e < limits.curve_entries) {
        file.curve_table.back().push_back(std::move(entry));
      } else {
        ++read.curve_entries_left_out;
      }
    }
  }
  const short n = read_number(in);
  for (int e = 0; e <= n; ++e) {
    if (e >= limits.curve_masks && in.at_end()) break;
    const short mask = read_number(in);
    if (e < limits.curve_masks) {
      file.curve_masks.push_back(mask);
    } else {
      ++read.curve_entries_left_out;
    }
  }
}

void read_converter_items(TextReader& in, CircuitFile& file) {
  const short n = read_number(in);
  for (int row = 0; row < kAnalysisRows && !in.at_end(); ++row) {
    auto& entries = file.analysis_rows.emplace_back();
    for (int e = 0; e <= n && !in.at_end(); ++e) in.read_line(entries.emplace_back());
  }
  const short s = read_number(in);
  for (int e = 0; e <= s && !in.at_end(); ++e) in.read_line(file.spare.emplace_back());
}

// The decimal digits of n appended to out, written in place.
void append_int(std::string& out, long n) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, written.ptr);
}

// circuit_number_form's text appended to out.
void append_number_form(std::string& out, int n) {
  if (n >= 0) out += ' ';
  append_int(out, n);
  out += ' ';
}

// The file's text, built in one string: each line and its CR LF appended where the
// text ends, numbers written in place.
class Lines {
 public:
  void text(std::string_view t) {
    out_ += t;
    end_line();
  }
  void number(int n) {
    append_number_form(out_, n);
    end_line();
  }
  // A line built field by field: the fields are appended to line(), then end_line().
  std::string& line() { return out_; }
  void end_line() { out_ += "\r\n"; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// A list as its number line (the last entry's index) and one text line per entry.
void write_list(Lines& out, const std::vector<std::string>& entries) {
  out.number(static_cast<int>(entries.size()) - 1);
  for (const std::string& t : entries) out.text(t);
}

}  // namespace

CircuitRead read_circuit_file(TextReader& in, CircuitPart part, const CircuitReadLimits& limits,
                              CircuitPlacementText* placement_text) {
  CircuitRead read;
  for (std::size_t i = 0; i < kCircuitHeader.size(); ++i) in.skip_field();
  in.read_field(read.file.library_name);
  read_components(in, limits, read.file, placement_text);
  read_labels(in, limits, read, placement_text);
  if (part == CircuitPart::kComponents) return read;
  read_analysis(in, limits, read);
  if (part == CircuitPart::kWhole) read_converter_items(in, read.file);
  return read;
}

std::string circuit_number_form(int n) {
  std::string text;
  append_number_form(text, n);
  return text;
}

std::string circuit_file_text(const CircuitFile& file) {
  Lines out;
  for (std::string_view line : kCircuitHeader) out.text(line);
  out.text(file.library_name);

  out.number(static_cast<int>(file.components.size()));
  for (const CircuitComponentRecord& c : file.components) {
    out.text(c.kind_name);
    std::string& line = out.line();
    for (const long n : {static_cast<long>(c.x), static_cast<long>(c.y), static_cast<long>(c.orientation),
                         static_cast<long>(c.last_pin)}) {
      append_int(line, n);
      line += ',';
    }
    for (int k = 0; k <= c.last_pin; ++k) {
      const auto index = static_cast<std::size_t>(k);
      append_int(line, index < c.nodes.size() ? static_cast<long>(c.nodes[index]) : 0L);
      line += ',';
    }
    line += c.text;
    out.end_line();
  }

  out.number(0);
  out.number(static_cast<int>(file.labels.size()));
  for (const CircuitLabelRecord& label : file.labels) {
    std::string& line = out.line();
    for (const int n : {label.x, label.y, label.node}) {
      append_number_form(line, n);
      line += ',';
    }
    line += label.text;
    out.end_line();
  }

  for (const auto& block : file.blocks) write_list(out, block);
  for (const std::string& letters : file.option_letters) out.text(letters);

  out.number(static_cast<int>(file.curve_table.size()) - 1);
  out.number(file.curve_table.empty() ? -1 : static_cast<int>(file.curve_table.front().size()) - 1);
  for (const auto& row : file.curve_table)
    for (const std::string& t : row) out.text(t);

  out.number(static_cast<int>(file.curve_masks.size()) - 1);
  for (int m : file.curve_masks) out.number(m);

  out.number(file.analysis_rows.empty() ? -1 : static_cast<int>(file.analysis_rows.front().size()) - 1);
  for (const auto& row : file.analysis_rows)
    for (const std::string& t : row) out.text(t);

  write_list(out, file.spare);

  out.text(kCircuitTrailer);
  out.text("");
  return out.take();
}

}  // namespace qlx::formats
