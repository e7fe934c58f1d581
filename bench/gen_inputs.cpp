// Generates the benchmark inputs: the largest inputs the suite's formats allow.
//
//   gen_inputs COMPEDIT.QLX OUTDIR [--circuits N] [--sub-components N]
//
// writes, under OUTDIR:
//   lombarix/LIBRARY.BIG   a full old library: all 80 old RLC entries, all 600 name
//                          slots and every parameter pair of the 60164-byte buffer;
//   nuvotrex/OLD/          N old circuits C0001.NET .. (700 by default) of 500 records
//                          each, and the same LIBRARY.BIG for their value lookups;
//   nuvotrex/NEW/BIG.ALS   the alias index their model names resolve through;
//   veldrix/DATA/          BIG.CIR (500 stored components of every element class,
//                          model kinds alternating, 25 subcircuit placements, 50
//                          labels), the 25 circuits it places (SUB01.CIR .. SUB25.CIR,
//                          500 components each by default) and the full new library
//                          BIG.ALS, BIG.RLC, BIG.OPA .. BIG.POL, BIG.UTX.
//
// The kinds are taken from the installation's definitions file by element class, so
// the kind names and pin counts are those the programs read. Everything is
// deterministic: the same arguments give the same bytes.
#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/definitions.h"
#include "formats/library.h"
#include "formats/old_library.h"

namespace fs = std::filesystem;
namespace f = qlx::formats;

namespace {

constexpr std::string_view kLibrary = "BIG";
constexpr int kMaxComponents = 500;
constexpr int kMaxPlacements = 25;
constexpr int kMaxLabels = 50;
constexpr int kOldRecords = 500;

struct Options {
  std::string definitions;
  fs::path out;
  int circuits = 700;
  int sub_components = kMaxComponents;
};

// ---- Files --------------------------------------------------------------------------

// A text file that the suite writes: every line ends in CR LF.
struct TextFile {
  std::string bytes;
  void line(std::string_view text) {
    bytes += text;
    bytes += "\r\n";
  }
  // A number line: a leading blank or "-", the digits, one trailing blank.
  void number(int n) { line(number_form(n)); }
  static std::string number_form(int n) { return n < 0 ? fmt::format("{} ", n) : fmt::format(" {} ", n); }
};

bool write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "gen_inputs: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  return write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- Kinds of the installation --------------------------------------------------------

struct Kinds {
  f::ComponentDefinitions defs;
  // Kind number per element class 1..30 (the first kind of that class), 0 when none.
  std::array<int, 31> by_class{};

