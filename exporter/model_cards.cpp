#include "exporter/model_cards.h"

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "console/leading_number.h"
#include "console/name_table.h"
#include "exporter/data/library.h"
#include "exporter/deck.h"
#include "exporter/element_rules.h"
#include "exporter/model_table.h"
#include "exporter/ngspice_models.h"
#include "exporter/spice_number.h"

namespace qlx::exporter {

namespace {

// A parameter's label, kept in a fixed width so that it is copied in one store.
struct CardLabel {
  static constexpr std::size_t kWidth = 12;
  char text[kWidth]{};
  std::size_t size = 0;
  consteval CardLabel(const char* label) {
    while (label[size] != '\0') {
      text[size] = label[size];
      ++size;
    }
  }
  std::string_view view() const { return {text, size}; }
};

// One labelled parameter of a card; a group ends where a new deck line may start.
struct CardParameter {
  CardLabel label;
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

// The parameter lists of a library card, in card order (one or two). A level 0 MOS
// card starts with its overlap capacitances as zeros (a literal text, not a list) and
// no LEVEL.
struct CardLists {
  std::array<std::span<const CardParameter>, 2> lists;
  std::size_t count = 1;
  const std::span<const CardParameter>* begin() const { return lists.data(); }
  const std::span<const CardParameter>* end() const { return lists.data() + count; }
};

CardLists card_lists(int kind_code, const formats::OptionSwitches& options) {
  switch (kind_code) {
    case kModelCodeDiode: return {{kDiodeCard}};
    case kModelCodeBipolar:
      if (options.extended_bjt_parameters != 0) return {{kBipolarShortCard, kBipolarExtension}, 2};
      return {{kBipolarShortCard}};
    case kModelCodeMos:
      if (options.mos_model_level == 0) return {{kMosCard}};
      return {{kMosOverlap, kMosCard}, 2};
    default: return {{kJfetCard}};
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

// Ends a group of a card whose parameters are limited to the simulator model's, unless
// every parameter of the group was left out: no empty continuation line is written.
void end_group_unless_bare(Deck& deck) {
  if (deck.line_buffer != "+ ") end_group(deck);
}

// Appends the parameters of the list to the line buffer, ending each group. A group's
// labels and values are put together in a buffer in fixed-width stores and appended at
// once.
void append_parameters(Deck& deck, const RecordValues& values, std::span<const CardParameter> card,
                       std::optional<NgspiceModel> model) {
  constexpr std::size_t kRoom = CardLabel::kWidth + kGTextSize;
  char text[8 * kRoom];
  char* end = text;
  auto append_text = [&] {
    deck.line_buffer.append(text, static_cast<std::size_t>(end - text));
    end = text;
  };
  for (const CardParameter& item : card) {
    const float value = values[item.parameter];
    if (writes_parameter(model, item.label.view(), value)) {
      if (static_cast<std::size_t>(text + sizeof text - end) < kRoom) append_text();
      std::memcpy(end, item.label.text, CardLabel::kWidth);
      end = deck.write_value(end + item.label.size, value);
    }
    if (item.end_of_group) {
      append_text();
      if (model)
        end_group_unless_bare(deck);
      else
        end_group(deck);
    }
  }
  append_text();
}

void append_library_parameters(Deck& deck, const LibraryTables& library, const ModelTableEntry& entry,
                               const formats::OptionSwitches& options, std::optional<NgspiceModel> model) {
  if (entry.kind_code == kModelCodeMos) {
    if (options.mos_model_level == 0) {
      // Level 0 writes the gate overlap capacitances as separate capacitors instead.
      deck.line_buffer += " CGSO= 0  CGBO= 0 CGDO = 0 ";
      end_group(deck);
    } else {
      deck.line_buffer += options.mos_model_level == 3 ? " LEVEL=3 " : " LEVEL=1 ";
    }
  }
  const RecordValues values(library, entry.record);
  for (std::span<const CardParameter> list : card_lists(entry.kind_code, options))
    append_parameters(deck, values, list, model);
}

// Before a card limited to the simulator model's parameters: a comment for each library
// parameter the model does not know, then one naming the zeros left out.
void write_left_out_comments(Deck& deck, const LibraryTables& library, const ModelTableEntry& entry,
                             const formats::OptionSwitches& options, NgspiceModel model) {
  std::vector<std::string> zeros;
  for (std::span<const CardParameter> list : card_lists(entry.kind_code, options)) {
    for (const CardParameter& item : list) {
      const float value = parameter(library, 0, item.parameter, entry.record);
      const std::string_view name = parameter_name(item.label.view());
      switch (ngspice_parameter_use(model, name, value)) {
        case NgspiceParameterUse::kComment:
          deck.write_text_line(unknown_parameter_comment(entry.model_name, model, name, value));
          break;
        case NgspiceParameterUse::kLeaveOutZero: zeros.emplace_back(name); break;
        case NgspiceParameterUse::kWrite: break;
      }
    }
  }
  if (!zeros.empty()) deck.write_text_line(zeros_left_out_comment(entry.model_name, zeros));
}

// Writes the card of a library model from the current parameter file: its comments,
// then the card line by line, each group ending where the folding left the buffer.
void write_library_card(Deck& deck, const LibraryTables& library, const ModelTableEntry& entry,
                        const formats::OptionSwitches& options, const Dialect& dialect) {
  const std::optional<NgspiceModel> model = limited_model(entry, options, dialect);
  if (model) write_left_out_comments(deck, library, entry, options, *model);
  std::string& line = deck.line_buffer;
  line.clear();
  if (line.capacity() < 2 * kDeckLineWidth) line.reserve(2 * kDeckLineWidth);
  line += ".MODEL ";
  line += entry.model_name;
  line += ' ';
  line += entry.type_text;
  line += dialect.model_card.open;
  append_library_parameters(deck, library, entry, options, model);
  line += dialect.model_card.close;
  deck.write_whole_line();
}

// The key of a card among the cards kept: the parameter file it is made from (none for
// a generated model), the kind and record, the type and name, and for a generated model
// its model text. The library's name is left out: the file stands for it.
std::string_view card_key(std::string& key, const void* parameters, const ModelTableEntry& entry,
                          std::string_view type, std::string_view model_text) {
  // A generated model's record is its place in the list, which its card does not show.
  const std::int16_t numbers[] = {entry.kind_code, entry.kind_code > 0 ? entry.record : std::int16_t{0}};
  const std::string_view name = entry.model_name;
  const std::size_t size = sizeof parameters + sizeof numbers + type.size() + 1 + name.size() + 1 + model_text.size();
  key.resize(size);
  char* out = key.data();
  auto put = [&](const void* bytes, std::size_t count) {
    if (count != 0) std::memcpy(out, bytes, count);
    out += count;
  };
  put(&parameters, sizeof parameters);
  put(numbers, sizeof numbers);
  for (std::string_view text : {type, name}) {
    put(text.data(), text.size());
    *out++ = '\n';
  }
  put(model_text.data(), model_text.size());
  return key;
}


// The number of the card of the key among the cards kept, a new one when the key is
// new.
std::uint32_t card_number(ModelTable& models, std::string_view key, const void* parameters,
                          const ModelTableEntry& entry, std::string_view type, std::uint32_t text_number) {
  const auto next = static_cast<std::uint32_t>(models.card_texts.size());
  const std::uint32_t number = models.card_index.find_or_add(key, next);
  if (number == next) {
    ModelCardText& card = models.card_texts.emplace_back();
    card.key_parameters = parameters;
    card.kind_code = entry.kind_code;
    card.record = entry.record;
    card.type_text = type;
    card.type_view = entry.type_text;
    card.model_name = entry.model_name;
    card.text_number = text_number;
  }
  return number;
}

bool same_type(const ModelCardText& card, const ModelTableEntry& entry) {
  return (card.type_view.data() == entry.type_text.data() && card.type_view.size() == entry.type_text.size()) ||
         console::same_key(card.type_text, entry.type_text);
}

// The number of a library model's card: the card its model had last when that card's
// key is the entry's (a model is written in definition after definition under the same
// name), else the card found by key.
std::uint32_t library_card_number(ModelTable& models, const ModelTableEntry& entry, const void* parameters) {
  std::uint32_t* last = nullptr;
  if (entry.positions < models.index.positions.size()) {
    last = &models.index.positions[entry.positions].card;
    if (*last < models.card_texts.size()) {
      const ModelCardText& card = models.card_texts[*last];
      if (card.key_parameters == parameters && card.kind_code == entry.kind_code && card.record == entry.record &&
          same_type(card, entry) && console::same_key(card.model_name, entry.model_name))
        return *last;
    }
  }
  const std::uint32_t number =
      card_number(models, card_key(models.card_key, parameters, entry, entry.type_text, {}), parameters, entry,
                  entry.type_text, UINT32_MAX);
  if (last != nullptr) *last = number;
  return number;
}

// Writes card `number` by `write_lines`, from the parameter file given (none for a
// generated model). The bytes it comes to are kept, and a card written again from the
// same file in the same line form writes them as they are.
template <class WriteLines>
void write_card(Deck& deck, ModelTable& models, std::uint32_t number, const void* parameters,
                WriteLines write_lines) {
  ModelCardText& card = models.card_texts[number];
  if (card.size != 0 && card.parameters == parameters && card.written_form == deck.line_form()) {
    deck.write_recorded(std::string_view(models.card_bytes).substr(card.offset, card.size));
    deck.line_buffer.clear();
    return;
  }
  // Written again (another file or line form): the new bytes go after the others.
  std::string& bytes = models.card_bytes;
  const std::size_t offset = bytes.size();
  card.size = 0;
  deck.record_lines(&bytes);
  write_lines();
  deck.record_lines(nullptr);
  if (deck.write_failed()) {
    bytes.resize(offset);
    return;
  }
  card.parameters = parameters;
  card.offset = static_cast<std::uint32_t>(offset);
  card.size = static_cast<std::uint32_t>(bytes.size() - offset);
  card.written_form = deck.line_form();
}

// The model text of a generated model; none for a record outside the list.
std::string_view generated_text(const ModelTable& models, const ModelTableEntry& entry) {
  const auto index = static_cast<std::size_t>(entry.record);
  return index < models.generated.size() ? std::string_view(models.generated[index].text) : "";
}

void append_generated_parameters(Deck& deck, const ModelTable& models, const ModelTableEntry& entry,
                                 const Dialect& dialect) {
  const std::string_view text = generated_text(models, entry);
  std::string& line = deck.line_buffer;
  if (entry.kind_code == kModelCodeVSwitch || entry.kind_code == kModelCodeISwitch) {
    const SwitchThresholds t = switch_thresholds(text.empty() ? text : text.substr(1));
    const bool voltage = entry.kind_code == kModelCodeVSwitch;
    if (dialect.switch_thresholds) {
      line += ' ';
      line += ngspice_switch_parameters(ngspice_switch_model(t), voltage);
      return;
    }
    const char letter = voltage ? 'V' : 'I';
    line += letter;
    line += "ON= ";
    append_g(line, static_cast<double>(t.on));
    line += ' ';
    line += letter;
    line += "OFF= ";
    append_g(line, static_cast<double>(t.off));
    return;
  }
  // Temperature models: R/, C/ or L/ followed by the coefficient in parts per million.
  const SlashViews parts = slash_views(text);
  deck.append_value("TC1=", static_cast<float>(spice_number(parts.part2) / 1000000.0));
}

// The type word of the card: a switch model's is the dialect's.
std::string_view type_text(const ModelTableEntry& entry, const Dialect& dialect) {
  if (entry.kind_code == kModelCodeVSwitch) return dialect.voltage_switch_type;
  if (entry.kind_code == kModelCodeISwitch) return dialect.current_switch_type;
  return entry.type_text;
}

// The number of a generated model's card: the card its model text had last when that
// card's key is the entry's (the text's number stands for the text), else the card
// found by key.
std::uint32_t generated_card_number(ModelTable& models, const ModelTableEntry& entry, std::string_view type) {
  const auto index = static_cast<std::size_t>(entry.record);
  const std::uint32_t text_number =
      index < models.generated.size() ? models.generated[index].text_number : UINT32_MAX;
  std::uint32_t* last = nullptr;
  if (text_number < models.generated_text_places.size()) {
    last = &models.generated_text_places[text_number].card;
    if (*last < models.card_texts.size()) {
      const ModelCardText& card = models.card_texts[*last];
      if (card.text_number == text_number && card.key_parameters == nullptr && card.kind_code == entry.kind_code &&
          console::same_key(card.type_text, type) && console::same_key(card.model_name, entry.model_name))
        return *last;
    }
  }
  const std::string_view key = card_key(models.card_key, nullptr, entry, type, generated_text(models, entry));
  const std::uint32_t number = card_number(models, key, nullptr, entry, type, text_number);
  if (last != nullptr) *last = number;
  return number;
}

// The card of a generated model, made from its model text.
void write_generated_card(Deck& deck, const ModelTable& models, const ModelTableEntry& entry,
                          const Dialect& dialect) {
  std::string& line = deck.line_buffer;
  line = ".MODEL ";
  line += entry.model_name;
  line += ' ';
  line += type_text(entry, dialect);
  line += dialect.model_card.open;
  append_generated_parameters(deck, models, entry, dialect);
  line += dialect.model_card.close;
  deck.write_whole_line();
}

}  // namespace

namespace {

// Makes the library current, then its parameter file of the model kind.
Status select_parameter_file(LibraryTables& library, std::string_view library_name, int kind) {
  if (Status selected = select_library(library, library_name); selected.is_failed()) return selected;
  return cache_parameter_file(library, kind);
}

// select_parameter_file where the library is the current one and the kind's file was
// loaded before, as for card after card of one definition: no Status is made; false
// where select_parameter_file must be asked.
bool make_file_current(LibraryTables& library, std::string_view library_name, int kind) {
  return console::same_key(library.library_name, library_name) && make_loaded_file_current(library, kind);
}

}  // namespace

void write_model_cards(Deck& deck, LibraryTables& library, ModelTable& models,
                       const formats::OptionSwitches& options, const Dialect& dialect) {
  ModelCardChoices choices{options.extended_bjt_parameters,    options.mos_model_level,
                           dialect.known_model_parameters_only, dialect.switch_thresholds,
                           std::string(dialect.model_card.open), std::string(dialect.model_card.close)};
  // The cards kept were made with other choices.
  if (choices != models.card_choices) {
    models.card_index.clear();
    models.card_texts.clear();
    models.card_bytes.clear();
    models.card_choices = std::move(choices);
  }
  // The library text of the entry whose file was made current last (none yet). Library
  // entries view their library among the model table's texts, each kept once, so the
  // same view is the same library; until another is selected, the parameter slots are
  // that library's.
  std::string_view current;
  for (const ModelTableEntry& entry : models.entries) {
    if (entry.kind_code > 0) {
      const bool same_library = current.data() != nullptr && entry.library.data() == current.data() &&
                                entry.library.size() == current.size();
      if (!(same_library ? make_slot_current(library, entry.kind_code)
                         : make_file_current(library, entry.library, entry.kind_code))) {
        const Status cached = select_parameter_file(library, entry.library, entry.kind_code);
        if (cached.is_failed()) {
          current = {};
          deck.library_failed(cached.file());
          deck.write_text_line("* Problems loading libraries!.");
          continue;
        }
      }
      current = entry.library;
      auto write_lines = [&] { write_library_card(deck, library, entry, options, dialect); };
      // Before the title nothing is kept: lines are written as they come.
      if (!deck.past_title()) {
        write_lines();
      } else {
        write_card(deck, models, library_card_number(models, entry, library.parameters), library.parameters,
                   write_lines);
      }
      continue;
    }
    auto write_lines = [&] { write_generated_card(deck, models, entry, dialect); };
    if (!deck.past_title()) {
      write_lines();
      continue;
    }
    write_card(deck, models, generated_card_number(models, entry, type_text(entry, dialect)), nullptr, write_lines);
  }
}

}  // namespace qlx::exporter
