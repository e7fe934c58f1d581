#include "exporter/model_cards.h"

#include <array>
#include <span>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "console/leading_number.h"
#include "exporter/data/library.h"
#include "exporter/deck.h"
#include "exporter/element_rules.h"
#include "exporter/model_table.h"
#include "exporter/ngspice_models.h"
#include "exporter/spice_number.h"

namespace qlx::exporter {

namespace {

// One labelled parameter of a card; a group ends where a new deck line may start.
struct CardParameter {
  std::string_view label;
  int parameter;
  bool end_of_group = false;
};

constexpr CardParameter kDiodeCard[] = {
    {" IS=", 0}, {"  RS=", 1}, {"  N=", 2}, {"  TT=", 3}, {"  CJO=", 4}, {"  VJ=", 5, true},
    {" M=", 6}, {"  EG=", 7}, {"  XTI=", 8}, {"  KF=", 9}, {"  AF=", 10}, {"  FC=", 11}, {"  BV=", 12},
};

constexpr CardParameter kBipolarShortCard[] = {
    {" IS=", 3},   {"  BF=", 0},   {"  NF=", 18},  {"  NR=", 19},  {"  BR=", 1, true},
    {" RB=", 7},   {"  RE=", 26},  {"  RC=", 8},   {"  CJE=", 6},  {"  MJE=", 14}, {"  VJE=", 15, true},
    {" CJC=", 5},  {"  MJC=", 12}, {"  VJC=", 13}, {"  CJS=", 16}, {"  VJS=", 34}, {"  MJS=", 35, true},
    {" TF=", 10},  {"  TR=", 11},  {"  XTB=", 2},  {"  XTI=", 36}, {"  EG=", 4},   {"  KF=", 37, true},
    {" AF=", 38},  {"  FC=", 39},
};

// The extended list continues group 5 after FC.
constexpr CardParameter kBipolarExtension[] = {
    {"  VAF=", 9},  {"  VAR=", 17},   {"  IKR=", 23}, {"  NE=", 24},  {"  NC=", 25, true},
    {" IRB=", 27},  {"  RBM=", 28},   {"  VTF=", 29}, {"  ITF=", 30}, {"  XTF=", 31, true},
    {" PTF=", 32},  {"  XCJC=", 33},  {"  ISE=", 20}, {"  ISC=", 21}, {"  IKF=", 22},
};

constexpr CardParameter kMosOverlap[] = {{"  CGSO=", 3}, {"  CGBO=", 4}, {"  CGDO=", 2, true}};

constexpr CardParameter kMosCard[] = {
    {" VTO=", 1},   {"  KP=", 0},     {"  RD=", 5},    {"  RS=", 6},    {"  GAMMA=", 15}, {"  LAMBDA=", 16, true},
    {" PHI=", 17},  {"  IS=", 18},    {"  PB=", 19},   {"  RSH=", 20},  {"  CJ=", 21},    {"  MJ=", 22},
    {"  CJSW=", 23, true},
    {" MJSW=", 24}, {"  JS=", 25},    {"  TOX=", 26},  {"  NSUB=", 27}, {"  NSS=", 28},   {"  NFS=", 29, true},
    {" XJ=", 30},   {"  LD=", 31},    {"  UO=", 32},   {"  VMAX=", 33}, {"  DELTA=", 34, true},
    {" THETA=", 35}, {"  ETA=", 36},  {"  KAPPA=", 37}, {"  KF=", 38},  {"  AF=", 39},    {"  FC=", 40, true},
    {" TPG=", 41},  {"  XQC=", 42},
};

constexpr CardParameter kJfetCard[] = {
    {" VTO=", 0}, {"  BETA=", 1}, {"  LAMBDA=", 2}, {"  RD=", 3}, {"  RS=", 4}, {"  CGS=", 5, true},
    {" CGD=", 6}, {"  PB=", 7},   {"  IS=", 8},     {"  KF=", 9}, {"  AF=", 10}, {"  FC=", 11},
};

// Ends a group: the line is written, and a group that starts a new deck line starts it
// as a "+ " continuation. A folded line leaves its own continuation, which the next
// group extends.
void end_group(Deck& deck) {
  deck.write_line();
  if (deck.line_buffer.empty()) deck.line_buffer = "+ ";
}

// The parameter lists of a library card, in card order. A level 0 MOS card starts with
// its overlap capacitances as zeros (a literal text, not a list) and no LEVEL.
std::vector<std::span<const CardParameter>> card_lists(int kind_code, const formats::OptionSwitches& options) {
  switch (kind_code) {
    case kModelCodeDiode: return {kDiodeCard};
    case kModelCodeBipolar:
      if (options.extended_bjt_parameters != 0) return {kBipolarShortCard, kBipolarExtension};
      return {kBipolarShortCard};
    case kModelCodeMos:
      if (options.mos_model_level == 0) return {kMosCard};
      return {kMosOverlap, kMosCard};
    default: return {kJfetCard};
  }
}

// "BV" of the label "  BV=", "CGDO" of " CGDO=".
std::string_view parameter_name(std::string_view label) {
  const std::size_t begin = label.find_first_not_of(' ');
  return label.substr(begin, label.find('=') - begin);
}

// The simulator model whose parameters a card of the dialect is limited to; none where
// the dialect writes every library parameter.
std::optional<NgspiceModel> limited_model(const ModelTableEntry& entry, const formats::OptionSwitches& options,
                                          const Dialect& dialect) {
  if (!dialect.known_model_parameters_only) return std::nullopt;
  return ngspice_model(entry.kind_code, options.mos_model_level);
}

bool writes_parameter(std::optional<NgspiceModel> model, std::string_view label, float value) {
  return !model || ngspice_parameter_use(*model, parameter_name(label), value) == NgspiceParameterUse::kWrite;
}

using Then = ModelCardStep::Then;

// The pieces of a card's line buffer: text is appended to the piece being made, and
// a piece ends where the writer ends a group or writes the card.
class CardPieces {
 public:
  explicit CardPieces(ModelCardText& card) : card_(card) {}
  std::string& text() { return piece_; }
  void then(Then next) {
    card_.steps.push_back({std::move(piece_), next});
    piece_.clear();
  }