  std::string_view name(int element_class) const { return defs.kind_name(by_class[element_class]); }
  int pins(int element_class) const { return defs.kind_pins(by_class[element_class]).count; }
};

std::optional<Kinds> load_kinds(const std::string& definitions_file) {
  fs::path path(definitions_file);
  std::string dir = path.has_parent_path() ? path.parent_path().string() + "/" : std::string();
  std::int16_t io_error = 0;
  f::DefinitionsLoad load = f::load_definitions(dir, io_error);
  if (load.status != f::DefinitionsStatus::kOk) {
    std::fprintf(stderr, "gen_inputs: cannot read %s: %s\n", load.path.c_str(), load.error.c_str());
    return std::nullopt;
  }
  Kinds kinds;
  kinds.defs = std::move(load.definitions);
  for (int c = 1; c <= 30; ++c) {
    if (auto k = kinds.defs.find_kind_by_class(c)) kinds.by_class[static_cast<std::size_t>(c)] = *k;
  }
  for (int c = 1; c <= 30; ++c) {
    if (kinds.by_class[static_cast<std::size_t>(c)] == 0) {
      std::fprintf(stderr, "gen_inputs: the definitions have no kind of element class %d\n", c);
      return std::nullopt;
    }
  }
  return kinds;
}

// ---- Names of the libraries -----------------------------------------------------------

// The aliases of the new library, at most 8 characters: every second one begins with a
// digit or holds a "." so that the model name rule has work to do.
std::string alias_name(int kind, int record) {
  bool odd = record % 2 != 0;
  switch (kind) {
    case f::kOpa: return odd ? fmt::format("7{:02d}.OPA", record) : fmt::format("OPA{:02d}GEN", record);
    case f::kDio: return odd ? fmt::format("1N40{:02d}", record) : fmt::format("D{:02d}.FAST", record);
    case f::kBjt: return odd ? fmt::format("2N{:04d}", 2200 + record) : fmt::format("Q{:02d}.AMP", record);
    case f::kMos: return odd ? fmt::format("IRF{:03d}", 500 + record) : fmt::format("M{:02d}.LOW", record);
    case f::kJft: return odd ? fmt::format("2N{:04d}", 5400 + record) : fmt::format("J{:02d}.FET", record);
    case f::kPul: return fmt::format("CLK{:02d}{}", record, odd ? "NS" : "US");
    case f::kSin: return fmt::format("TONE{:02d}{}", record, odd ? "K" : "H");
    default: return fmt::format("POLY{:02d}{}", record, odd ? "A" : "B");
  }
}

// New RLC table names (4 characters) and values; the circuits use the names as texts.
std::string rlc_name(int entry) { return fmt::format("{}{:03d}", "RCLV"[entry % 4], entry); }
std::string rlc_value(int entry) {
  switch (entry % 4) {
    case 0: return fmt::format("{}.{}K", entry % 9 + 1, entry % 10);
    case 1: return fmt::format("{}N", 10 * (entry + 1));
    case 2: return fmt::format("{}U", entry + 1);
    default: return fmt::format("{}", 5 + entry % 10);
  }
}

// Old library texts, as long as their slots allow.
std::string old_rlc_name(int entry) { return fmt::format("{}{:02d}ALIASNAMEPART", "VRCL"[entry % 4], entry); }
std::string old_rlc_value(int entry) { return fmt::format("{}.{:013d}K", entry % 9 + 1, entry); }
constexpr std::array<std::string_view, f::kOldSections> kOldPrefixes = {"OPA", "DIO", "BJT", "MOS",
                                                                        "PUL", "SIN", "TRF", "POL"};
std::string old_record_name(int section, int record) {
  return fmt::format("{}{:05d}", kOldPrefixes[static_cast<std::size_t>(section)], record);
}

// ---- Parameter values -----------------------------------------------------------------

// A plausible, never zero value for parameter p of record r of a new parameter file.
float parameter_value(int kind, int p, int r) {
  double scale = 1.0 + r / 50.0;
  switch (kind) {
    case f::kPul: {
      // Initial, pulsed value, then rise start/end, fall start/end and period, in order.
      static constexpr std::array<double, 7> base = {0, 5, 1e-9, 2e-9, 12e-9, 13e-9, 40e-9};
      return static_cast<float>(p < 2 ? base[static_cast<std::size_t>(p)] + r % 3 : base[static_cast<std::size_t>(p)] * scale);
    }
    case f::kSin: {
      // Frequency, amplitude, offset, phase (-pi/2, 0, pi/2), source resistance (0 or 50).
      switch (p) {
        case 0: return static_cast<float>(1000.0 * (r + 1));
        case 1: return static_cast<float>(1 + r % 5);
        case 2: return static_cast<float>(r % 3) * 0.5f;
        case 3: return static_cast<float>((r % 3 - 1) * 1.5708);
        case 4: return r % 2 != 0 ? 50.0f : 0.0f;
        default: return 0.0f;
      }
    }
    case f::kPol: {
      // y = p0 + p1 x^p2 + p3 x^p4 + p5 x^p6; every third record has a non-whole
      // exponent; p7 the input operator, p8 the source kind 0..3.
      switch (p) {
        case 2: return 1.0f;
        case 4: return r % 3 == 2 ? 1.5f : 2.0f;
        case 6: return static_cast<float>(3 + r % 4);
        case 7: return r % 5 == 0 ? 1.0f : 0.0f;
        case 8: return static_cast<float>(r % 4);
        default: return static_cast<float>(0.1 * (p + 1) * scale);
      }
    }
    default:
      return static_cast<float>(1e-3 * (p + 1) * scale);
  }
}

// ---- Old library (lombarix, and nuvotrex's value lookups) ------------------------------

std::vector<std::uint8_t> old_library_image() {
  f::OldLibrary lib;
  for (int h = 0; h < static_cast<int>(f::kOldRlcEntries); ++h) {
    f::set_old_rlc_entry(lib, h, old_rlc_name(h), old_rlc_value(h));
  }
  for (int s = 0; s < f::kOldSections; ++s) {
    const f::OldSection& sec = f::kOldSectionTable[static_cast<std::size_t>(s)];
    for (int r = 0; r < sec.records; ++r) {
      f::set_old_record_name(lib, s, r, old_record_name(s, r));
      for (int p = 0; p < sec.parameters; ++p) {
        float value = static_cast<float>(1e-3 * (p + 1) * (1.0 + r / 100.0));
        if (s == f::kTransformerSection) {
          static constexpr std::array<float, 4> trf = {0.01f, 2.0f, 0.99f, 1.0f};
          value = trf[static_cast<std::size_t>(p)] * static_cast<float>(1.0 + r / 100.0);
          if (p == f::kTransformerCoupling) value = 0.95f + 0.0008f * static_cast<float>(r);
        }
        f::set_old_parameter(lib, s, r, p, {value, value / 2});
      }
    }
  }
  return f::build_old_library_image(lib);
}

// ---- New library (veldrix, and nuvotrex's alias index) ---------------------------------

f::AliasIndex new_alias_index() {
  f::AliasIndex index = f::blank_alias_index();
  f::write_alias_header(index);
  for (int k = 0; k < f::kModelKinds; ++k) {
    for (int r = 0; r < f::kRecordsPerKind; ++r) f::set_alias(index, k, r, alias_name(k, r));
  }
  return index;
}

bool write_new_library(const fs::path& dir) {
  std::string base = (dir / kLibrary).string();
  if (!f::write_alias_index(base + ".ALS", new_alias_index())) return false;
  f::RlcTable rlc;
  for (int h = 0; h < static_cast<int>(f::kRlcEntries); ++h) {
    f::set_rlc_entry(rlc, static_cast<std::size_t>(h), rlc_name(h), rlc_value(h));
  }
  if (!f::write_rlc_table(base + ".RLC", rlc)) return false;
  for (int k = 0; k < f::kModelKinds; ++k) {
    f::ParameterFile file(k);
    for (int p = 0; p < file.parameters(); ++p) {
      for (int r = 0; r < f::kRecordsPerKind; ++r) {
        float v = parameter_value(k, p, r);
        file.set(0, p, r, v);
        file.set(1, p, r, v / 2);
      }
    }
    std::string ext(f::kModelKindExtensions[static_cast<std::size_t>(k)]);
    if (!f::write_parameter_file(base + "." + ext, file)) return false;
  }
  return f::write_user_function_file(base + ".UTX", f::default_user_function_lines());
}

// ---- Circuit files (veldrix) ----------------------------------------------------------

// Element classes that look a model up, in an order where no two neighbours share a
// model kind (DIO, BJT, MOS, JFT, PUL, SIN, POL, OPA, BJT, MOS, JFT): every lookup
// finds another parameter file in the exporter's one-file cache.
constexpr std::array<int, 11> kModelClasses = {5, 6, 9, 25, 13, 17, 11, 19, 7, 8, 24};
constexpr std::array<int, 11> kModelKindOf = {f::kDio, f::kBjt, f::kMos, f::kJft, f::kPul, f::kSin,
                                              f::kPol, f::kOpa, f::kBjt, f::kMos, f::kJft};
// The classes without a model, taken in turn between the model classes.
constexpr std::array<int, 14> kPlainClasses = {1, 2, 3, 4, 10, 12, 15, 16, 21, 26, 27, 28, 29, 30};
// Classes the exporter does not store: one record of each per circuit, on top of the
// stored components.
constexpr std::array<int, 4> kUnstoredClasses = {14, 18, 20, 23};

struct CircuitPlan {
  std::string name;
  int components = kMaxComponents;  // stored components
  int placements = 0;               // class 22 records among them
  bool subcircuit = false;          // PIN labels and no placements
};

struct CircuitState {
  int counter = 0;  // per class, the number of components of that class so far
  std::array<int, 31> per_class{};
  std::vector<std::pair<int, int>> batteries;  // (positive node, negative node)
  std::vector<std::string> inductor_texts;
};

// The attribute text of the n-th component of a class.
std::string attribute_text(int element_class, int n, int model_record, CircuitState& st) {
  switch (element_class) {
    case 1: return n % 3 == 0 ? rlc_name(3 + 4 * (n % 10)) : fmt::format("{}", 5 + n % 10);
    case 2:
      switch (n % 4) {
        case 0: return fmt::format("{}K", 1 + n % 97);
        case 1: return rlc_name(4 * (n % 10));
        case 2: return fmt::format("{}K//{}", 1 + n % 47, 50 + 10 * (n % 7));
        default: return fmt::format("{}.{}MEG", n % 9 + 1, n % 10);
      }
    case 3: {
      // Every inductor has a text of its own, so the MUTUAL labels can name them.
      std::string text = n % 3 == 2 ? fmt::format("{}U//{}", 10 + n, 100 + n % 5) : fmt::format("{}U", 10 + n);
      st.inductor_texts.push_back(text);
      return text;
    }
    case 4: return n % 3 == 0 ? rlc_name(1 + 4 * (n % 10)) : fmt::format("{}N{}", 1 + n % 470, n % 3 == 2 ? "//-200" : "");
    case 10: return fmt::format("{}M/{}M/0.{}", 10 + n % 20, 1 + n % 9, 90 + n % 10);
    case 12:
      switch (n % 3) {
        case 0: return fmt::format("V{}/{}/-3", 1 + n % 9, 2 + n % 7);
        case 1: return fmt::format("I{}/{}/-6", 5 + n % 9, 1 + n % 4);
        default: return "T1U";
      }
    case 15: return fmt::format("{}/5E-10/{}", 1 + n % 9, 50 + 25 * (n % 3));
    case 16: return fmt::format("USRC{}", n);
    case 21: return fmt::format("{}M", 1 + n % 20);
    case 26: case 27: case 28: case 29: return fmt::format("{}", 2 + n % 50);
    case 30: return fmt::format("F{}", 7 + n % 4);
    default: break;
  }
  // The model classes: the alias of the record, or for every fifth one a name the
  // library does not hold.
  for (std::size_t m = 0; m < kModelClasses.size(); ++m) {
    if (kModelClasses[m] == element_class) {
      if (n % 5 == 4) return fmt::format("NOSUCH{}", n % 10);
      return alias_name(kModelKindOf[m], model_record);
    }
  }
  return {};
}

// A generated circuit file: 500 stored components, then the unstored records, labels
// and the analysis settings of a circuit that is analysed on its own.
std::string circuit_file(const Kinds& kinds, const CircuitPlan& plan, int seed) {
  CircuitState st;
  struct Record {
    int element_class;
    std::vector<int> nodes;
    std::string text;
  };
  std::vector<Record> records;
  constexpr int kNodes = 240;
  int placement_every = plan.placements > 0 ? plan.components / plan.placements : 0;
  int model_turn = 0, plain_turn = 0, placed = 0;
  for (int i = 0; i < plan.components; ++i) {
    int c;
    if (placement_every > 0 && i % placement_every == placement_every - 1 && placed < plan.placements) {
      c = 22;
    } else if (i % 2 == 0) {
      c = kModelClasses[static_cast<std::size_t>(model_turn++ % static_cast<int>(kModelClasses.size()))];
    } else {
      c = kPlainClasses[static_cast<std::size_t>(plain_turn++ % static_cast<int>(kPlainClasses.size()))];
    }
    int n = st.per_class[static_cast<std::size_t>(c)]++;
    Record rec{c, {}, {}};
    int pins = kinds.pins(c);
    int base = 1 + (i * 7 + seed) % kNodes;
    for (int k = 0; k < pins; ++k) rec.nodes.push_back(k == pins - 1 && pins > 1 && i % 3 == 0 ? 0 : 1 + (base + k) % kNodes);
    if (c == 1) {
      // Batteries: pin 1 is the negative end (ground), pin 2 the positive one.
      rec.nodes = {0, base};
      st.batteries.emplace_back(base, 0);
    }
    if ((c == 27 || c == 29) && !st.batteries.empty()) {
      // The control pair (pins 1 and 2) holds a battery, which controls the source.
      const auto& b = st.batteries[static_cast<std::size_t>(n) % st.batteries.size()];
      rec.nodes[0] = b.first;
      rec.nodes[1] = b.second;
    }
    if (c == 22) {
      rec.text = fmt::format("SUB{:02d}", ++placed);
    } else {
      int model_record = (n * 7 + seed) % f::kRecordsPerKind;
      rec.text = attribute_text(c, n, model_record, st);
    }
    records.push_back(std::move(rec));
  }
  for (int c : kUnstoredClasses) {
    // Written as the converter writes them: no pin nodes (P = -1).
    Record rec{c, {}, c == 23 ? "%A" : ""};
    records.push_back(std::move(rec));
  }

  TextFile out;
  out.line("1");
  out.line("Quoralinx III");
  out.line("Vextorine Devices");
  out.line(kLibrary);
  out.number(static_cast<int>(records.size()));
  int x = 0;
  for (const Record& rec : records) {
    out.line(kinds.name(rec.element_class));
    int pins = static_cast<int>(rec.nodes.size());
    std::string line = fmt::format("{},{},{},{},", 6 * (x % 80) + 6, 6 * (x / 80) * 3 + 6, x % 8, pins - 1);
    for (int node : rec.nodes) line += fmt::format("{},", node);
    line += rec.text;
    out.line(line);
    ++x;
  }
  out.number(0);

  // Labels: the PIN labels of a subcircuit, the input and output, mutual couplings of
  // inductor pairs, then named nets up to the 50 a circuit holds.
  std::vector<std::pair<int, std::string>> labels;
  if (plan.subcircuit) {
    for (int p = 1; p <= 8; ++p) labels.emplace_back(p * 11, fmt::format("PIN{}", p));
  }
  labels.emplace_back(st.batteries.empty() ? 1 : st.batteries[0].first, "IN");
  labels.emplace_back(2, "OUT");
  for (std::size_t m = 0; m + 1 < st.inductor_texts.size() && labels.size() < 30; m += 2) {
    labels.emplace_back(-1, fmt::format("MUTUAL:{}/{}/0.{}", st.inductor_texts[m], st.inductor_texts[m + 1], 90 + m % 10));
  }
  for (int k = 0; labels.size() < static_cast<std::size_t>(kMaxLabels); ++k) {
    labels.emplace_back(3 + 4 * k, fmt::format("NET{}", k));
  }
  out.number(static_cast<int>(labels.size()));
  for (std::size_t k = 0; k < labels.size(); ++k) {
    out.line(fmt::format("{},{},{},{}", TextFile::number_form(6 * static_cast<int>(k) + 6), TextFile::number_form(600),
                         TextFile::number_form(labels[k].first), labels[k].second));
  }

  // Analysis settings: the transient, AC and DC blocks, option letters, curve table and
  // masks, with the AC input on the IN label and both DC sweeps on batteries.
  int in_node = labels[plan.subcircuit ? 8 : 0].first;
  int dc1 = st.batteries.size() > 1 ? st.batteries[1].first : in_node;
  out.number(7);
  for (std::string_view e : {"0", "10U/10N", "0", "0.001", "27", "0", "1E-6", "0"}) out.line(e);
  out.number(10);
  for (std::string e : {std::string("1MEG/10"), std::string("0"), std::string("0"), std::string("0"),
                        std::string("0"), std::string("0"), std::string("0"), std::string("IN"),
                        std::string("2"), std::string("20"), std::string("27")}) {
    out.line(e);
  }
  out.number(9);
  for (std::string e : {std::string("0/10"), std::string("1"), fmt::format("{}/0", dc1), std::string("0/5"),
                        std::string("0.1"), fmt::format("{}/0", in_node), std::string("0"), std::string("2/0/V"),
                        std::string("0"), std::string("27/50")}) {
    out.line(e);
  }
  out.line("BXYE");
  out.line("BEHXYZV");
  out.line("BXY");
  out.number(3);
  out.number(9);
  for (int row = 0; row < 4; ++row) {
    for (int e = 0; e < 10; ++e) {
      switch (row) {
        case 0: out.line(e < 4 ? "V" : ""); break;
        case 1: out.line(e < 4 ? fmt::format("{}/0", 2 + e) : ""); break;
        case 2: out.line(e < 4 ? "10/0" : ""); break;
        default: out.line(""); break;
      }
    }
  }
  out.number(3);
  for (int m : {0, 15, 0, 0}) out.number(m);
  return out.bytes;
}

// ---- Old circuit files (nuvotrex) ------------------------------------------------------

// The classes of the two-pin and four-pin parts of an old circuit, in turn.
constexpr std::array<int, 15> kOldPartClasses = {2, 5, 4, 13, 1, 3, 17, 10, 2, 11, 16, 12, 24, 15, 25};

// One old circuit of 500 records: 50 labels, every class of the old format, and a
// wire piece after every part so that the parts form chains. The running total of the
// converter's component list (records, plus the wires and ties the conversion adds,
// less the labels it removes) stays within its 500 entries.
std::string old_circuit_file(int index, std::string& error) {
  struct Old {
    std::string text;
    int code;
    int a, b;
    int position;
  };
  std::vector<Old> recs;
  auto pack = [](int first, int second) { return first * 150 + second; };
  auto node = [index](int k) { return 1 + (k * 13 + index) % 150; };
  int row = 0, col = 0;
  auto next_cell = [&row, &col]() {
    int pos = row * 100 + col;
    if (++col >= 80) {
      col = 0;
      row += 2;
    }
    return pos;
  };
  int part = 0, label = 0;
  int transistors = 0, opamps = 0, tie_pairs = 0, grounds = 0, ties = 0, subs = 0;
  // The plan of one block of 50 records: 5 labels first, then parts, each followed by
  // a wire piece, with the transistors, op-amps, tie pairs, grounds, ties and a
  // subcircuit placement spread over the blocks.
  for (int block = 0; block < 10; ++block) {
    int in_block = 0;
    auto add = [&](Old rec) {
      recs.push_back(std::move(rec));
      ++in_block;
    };
    for (int l = 0; l < 5; ++l, ++label) {
      static constexpr std::array<std::string_view, 6> named = {"A", "B", "C", "D", "IN", "OUT"};
      std::string text = label < 6 ? std::string(named[static_cast<std::size_t>(label)]) : fmt::format("N{}", label);
      int pos = recs.empty() ? 0 : recs.back().position;
      add({text, 2100, 0, 0, pos});
    }
    // Bipolar transistors, MOS transistors and op-amps take two extra wires each; MOS
    // ones also get a bulk tie; tie pairs make two ties of one record.
    if (transistors < 10) {
      static constexpr std::array<int, 10> cls = {6, 8, 7, 9, 6, 7, 8, 6, 9, 7};
      int c = cls[static_cast<std::size_t>(transistors)];
      std::string text = transistors % 2 == 0
                             ? alias_name(c >= 8 ? f::kMos : f::kBjt, (index + transistors) % 50)
                             : fmt::format("{}", (index + 3 * transistors) % 57);
      add({text, c * 100 + 30, pack(node(part), node(part + 1)), pack(node(part + 2), node(part + 3)), next_cell()});
      ++transistors;
      ++part;
    }
    if (opamps < 6 && block % 2 == 0) {
      std::string text = opamps % 2 == 0 ? alias_name(f::kOpa, (index + opamps) % 50) : fmt::format("{}", opamps * 9);
      add({text, 1930, pack(node(part), node(part + 1)), pack(node(part + 2), 0), next_cell()});
      ++opamps;
      ++part;
    }
    if (tie_pairs < 6 && block % 2 == 1) {
      int c1 = (row + 1) * 26 + tie_pairs, c2 = (row + 1) * 26 + 20 + tie_pairs;
      add({"", 2030, c1, c2, 0});
      ++tie_pairs;
    }
    while (in_block < 50) {
      int remaining = 50 - in_block;
      if (remaining == 1) {
        // The block's last record: a ground, a tie or a subcircuit placement in turn.
        switch (block % 3) {
          case 0: add({"", 1830, 0, 0, next_cell()}); ++grounds; break;
          case 1: add({fmt::format("T{}", ties % 3), 2330, 0, 0, next_cell()}); ++ties; break;
          default:
            add({fmt::format("SUB{:02d}", 1 + subs % 25), 2230, pack(node(part), node(part + 1)),
                 pack(node(part + 2), node(part + 3)), next_cell()});
            ++subs;
            break;
        }
        break;
      }
      int c = kOldPartClasses[static_cast<std::size_t>(part % static_cast<int>(kOldPartClasses.size()))];
      std::string text;
      int a = pack(node(part + 1), node(part));
      int b = pack(node(part + 2), node(part + 3));
      switch (c) {
        case 1:
          // Grounded batteries: a number, a value with a multiplier, or an old RLC alias.
          text = part % 3 == 0 ? old_rlc_name(4 * (part % 20)) : fmt::format("{}", 3 + part % 12);
          b = pack(node(part + 2), 0);
          break;
        case 2: text = part % 2 == 0 ? fmt::format("{}K", 1 + part % 99) : "\"10K, 1%\""; break;
        case 3: text = fmt::format("{}U", 1 + part % 50); break;
        case 4: text = fmt::format("{}N", 1 + part % 470); break;
        case 10: text = old_record_name(f::kTransformerSection, part % 50); break;
        case 12: text = fmt::format("V{}/{}/-3", 1 + part % 9, 2 + part % 7); break;
        case 15: text = "2/5E-10/50"; break;
        case 16: text = fmt::format("U{}", part); break;
        default: {
          int kind = c == 5 ? f::kDio : c == 13 ? f::kPul : c == 17 ? f::kSin : c == 11 ? f::kPol : f::kJft;
          text = part % 2 == 0 ? alias_name(kind, (index + part) % 50) : fmt::format("{}", (index + part) % 50);
          break;
        }
      }
      add({text, c * 100 + 30, a, b, next_cell()});
      ++part;
      add({"", 1430, 0, 0, next_cell()});
    }
  }

  // Check the running total the converter keeps, as it will count it.
  int total = 0, mos = 0;
  for (const Old& r : recs) {
    int c = r.code / 100;
    ++total;
    if (total > kMaxComponents) break;
    if (c == 21) --total;
    if (c >= 6 && c <= 9) total += 2;
    if (c == 8 || c == 9) ++mos;
    if (c == 19) total += 2;
    if (c == 20) total += 1;
  }
  total += mos + (mos > 0 ? 2 : 0);
  if (static_cast<int>(recs.size()) != kOldRecords || total > kMaxComponents) {
    error = fmt::format("old circuit {}: {} records, {} components after conversion", index, recs.size(), total);
    return {};
  }

  std::string out = fmt::format("{}\r\n", recs.size());
  for (const Old& r : recs) {
    std::string text = r.text.starts_with('"') ? r.text : fmt::format("\"{}\"", r.text);
    out += fmt::format("{},{},{},{},{}\r\n", text, r.code, r.a, r.b, r.position);
  }
  // First group (AC, 26 items): frequencies, points, nodes 1 and 2, accuracy, flags.
  out += "10,1MEG,1,2,a4,a5,,a7,1,2,20,A,27/50,AC13,x,x,x,x,x,Y,N,Y,,,,\r\n";
  // Second group (DC, 16 items): range, step, input and output nodes, temperature.
  out += "\"0/10\",s1,0.5,1,2,,,,25,DC9,,,,,,\r\n";
  // Third group (transient, 25 items): timing, four curves, ranges, tolerances.
  out += "t0,1U/100N,t2,\"2 V\",\"3/0 V\",10/0/5/-5\r\n4 I\r\n5 I\r\n1/0\r\n";
  out += "R,,,Y,1 / 2 / 3,TR14,,,,,,,0.001,,,\r\n";
  out += fmt::format("{}LIB\r\n", kLibrary);
  // Optional group (10 items).
  out += "o0,o1,1,1E-6,1E-3,,,,,\r\n";
  return out;
}

// ---- Main -------------------------------------------------------------------------------

std::optional<Options> parse_options(int argc, char** argv) {
  if (argc < 3) return std::nullopt;
  Options opt;
  opt.definitions = argv[1];
  opt.out = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string_view key = argv[i];
    int value = std::atoi(argv[i + 1]);
    if (key == "--circuits" && value > 0) {
      opt.circuits = value;
    } else if (key == "--sub-components" && value > 0 && value <= kMaxComponents) {
      opt.sub_components = value;
    } else {
      return std::nullopt;
    }
  }
  if ((argc - 3) % 2 != 0) return std::nullopt;
  return opt;
}

