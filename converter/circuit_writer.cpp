/*
 * Turns the old settings groups and the converted component list into the text of the new circuit
 * file. fill_settings rearranges the old texts with the slash helpers, and its result still holds
 * old node numbers. renumber_settings replaces those in place from the circuit's numbering, so it
 * has to run after both fill_settings and the net numbering, and once only, since a second pass
 * would take nets for old nodes. write_circuit_file then sends components, labels and settings to
 * the writer in file order, and circuit_file_text does the same with a writer of its own.
 */
#include "converter/circuit_writer.h"

#include <algorithm>
#include <array>
#include <span>

#include "console/leading_number.h"
#include "console/text.h"
#include "converter/conversion.h"
#include "converter/net_numbering.h"
#include "formats/circuit_file.h"
#include "formats/element_classes.h"

namespace qlx::converter {

// The slash appears only between two non-empty texts: "1" and "2" give "1/2", "1" and "" give just
// "1".
std::string join_texts(std::string_view a, std::string_view u) {
  std::string out;
  out.reserve(a.size() + 1 + u.size());
  out.append(a);
  if (!a.empty() && !u.empty()) out += '/';
  out.append(u);
  return out;
}

namespace {

// The number of parts slash_split finds in the text: 1..3.
std::size_t slash_part_count(std::string_view t) {
  // One more than the slashes, so an empty text still counts as one part; the cap matches the
  // three views slash_views returns.
  return std::min<std::size_t>(static_cast<std::size_t>(std::count(t.begin(), t.end(), '/')) + 1, 3);
}

}  // namespace

// Swaps the first two parts when the second is not blank and drops trailing slashes: "A/B/C"
// becomes "B/A/C", "A//C" keeps its order, and "/B" becomes "B".
std::string reorder(std::string_view t) {
  const console::SlashViews parts = console::slash_views(t);
  std::array<std::string_view, 3> p = {console::trim_view(parts.part1), console::trim_view(parts.part2),
                                       console::trim_view(parts.part3)};
  if (!p[1].empty()) std::swap(p[0], p[1]);
  std::string out;
  out.reserve(t.size() + 3);
  for (std::string_view part : p) {
    out.append(part);
    out += '/';
  }
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

// A closing P, I, V or E is the quantity letter, and the character before it is dropped unseen as
// the separator: "4/0/V" gives "4/0" and "V". A lone letter leaves an empty expression; a text
// without such a letter is kept whole and gets "V".
std::pair<std::string, std::string> split_letter(std::string_view t) {
  if (!t.empty()) {
    char last = t.back();
    if (last == 'P' || last == 'I' || last == 'V' || last == 'E') {
      std::string expression = t.size() < 2 ? std::string() : std::string(t.substr(0, t.size() - 2));
      return {expression, std::string(1, last)};
    }
  }
  return {std::string(t), "V"};
}

std::pair<std::string, std::string> split_range(std::string_view t) {
  std::size_t first = t.find('/');
  // Without the check for npos, first + 1 would wrap to 0 and the search would start over.
  std::size_t second = first == std::string_view::npos ? first : t.find('/', first + 1);
  // The cut is at the second slash, so "0/5/1/2" gives "0/5" and "1/2". With fewer than two
  // slashes both curves share the whole text.
  if (second == std::string_view::npos) return {std::string(t), std::string(t)};
  return {std::string(t.substr(0, second)), std::string(t.substr(second + 1))};
}

std::string renumber_expression(const Circuit& circuit, std::string_view t) {
  const console::SlashViews parts = console::slash_views(t);
  const std::array<std::string_view, 3> p = {parts.part1, parts.part2, parts.part3};
  // The appended "/" only ends the last part the text has: "4/0" has two parts.
  std::string out;
  const std::size_t count = slash_part_count(t);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += '/';
    append_renumbered_node(out, circuit, p[i]);
  }
  return out;
}

OutputSettings fill_settings(const OldSettings& old) {
  const auto& F = old.first;
  const auto& S = old.second;
  const auto& T = old.third;
  const auto& O = old.optional;
  OutputSettings out;

  out.transient = {T[0], T[1], T[2], T[21], reorder(T[13]), "", O[3], O[4]};

  // Exactly one of E, F and G follows the fixed letters; an unknown T[9] falls back to E, as "Z"
  // does.
  out.transient_letters = "BXY";
  if (T[9] == "Z") {
    out.transient_letters += "E";
  } else if (T[9] == "R") {
    out.transient_letters += "F";
  } else if (T[9] == "L") {
    out.transient_letters += "G";
  } else {
    out.transient_letters += "E";
  }
  if (T[12] == "Y") out.transient_letters += "J";
  if (console::leading_double(O[2]) != 0.0) out.transient_letters += "I";

  auto curve = [](const std::string& letter_item, const std::string& range) {
    auto [expression, letter] = split_letter(letter_item);
    return std::array<std::string, 4>{letter, expression, range, ""};
  };
  auto same = [](const std::array<std::string, 4>& a, const std::array<std::string, 4>& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  };
  auto [r1, r2] = split_range(T[5]);
  out.curves[0] = curve(T[3], r1);
  out.curves[1] = curve(T[4], r2);
  // q is the slot where the second pair starts. When the first two curves agree in letter,
  // expression and range, it is 1 and the repeat in slot 1 is overwritten.
  std::size_t q = same(out.curves[1], out.curves[0]) ? 1 : 2;
  auto [r3, r4] = split_range(T[8]);
  out.curves[q] = curve(T[6], r3);
  out.curves[q + 1] = curve(T[7], r4);
  // The second pair is compared only within itself, and a repeat is blanked so that
  // renumber_settings skips its empty expression. From here q is the number of curves kept, 2 to
  // 4.
  if (same(out.curves[q + 1], out.curves[q])) {
    out.curves[q + 1][0].clear();
    out.curves[q + 1][1].clear();
    out.curves[q + 1][2].clear();
    q += 1;
  } else {
    q += 2;
  }
  // One low bit per kept curve: q = 3 gives 8 - 1 = 7, bits 0 to 2. This relies on the kept curves
  // filling the slots from 0 without gaps.
  out.curve_masks = {0, (1 << q) - 1, 0, 0};

  out.analysis_rows[0] = {"D", T[14], "", "", "", ""};

  out.ac_letters = "BEHXYZ";
  if (F[19] == "Y") out.ac_letters += "O";
  if (F[20] == "Y") out.ac_letters += "Q";
  if (F[21] == "Y") out.ac_letters += "T";
  out.ac_letters += F[11] == "A" ? "U" : "V";

  // Each pair is joined with the higher-numbered item first. Entries 7 and 8, from F[8] and F[9],
  // are node numbers that renumber_settings finds by index, so moving them means changing it too.
  out.ac = {join_texts(F[1], F[0]), join_texts(F[3], F[2]), "", "", "",
            join_texts(F[5], F[4]), join_texts(F[7], F[6]), F[8], F[9], F[10], reorder(F[12])};
  out.analysis_rows[1] = {"D", F[13], "", "", "", ""};

  out.dc_letters = "BXY";
  // Entries 5 and 7, from S[3] and S[4], are the node numbers renumber_settings looks for at these
  // positions.
  out.dc = {"NONE", "NONE", "NONE", S[0], S[2], S[3], S[1], S[4], "", reorder(S[8])};
  out.analysis_rows[2] = {"D", S[9], "", "", "", ""};
  return out;
}

void renumber_settings(const Circuit& circuit, OutputSettings& settings) {
  for (std::size_t c = 0; c < 4; ++c) {
    // Blank expressions belong to unused or repeated curves and stay blank.
    std::string& expression = settings.curves[c][1];
    if (!expression.empty()) expression = renumber_expression(circuit, expression);
  }
  settings.ac[7] = renumber_node_text(circuit, settings.ac[7]);
  settings.ac[8] = renumber_node_text(circuit, settings.ac[8]);
  settings.dc[5] = renumber_node_text(circuit, settings.dc[5]);
  settings.dc[7] = renumber_node_text(circuit, settings.dc[7]);
}

// The library name comes from the circuit's old settings, while the analysis part comes from `s`
// alone. Each count goes out ahead of its records and must equal the number that follow.
void write_circuit_file(const KindTable& kinds, const Circuit& circuit, const OutputSettings& s,
                        formats::CircuitFileWriter& out, formats::CircuitFile& analysis) {
  out.start(circuit.settings.library_name);
  out.component_count(static_cast<int>(circuit.components.size()));
  // The pin net table has one entry per component once the nets are numbered; before
  // that every node is written as 0. The bounds are taken once: the writer's stores
  // could alias any object, so a bound read in the loop would be read again per record.
  const std::span<const Component> components(circuit.components);
  const std::size_t numbered = std::min(circuit.pin_nets.size(), components.size());
  const PinNets* nets = circuit.pin_nets.data();
  for (std::size_t i = 0; i < components.size(); ++i) {
    const Component& c = components[i];
    const KindFacts& kind = kinds[c.kind];
    const std::span<const int> pin_nets = i < numbered ? std::span<const int>(nets[i].begin(), nets[i].end())
                                                       : std::span<const int>();
    out.component(kind.name_line, kind.name, c.x, c.y, c.orientation, kind.last_pin, pin_nets, c.text);
  }
  out.label_count(static_cast<int>(circuit.labels.size()));
  for (const NodeLabel& label : circuit.labels) out.label(label.x, label.y, label.net, label.text);

  // The analysis part is filled in place: its lists keep their entries' buffers.
  analysis.blocks[formats::kTransientBlock].assign(s.transient.begin(), s.transient.end());
  analysis.blocks[formats::kAcBlock].assign(s.ac.begin(), s.ac.end());
  analysis.blocks[formats::kDcBlock].assign(s.dc.begin(), s.dc.end());
  analysis.option_letters = {s.transient_letters, s.ac_letters, s.dc_letters};
  // Row f of the file's curve table holds field f of every curve.
  analysis.curve_table.resize(formats::kCurveFields);
  for (std::size_t f = 0; f < analysis.curve_table.size(); ++f) {
    analysis.curve_table[f].resize(s.curves.size());
    // The indices trade places: the expression of curve 2, curves[2][1], lands in
    // curve_table[1][2].
    for (std::size_t c = 0; c < s.curves.size(); ++c) analysis.curve_table[f][c] = s.curves[c][f];
  }
  analysis.curve_masks.assign(s.curve_masks.begin(), s.curve_masks.end());
  analysis.analysis_rows.resize(s.analysis_rows.size());
  for (std::size_t r = 0; r < s.analysis_rows.size(); ++r)
    analysis.analysis_rows[r].assign(s.analysis_rows[r].begin(), s.analysis_rows[r].end());
  analysis.spare.assign(formats::kSpareEntries, "");
  out.analysis(analysis);
}

std::string circuit_file_text(const KindTable& kinds, const Circuit& circuit, const OutputSettings& settings) {
  formats::CircuitFileWriter out;
  formats::CircuitFile analysis;
  write_circuit_file(kinds, circuit, settings, out, analysis);
  // The text is copied into a string of its own because the writer ends with this function.
  return std::string(out.text());
}

}  // namespace qlx::converter
