#include "exporter/model_cards.h"

#include <span>
#include <string_view>

#include <fmt/format.h>

#include "console/leading_number.h"
#include "exporter/data/library.h"
#include "exporter/deck.h"
#include "exporter/element_rules.h"
#include "exporter/model_table.h"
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

void append_parameters(Deck& deck, const LibraryTables& library, std::span<const CardParameter> card, int record) {
  for (const CardParameter& item : card) {
    deck.append_value(item.label, parameter(library, 0, item.parameter, record));
    if (item.end_of_group) end_group(deck);
  }
}

void append_library_parameters(Deck& deck, const LibraryTables& library, const ModelTableEntry& entry,
                               const formats::OptionSwitches& options) {
  const int r = entry.record;
  switch (entry.kind_code) {
    case kModelCodeDiode: append_parameters(deck, library, kDiodeCard, r); break;
    case kModelCodeBipolar:
      append_parameters(deck, library, kBipolarShortCard, r);
      if (options.extended_bjt_parameters != 0) append_parameters(deck, library, kBipolarExtension, r);
      break;
    case kModelCodeMos:
      if (options.mos_model_level == 0) {
        // Level 0 writes the gate overlap capacitances as separate capacitors instead.
        deck.line_buffer += " CGSO= 0  CGBO= 0 CGDO = 0 ";
        end_group(deck);
      } else {
        deck.line_buffer += options.mos_model_level == 3 ? " LEVEL=3 " : " LEVEL=1 ";
        append_parameters(deck, library, kMosOverlap, r);
      }
      append_parameters(deck, library, kMosCard, r);
      break;
    default: append_parameters(deck, library, kJfetCard, r); break;
  }
}

void append_generated_parameters(Deck& deck, const ModelTable& models, const ModelTableEntry& entry) {
  const auto index = static_cast<std::size_t>(entry.record);
  const std::string text = index < models.generated.size() ? models.generated[index].text : "";
  if (entry.kind_code == kModelCodeVSwitch || entry.kind_code == kModelCodeISwitch) {
    const SwitchThresholds t = switch_thresholds(text.empty() ? text : text.substr(1));
    const bool voltage = entry.kind_code == kModelCodeVSwitch;
    deck.line_buffer += fmt::format("{}ON= {} {}OFF= {}", voltage ? 'V' : 'I', format_g(t.on),
                                   voltage ? 'V' : 'I', format_g(t.off));
    return;
  }
  // Temperature models: R/, C/ or L/ followed by the coefficient in parts per million.
  const SlashParts parts = slash_split(text);
  deck.append_value("TC1=", static_cast<float>(spice_number(parts.part2) / 1000000.0));
}

}  // namespace

void write_model_cards(Deck& deck, LibraryTables& library, const ModelTable& models,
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
    }
    deck.line_buffer = fmt::format(".MODEL {} {}", entry.model_name, entry.type_text);
    deck.line_buffer += brackets.open;
    if (entry.kind_code > 0)
      append_library_parameters(deck, library, entry, options);
    else
      append_generated_parameters(deck, models, entry);
    deck.line_buffer += brackets.close;
    deck.write_whole_line();
  }
}

}  // namespace qlx::exporter