int run(const Options& opt) {
  std::optional<Kinds> kinds = load_kinds(opt.definitions);
  if (!kinds) return 1;

  fs::path lomb = opt.out / "lombarix";
  fs::path old_dir = opt.out / "nuvotrex" / "OLD";
  fs::path new_dir = opt.out / "nuvotrex" / "NEW";
  fs::path data = opt.out / "veldrix" / "DATA";
  for (const fs::path& d : {lomb, old_dir, new_dir, data}) fs::create_directories(d);

  std::vector<std::uint8_t> old_lib = old_library_image();
  std::string old_name = fmt::format("LIBRARY.{}", kLibrary);
  if (!write_bytes(lomb / old_name, old_lib) || !write_bytes(old_dir / old_name, old_lib)) return 1;

  if (!write_new_library(data)) return 1;
  if (!f::write_alias_index((new_dir / (std::string(kLibrary) + ".ALS")).string(), new_alias_index())) return 1;

  CircuitPlan main_plan{std::string(kLibrary), kMaxComponents, kMaxPlacements, false};
  if (!write_file(data / (main_plan.name + ".CIR"), circuit_file(*kinds, main_plan, 0))) return 1;
  for (int s = 1; s <= kMaxPlacements; ++s) {
    CircuitPlan sub{fmt::format("SUB{:02d}", s), opt.sub_components, 0, true};
    if (!write_file(data / (sub.name + ".CIR"), circuit_file(*kinds, sub, s))) return 1;
  }

  for (int c = 1; c <= opt.circuits; ++c) {
    std::string error;
    std::string text = old_circuit_file(c, error);
    if (!error.empty()) {
      std::fprintf(stderr, "gen_inputs: %s\n", error.c_str());
      return 1;
    }
    if (!write_file(old_dir / fmt::format("C{:04d}.NET", c), text)) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> opt = parse_options(argc, argv);
  if (!opt) {
    std::fprintf(stderr, "usage: gen_inputs COMPEDIT.QLX OUTDIR [--circuits N] [--sub-components N]\n");
    return 2;
  }
  return run(*opt);
}
