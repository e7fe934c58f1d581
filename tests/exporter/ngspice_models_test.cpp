/*
 * Pins down how library model cards are fitted to ngspice: which device model a code and level
 * select, and whether a parameter is written, left out as a zero or turned into a comment. One
 * test compares the parameter tables with what an installed ngspice reports through devhelp; the
 * others use fixed cases and reference decks. ModelCase links the two sides of that comparison,
 * with the enum value, the device name for devhelp and the card labels to ask about. Switch texts
 * pass through switch_thresholds and ngspice_switch_model before they become the parameter text of
 * a card.
 */
#include "exporter/ngspice_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "exporter/model_table.h"
#include "ngspice_reference.h"

namespace qlx::exporter {
namespace {

using testing::deck_holds;
using testing::reference_deck_lines;

// The parameters the library's cards name, per model kind, as the cards label them.
const std::vector<std::string> kDiodeParameters = {"IS", "RS", "N",  "TT", "CJO", "VJ", "M",
                                                   "EG", "XTI", "KF", "AF", "FC",  "BV"};
const std::vector<std::string> kBipolarParameters = {
    "IS",  "BF",  "NF",  "NR",  "BR",  "RB",  "RE",  "RC",  "CJE", "MJE", "VJE", "CJC",  "MJC", "VJC",
    "CJS", "VJS", "MJS", "TF",  "TR",  "XTB", "XTI", "EG",  "KF",  "AF",  "FC",  "VAF",  "VAR", "IKR",
    "NE",  "NC",  "IRB", "RBM", "VTF", "ITF", "XTF", "PTF", "ISE", "ISC", "IKF", "XCJC"};
// One list serves all three MOS levels, so it holds names that only some levels know: LAMBDA is
// written at level 1 but becomes a comment at level 3.
const std::vector<std::string> kMosParameters = {
    "CGSO", "CGBO", "CGDO", "VTO",  "KP",  "RD",  "RS",    "GAMMA", "LAMBDA", "PHI", "IS",
    "PB",   "RSH",  "CJ",   "MJ",   "CJSW", "MJSW", "JS",   "TOX",   "NSUB",   "NSS", "NFS",
    "XJ",   "LD",   "UO",   "VMAX", "DELTA", "THETA", "ETA", "KAPPA", "KF",    "AF",  "FC",
    "TPG",  "XQC"};
const std::vector<std::string> kJfetParameters = {"VTO", "BETA", "LAMBDA", "RD", "RS", "CGS",
                                                  "CGD", "PB",   "IS",     "KF", "AF", "FC"};

// The parameters pointer refers to one of the lists above, which live as long as the program; the
// three MOS rows share a list.
struct ModelCase {
  NgspiceModel model;
  const char* device;  // ngspice's name of the device, as devhelp takes it
  const std::vector<std::string>* parameters;
};
const ModelCase kModelCases[] = {
    {NgspiceModel::kDiode, "Diode", &kDiodeParameters},
    {NgspiceModel::kBipolar, "BJT", &kBipolarParameters},
    {NgspiceModel::kJfet, "JFET", &kJfetParameters},
    {NgspiceModel::kMos1, "Mos1", &kMosParameters},
    {NgspiceModel::kMos2, "Mos2", &kMosParameters},
    {NgspiceModel::kMos3, "Mos3", &kMosParameters},
};

// The cast to unsigned char matters because std::toupper is undefined for negative values, which a
// plain char can hold.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The model parameters ngspice's devhelp lists for a device, upper case; empty when
// ngspice cannot be run.
std::set<std::string> devhelp_model_parameters(const std::string& device) {
  // The process id and device name keep the directories of test processes running side by side,
  // and of successive devices, apart.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qlx_devhelp_" + std::to_string(::getpid()) + "_" + device);
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "commands") << "devhelp " << device << "\nquit\n"; }
  // The stream that wrote the commands was a temporary, so the file is already flushed and closed
  // when ngspice reads it. The -n option keeps a user's startup file from changing the result, and
  // -p makes ngspice take its commands from standard input.
  const std::string command = "ngspice -n -p < '" + (dir / "commands").string() + "' > '" +
                              (dir / "out").string() + "' 2>/dev/null";
  std::set<std::string> names;
  // A failed run leaves the set empty, which the caller's ASSERT_FALSE reports instead of taking
  // every parameter for an unknown one.
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(dir / "out");
    bool model_part = false;
    for (std::string line; std::getline(in, line);) {
      // rfind with position 0 tests for a prefix only. The two headings switch collection on and
      // off, so instance parameters do not count as model parameters.
      if (line.rfind("Model Parameters", 0) == 0) model_part = true;
      if (line.rfind("Instance Parameters", 0) == 0) model_part = false;
      std::istringstream words(line);
      std::string id, name, direction;
      // A row counts when its third word contains "in", so "inout" is taken and a pure "out" is
      // not: a card can only set parameters that accept input.
      if (model_part && words >> id >> name >> direction && direction.find("in") != std::string::npos)
        names.insert(upper(name));
    }
  }
  std::filesystem::remove_all(dir);
  return names;
}

