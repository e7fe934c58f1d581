// What ngspice 39 makes of the library's device parameters, model by model, and the
// values of its switch models. An ngspice .MODEL card names only the parameters that
// ngspice's model of that type and level knows; another library parameter becomes a
// comment line naming it and its value. A library holds 0 for what it does not give,
// while ngspice takes 0 literally, so a 0 is left out wherever ngspice's own default is
// not 0 (BV=0 would break a diode down at 0 V, PHI=0 is a fatal error), with a comment
// naming what was left out.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "exporter/element_rules.h"

namespace qlx::exporter {

// ngspice's device model behind a library card. MOS level 0 is the library's card
// without LEVEL, which ngspice reads as level 1 (the overlap capacitances are 0 on the
// card and written as capacitors instead).
enum class NgspiceModel { kDiode, kBipolar, kJfet, kMos1, kMos2, kMos3 };

// The model of a library model code (kModelCodeDiode, kModelCodeBipolar,
// kModelCodeMos, kModelCodeJfet) and the MOS model level 0..3; nullopt for any other
// code or level.
std::optional<NgspiceModel> ngspice_model(int kind_code, int mos_level);

// "diode model", "level 3 MOS model": the model as comments name it.
std::string_view ngspice_model_description(NgspiceModel model);

// How an ngspice card takes one library parameter, named as the cards label it
// without blanks and "=" ("BV", "UO").
enum class NgspiceParameterUse {
  kWrite,         // the model knows it and the value means what it says
  kLeaveOutZero,  // the value is 0 and ngspice's default is not: left out
  kComment,       // the model has no such parameter: a comment line instead
};
NgspiceParameterUse ngspice_parameter_use(NgspiceModel model, std::string_view name, float value);

// The parameters the model knows whose ngspice default is not 0 (in the library's card
// order), and every library parameter the model does not know.
std::span<const std::string_view> ngspice_zero_left_out(NgspiceModel model);
std::span<const std::string_view> ngspice_unknown_parameters(NgspiceModel model);

// The comment before a card whose zeros were left out, the names in card order:
// "* M1N4148: BV=0 left out, ngspice's default applies."
// "* IRF150: PHI=0, NSUB=0 left out, ngspice's defaults apply."
std::string zeros_left_out_comment(std::string_view model_name, std::span<const std::string> names);

// The comment that stands for a parameter the model does not know, with the value as
// the cards write it: "* IRF150: NFS=1E+010 is not a parameter of ngspice's level 1 MOS
// model."
std::string unknown_parameter_comment(std::string_view model_name, NgspiceModel model,
                                      std::string_view name, float value);

// ngspice's switch models take a threshold and a hysteresis: the switch closes above
// VT + VH and opens below VT - VH, so the on and off values of the other dialects give
// VT = (ON + OFF) / 2 and VH = |ON - OFF| / 2 (IT and IH for a current switch). RON
// and ROFF are those the other dialects' switches have without a value (1 ohm and
// 1 Mohm; ngspice's own ROFF would be 1 / GMIN).
struct NgspiceSwitchModel {
  float threshold = 0;   // VT or IT
  float hysteresis = 0;  // VH or IH
  float on_resistance = 1;
  float off_resistance = 1.0e6f;
};
NgspiceSwitchModel ngspice_switch_model(const SwitchThresholds& thresholds);

// The parameters of the card: "VT=1.05 VH=0.05 RON=1 ROFF=1E+006" for a voltage switch
// (type SW), "IT=... IH=... RON=1 ROFF=1E+006" for a current switch (type CSW).
std::string ngspice_switch_parameters(const NgspiceSwitchModel& model, bool voltage_controlled);

}  // namespace qlx::exporter