 private:
  ModelCardText& card_;
  std::string piece_;
};

void append_parameters(Deck& deck, const LibraryTables& library, std::span<const CardParameter> card, int record,
                       std::optional<NgspiceModel> model, CardPieces& out) {
  for (const CardParameter& item : card) {
    const float value = parameter(library, 0, item.parameter, record);
    if (writes_parameter(model, item.label, value)) deck.append_value(out.text(), item.label, value);
    // A group whose every parameter was left out leaves no empty continuation line.
    if (item.end_of_group) out.then(model ? Then::kEndGroupUnlessBare : Then::kEndGroup);
  }
}

void append_library_parameters(Deck& deck, const LibraryTables& library, const ModelTableEntry& entry,
                               const formats::OptionSwitches& options, std::optional<NgspiceModel> model,
                               CardPieces& out) {
  if (entry.kind_code == kModelCodeMos) {
    if (options.mos_model_level == 0) {
      // Level 0 writes the gate overlap capacitances as separate capacitors instead.
      out.text() += " CGSO= 0  CGBO= 0 CGDO = 0 ";
      out.then(Then::kEndGroup);
    } else {
      out.text() += options.mos_model_level == 3 ? " LEVEL=3 " : " LEVEL=1 ";
    }
  }
  for (std::span<const CardParameter> list : card_lists(entry.kind_code, options))
    append_parameters(deck, library, list, entry.record, model, out);
}

// Before a card limited to the simulator model's parameters: a comment for each library
// parameter the model does not know, then one naming the zeros left out.
void left_out_comments(const LibraryTables& library, const ModelTableEntry& entry,
                       const formats::OptionSwitches& options, NgspiceModel model,
                       std::vector<std::string>& comments) {
  std::vector<std::string> zeros;
  for (std::span<const CardParameter> list : card_lists(entry.kind_code, options)) {
    for (const CardParameter& item : list) {
      const float value = parameter(library, 0, item.parameter, entry.record);
      const std::string_view name = parameter_name(item.label);
      switch (ngspice_parameter_use(model, name, value)) {
        case NgspiceParameterUse::kComment:
          comments.push_back(unknown_parameter_comment(entry.model_name, model, name, value));
          break;
        case NgspiceParameterUse::kLeaveOutZero: zeros.emplace_back(name); break;
        case NgspiceParameterUse::kWrite: break;
      }
    }
  }
  if (!zeros.empty()) comments.push_back(zeros_left_out_comment(entry.model_name, zeros));
}

// The card of a library model from the current parameter file.
ModelCardText library_card(Deck& deck, const LibraryTables& library, const ModelTableEntry& entry,
                           const formats::OptionSwitches& options, const Dialect& dialect) {
  ModelCardText card;
  card.parameters = library.parameters;
  const std::optional<NgspiceModel> model = limited_model(entry, options, dialect);
  if (model) left_out_comments(library, entry, options, *model, card.comments);
  CardPieces out(card);
  out.text() = fmt::format(".MODEL {} {}", entry.model_name, entry.type_text);
  out.text() += dialect.model_card.open;
  append_library_parameters(deck, library, entry, options, model, out);
  out.text() += dialect.model_card.close;
  out.then(Then::kWriteWhole);
  return card;
}

// What a library model's card depends on besides its parameter file: the entry, and
// the choices of the options and the dialect that shape a card.
std::string card_key(const ModelTableEntry& entry, const formats::OptionSwitches& options, const Dialect& dialect) {
  const std::array<int, 5> numbers = {entry.kind_code, entry.record, options.extended_bjt_parameters,
                                      options.mos_model_level, dialect.known_model_parameters_only ? 1 : 0};
  std::string key;
  for (std::string_view text : {std::string_view(entry.library), std::string_view(entry.model_name),
                                std::string_view(entry.type_text), dialect.model_card.open, dialect.model_card.close}) {
    key += text;
    key += '\n';
  }
  key.append(reinterpret_cast<const char*>(numbers.data()), sizeof numbers);
  return key;
}

void write_card_lines(Deck& deck, const ModelCardText& card) {
  for (const std::string& comment : card.comments) deck.write_text_line(comment);
  deck.line_buffer.clear();
  for (const ModelCardStep& step : card.steps) {
    if (deck.line_buffer.capacity() < 2 * kDeckLineWidth) deck.line_buffer.reserve(2 * kDeckLineWidth);
    deck.line_buffer += step.text;
    switch (step.then) {
      case Then::kNothing: break;
      case Then::kEndGroup: end_group(deck); break;
      case Then::kEndGroupUnlessBare:
        if (deck.line_buffer != "+ ") end_group(deck);
        break;
      case Then::kWriteWhole: deck.write_whole_line(); break;
    }
  }
}

// Writes the card: its comments, then each piece into the line buffer and what
// follows it. Whether a group ends is decided on the buffer as the folding left it.
// The bytes this comes to are kept with the card, and a card written again in the same
// line form writes them as they are.
void write_card(Deck& deck, ModelCardText& card) {
  const bool replayable = deck.past_title();
  if (replayable && !card.written.empty() && card.written_form == deck.line_form()) {
    deck.write_recorded(card.written);
    deck.line_buffer.clear();
    return;
  }
  std::string record;
  if (replayable) deck.record_lines(&record);
  write_card_lines(deck, card);
  deck.record_lines(nullptr);
  if (replayable && !deck.write_failed()) {
    card.written = std::move(record);
    card.written_form = deck.line_form();
  }
}

void append_generated_parameters(Deck& deck, const ModelTable& models, const ModelTableEntry& entry,
                                 const Dialect& dialect) {
  const auto index = static_cast<std::size_t>(entry.record);
  const std::string text = index < models.generated.size() ? models.generated[index].text : "";
  if (entry.kind_code == kModelCodeVSwitch || entry.kind_code == kModelCodeISwitch) {
    const SwitchThresholds t = switch_thresholds(text.empty() ? text : text.substr(1));
    const bool voltage = entry.kind_code == kModelCodeVSwitch;
    if (dialect.switch_thresholds) {
      deck.line_buffer += " " + ngspice_switch_parameters(ngspice_switch_model(t), voltage);
      return;
    }
    deck.line_buffer += fmt::format("{}ON= {} {}OFF= {}", voltage ? 'V' : 'I', format_g(t.on),
                                   voltage ? 'V' : 'I', format_g(t.off));
    return;
  }
  // Temperature models: R/, C/ or L/ followed by the coefficient in parts per million.
  const SlashParts parts = slash_split(text);
  deck.append_value("TC1=", static_cast<float>(spice_number(parts.part2) / 1000000.0));
}

// The type word of the card: a switch model's is the dialect's.
std::string_view type_text(const ModelTableEntry& entry, const Dialect& dialect) {
  if (entry.kind_code == kModelCodeVSwitch) return dialect.voltage_switch_type;
  if (entry.kind_code == kModelCodeISwitch) return dialect.current_switch_type;
  return entry.type_text;
}

}  // namespace

void write_model_cards(Deck& deck, LibraryTables& library, ModelTable& models,
                       const formats::OptionSwitches& options, const Dialect& dialect) {
  const Brackets& brackets = dialect.model_card;
  for (const ModelTableEntry& entry : models.entries) {
    if (entry.kind_code > 0) {
      Status cached = select_library(library, entry.library);
      if (cached.is_ok()) cached = cache_parameter_file(library, entry.kind_code);
      if (cached.is_failed()) {
        deck.library_failed(cached.file());
        deck.write_text_line("* Problems loading libraries!.");
        continue;
      }
      ModelCardText& card = models.card_texts[card_key(entry, options, dialect)];
      if (card.steps.empty() || card.parameters != library.parameters)
        card = library_card(deck, library, entry, options, dialect);
      write_card(deck, card);
      continue;
    }
    deck.line_buffer = fmt::format(".MODEL {} {}", entry.model_name, type_text(entry, dialect));
    deck.line_buffer += brackets.open;
    append_generated_parameters(deck, models, entry, dialect);
    deck.line_buffer += brackets.close;
    deck.write_whole_line();
  }
}

}  // namespace qlx::exporter