// The level matters for MOS codes only in these cases: a bipolar code with level 3 is still the
// bipolar model. Level 4, resistors and voltage switches have no entry and give nullopt.
TEST(NgspiceModels, ModelOfEveryLibraryCard) {
  EXPECT_EQ(ngspice_model(kModelCodeDiode, 0), NgspiceModel::kDiode);
  EXPECT_EQ(ngspice_model(kModelCodeBipolar, 3), NgspiceModel::kBipolar);
  EXPECT_EQ(ngspice_model(kModelCodeJfet, 0), NgspiceModel::kJfet);
  EXPECT_EQ(ngspice_model(kModelCodeMos, 0), NgspiceModel::kMos1);  // no LEVEL: level 1
  EXPECT_EQ(ngspice_model(kModelCodeMos, 1), NgspiceModel::kMos1);
  EXPECT_EQ(ngspice_model(kModelCodeMos, 2), NgspiceModel::kMos2);
  EXPECT_EQ(ngspice_model(kModelCodeMos, 3), NgspiceModel::kMos3);
  EXPECT_EQ(ngspice_model(kModelCodeMos, 4), std::nullopt);
  EXPECT_EQ(ngspice_model(kModelCodeRes, 0), std::nullopt);
  EXPECT_EQ(ngspice_model(kModelCodeVSwitch, 0), std::nullopt);
}

// The table against ngspice itself: a library parameter is commented out exactly when
// ngspice's model does not list it, and every parameter left out as a zero is one the
// model knows.
TEST(NgspiceModels, UnknownParametersAreThoseNgspiceDoesNotList) {
  // Without ngspice there is nothing to compare with, so the test is skipped before any empty
  // devhelp result could count as a failure.
  if (std::system("command -v ngspice >/dev/null 2>&1") != 0) GTEST_SKIP() << "ngspice is not installed";
  for (const ModelCase& c : kModelCases) {
    const std::set<std::string> known = devhelp_model_parameters(c.device);
    ASSERT_FALSE(known.empty()) << c.device;
    for (const std::string& name : *c.parameters) {
      // The value 1 keeps the zero rule out of play, so the answer depends only on whether the
      // model knows the name.
      const bool commented = ngspice_parameter_use(c.model, name, 1.0f) == NgspiceParameterUse::kComment;
      EXPECT_EQ(commented, known.count(name) == 0) << c.device << " " << name;
    }
    // The loop above asks only about library names, so it would miss a misspelled or needless
    // entry in the unknown list; this one catches it.
    for (std::string_view name : ngspice_unknown_parameters(c.model)) {
      EXPECT_NE(std::find(c.parameters->begin(), c.parameters->end(), name), c.parameters->end())
          << c.device << " " << name << " is no library parameter";
    }
    for (std::string_view name : ngspice_zero_left_out(c.model)) {
      EXPECT_EQ(known.count(std::string(name)), 1u) << c.device << " " << name;
    }
  }
}

// An unknown name is a comment even when its value is zero: THETA=0 is commented at level 2 but
// written at level 3. A known zero is left out only where ngspice's own default differs, and a
// nonzero value of the same parameter is written, as with KAPPA=0.2.
TEST(NgspiceModels, ZerosWithAnotherDefaultAreLeftOut) {
  struct Case {
    NgspiceModel model;
    const char* name;
    float value;
    NgspiceParameterUse use;
  };
  const Case cases[] = {
      {NgspiceModel::kDiode, "BV", 0, NgspiceParameterUse::kLeaveOutZero},  // breakdown at 0 V
      {NgspiceModel::kDiode, "BV", 100, NgspiceParameterUse::kWrite},
      {NgspiceModel::kDiode, "VJ", 0, NgspiceParameterUse::kLeaveOutZero},
      {NgspiceModel::kDiode, "RS", 0, NgspiceParameterUse::kWrite},  // ngspice's default is 0
      {NgspiceModel::kDiode, "KF", 0, NgspiceParameterUse::kWrite},
      {NgspiceModel::kBipolar, "BR", 0, NgspiceParameterUse::kLeaveOutZero},
      {NgspiceModel::kBipolar, "VJE", 0, NgspiceParameterUse::kLeaveOutZero},
      {NgspiceModel::kBipolar, "VAF", 0, NgspiceParameterUse::kWrite},  // 0 is "infinite" there too
      {NgspiceModel::kBipolar, "CJS", 0, NgspiceParameterUse::kWrite},
      {NgspiceModel::kJfet, "PB", 0, NgspiceParameterUse::kLeaveOutZero},
      {NgspiceModel::kJfet, "LAMBDA", 0, NgspiceParameterUse::kWrite},
      {NgspiceModel::kMos1, "PHI", 0, NgspiceParameterUse::kLeaveOutZero},  // a fatal error
      {NgspiceModel::kMos1, "NSUB", 0, NgspiceParameterUse::kLeaveOutZero},
      {NgspiceModel::kMos1, "LAMBDA", 0, NgspiceParameterUse::kWrite},
      {NgspiceModel::kMos1, "NFS", 1e10f, NgspiceParameterUse::kComment},
      {NgspiceModel::kMos1, "XQC", 0, NgspiceParameterUse::kComment},
      {NgspiceModel::kMos2, "NFS", 1e10f, NgspiceParameterUse::kWrite},
      {NgspiceModel::kMos2, "THETA", 0, NgspiceParameterUse::kComment},
      {NgspiceModel::kMos3, "LAMBDA", 0.01f, NgspiceParameterUse::kComment},
      {NgspiceModel::kMos3, "KAPPA", 0, NgspiceParameterUse::kLeaveOutZero},
      {NgspiceModel::kMos3, "KAPPA", 0.2f, NgspiceParameterUse::kWrite},
      {NgspiceModel::kMos3, "THETA", 0, NgspiceParameterUse::kWrite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ngspice_parameter_use(c.model, c.name, c.value), c.use)
        << ngspice_model_description(c.model) << " " << c.name << "=" << c.value;
  }
}

