#include "exporter/ngspice_models.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "exporter/deck.h"
#include "exporter/model_table.h"

namespace qlx::exporter {

namespace {

using Names = std::span<const std::string_view>;

// Per model: the library parameters ngspice 39's model does not know (its devhelp
// lists none of them), and those it knows whose default is not 0. Checked against
// ngspice 39: a 0 for N, VJ (diode), BF, NF, NR, BR, NE, NC, VJE, VJC, VJS (bipolar),
// PB (JFET), KP, TOX, UO (MOS levels 2, 3) stops convergence; PHI=0 and NSUB=0 are
// fatal errors; BV=0 breaks the diode down at 0 V. The others that are left out (M,
// EG, XTI, AF, FC, MJE, MJC, XCJC, RBM, VTO and BETA of the JFET, IS, MJ, MJSW, TPG,
// KAPPA) run with 0 but not as the library means a missing value.
// VAF, VAR, IKF, IKR, IRB and VTF stay: ngspice reads 0 there as "infinite", as
// it does when they are not given.
constexpr std::string_view kDiodeZero[] = {"IS", "N", "VJ", "M", "EG", "XTI", "AF", "FC", "BV"};

constexpr std::string_view kBipolarZero[] = {"IS",  "BF",  "NF", "NR",  "BR",  "MJE",
                                             "VJE", "MJC", "VJC", "VJS", "XTI", "EG",
                                             "AF",  "FC",  "NE",  "NC",  "RBM", "XCJC"};

constexpr std::string_view kJfetZero[] = {"VTO", "BETA", "PB", "IS", "AF", "FC"};

constexpr std::string_view kMosZero[] = {"KP",  "PHI",  "IS",  "PB", "MJ", "MJSW",
                                         "TOX", "NSUB", "UO",  "AF", "FC", "TPG"};
constexpr std::string_view kMos3Zero[] = {"KP",  "PHI", "IS",  "PB", "MJ",    "MJSW", "TOX",
                                          "NSUB", "UO", "KAPPA", "AF", "FC",  "TPG"};

constexpr std::string_view kMos1Unknown[] = {"NFS",   "XJ",  "VMAX",  "DELTA",
                                             "THETA", "ETA", "KAPPA", "XQC"};
constexpr std::string_view kMos2Unknown[] = {"THETA", "ETA", "KAPPA", "XQC"};
constexpr std::string_view kMos3Unknown[] = {"LAMBDA", "XQC"};

struct ModelRow {
  NgspiceModel model;
  std::string_view description;
  Names zero_left_out;
  Names unknown;
};

const std::array<ModelRow, 6> kModels = {{
    {NgspiceModel::kDiode, "diode model", kDiodeZero, Names{}},
    {NgspiceModel::kBipolar, "bipolar transistor model", kBipolarZero, Names{}},
    {NgspiceModel::kJfet, "junction FET model", kJfetZero, Names{}},
    {NgspiceModel::kMos1, "level 1 MOS model", kMosZero, kMos1Unknown},
    {NgspiceModel::kMos2, "level 2 MOS model", kMosZero, kMos2Unknown},
    {NgspiceModel::kMos3, "level 3 MOS model", kMos3Zero, kMos3Unknown},
}};

const ModelRow& row(NgspiceModel model) {
  return *std::find_if(kModels.begin(), kModels.end(),
                       [model](const ModelRow& r) { return r.model == model; });
}

bool holds(Names names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::optional<NgspiceModel> ngspice_model(int kind_code, int mos_level) {
  switch (kind_code) {
    case kModelCodeDiode: return NgspiceModel::kDiode;
    case kModelCodeBipolar: return NgspiceModel::kBipolar;
    case kModelCodeJfet: return NgspiceModel::kJfet;
    case kModelCodeMos:
      switch (mos_level) {
        case 0:
        case 1: return NgspiceModel::kMos1;
        case 2: return NgspiceModel::kMos2;
        case 3: return NgspiceModel::kMos3;
        default: return std::nullopt;
      }
    default: return std::nullopt;
  }
}

std::string_view ngspice_model_description(NgspiceModel model) { return row(model).description; }

std::span<const std::string_view> ngspice_zero_left_out(NgspiceModel model) {
  return row(model).zero_left_out;
}

std::span<const std::string_view> ngspice_unknown_parameters(NgspiceModel model) {
  return row(model).unknown;
}

NgspiceParameterUse ngspice_parameter_use(NgspiceModel model, std::string_view name, float value) {
  const ModelRow& r = row(model);
  if (holds(r.unknown, name)) return NgspiceParameterUse::kComment;
  if (value == 0 && holds(r.zero_left_out, name)) return NgspiceParameterUse::kLeaveOutZero;
  return NgspiceParameterUse::kWrite;
}

std::string zeros_left_out_comment(std::string_view model_name, std::span<const std::string> names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name + "=0";
  return fmt::format("* {}: {} left out, ngspice's default{} appl{}.", model_name, list,
                     names.size() > 1 ? "s" : "", names.size() > 1 ? "y" : "ies");
}

std::string unknown_parameter_comment(std::string_view model_name, NgspiceModel model,
                                      std::string_view name, float value) {
  return fmt::format("* {}: {}={} is not a parameter of ngspice's {}.", model_name, name,
                     format_g(value), ngspice_model_description(model));
}

NgspiceSwitchModel ngspice_switch_model(const SwitchThresholds& thresholds) {
  NgspiceSwitchModel model;
  model.threshold = (thresholds.on + thresholds.off) / 2;
  model.hysteresis = std::fabs(thresholds.on - thresholds.off) / 2;
  return model;
}

std::string ngspice_switch_parameters(const NgspiceSwitchModel& model, bool voltage_controlled) {
  const char letter = voltage_controlled ? 'V' : 'I';
  return fmt::format("{}T={} {}H={} RON={} ROFF={}", letter, format_g(model.threshold), letter,
                     format_g(model.hysteresis), format_g(model.on_resistance),
                     format_g(model.off_resistance));
}

}  // namespace qlx::exporter