// Zeros of one model share a single comment line, joined by commas, while an unknown parameter
// gets a line with its value in the deck's number format, so 1e10f reads 1E+010.
TEST(NgspiceModels, CommentsNameWhatIsLeftOut) {
  const std::vector<std::string> one = {"BV"};
  const std::vector<std::string> two = {"PHI", "NSUB"};
  EXPECT_EQ(zeros_left_out_comment("IRF150", two), "* IRF150: PHI=0, NSUB=0 left out, ngspice's defaults apply.");
  EXPECT_EQ(unknown_parameter_comment("IRF150", NgspiceModel::kMos1, "NFS", 1e10f),
            "* IRF150: NFS=1E+010 is not a parameter of ngspice's level 1 MOS model.");
  EXPECT_EQ(unknown_parameter_comment("M3", NgspiceModel::kMos3, "LAMBDA", 0.01f),
            "* M3: LAMBDA=0.01 is not a parameter of ngspice's level 3 MOS model.");
  // The reference deck that ngspice runs holds the comment of its diode card.
  EXPECT_TRUE(deck_holds(reference_deck_lines("diode_no_bv.DC"), {zeros_left_out_comment("M1N4148", one)}));
}

// ngspice switches on above threshold plus hysteresis and off below threshold minus hysteresis, so
// the threshold is the midpoint and the hysteresis half the distance. For 1/1.1 that is (1 + 1.1)
// / 2 = 1.05 and (1.1 - 1) / 2 = 0.05.
TEST(NgspiceModels, SwitchThresholdAndHysteresis) {
  struct Case {
    const char* text;  // the switch text after its V or I
    float threshold, hysteresis;
  };
  const Case cases[] = {
      {"1/1.1", 1.05f, 0.05f},      // on 1.1, off 1
      {"2/1", 0.95f, 0.05f},        // on 0.9 (10% below 1), off 1
      {"1/2/-3", 1.05e-3f, 5e-5f},  // 1 mA and 2 mA
      {"0/0", 0, 0},
  };
  for (const Case& c : cases) {
    const NgspiceSwitchModel m = ngspice_switch_model(switch_thresholds(c.text));
    // The tolerance is relative above 1 and stays at 1e-6 below it, so small and zero thresholds
    // do not ask for more than float arithmetic gives.
    EXPECT_NEAR(m.threshold, c.threshold, 1e-6f * std::max(1.0f, c.threshold)) << c.text;
    EXPECT_NEAR(m.hysteresis, c.hysteresis, 1e-6f) << c.text;
    // In 2/1 the on value 0.9 lies below the off value 1, so half of on minus off would be -0.05;
    // the hysteresis has to be the size of that distance.
    EXPECT_GE(m.hysteresis, 0) << c.text;
    EXPECT_EQ(m.on_resistance, 1.0f);
    EXPECT_EQ(m.off_resistance, 1.0e6f);
  }
  // The cards of the reference deck that ngspice runs, with its switches' texts.
  const auto deck = reference_deck_lines("switch_rc.TR");
  // The last argument selects the kind of control: true for the voltage-controlled SW card, false
  // for the current-controlled CSW card below.
  EXPECT_TRUE(deck_holds(deck, {".MODEL  MODS10 SW " + ngspice_switch_parameters(
                                    ngspice_switch_model(switch_thresholds("1/1.1")), true)}));
  EXPECT_TRUE(deck_holds(deck, {".MODEL  MODW11 CSW " + ngspice_switch_parameters(
                                    ngspice_switch_model(switch_thresholds("1/1.1/-3")), false)}));
}

}  // namespace
}  // namespace qlx::exporter
