/*
 * Checks the helpers that fit SPICE cards to ngspice: the option names it accepts, the vector that
 * holds an element's current, and the save, noise and temperature lines. Expected texts are
 * literals or lines that a named reference deck must hold, so a change of format has to reach
 * those decks too.
 */
#include "exporter/ngspice_cards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngspice_reference.h"

namespace qlx::exporter {
namespace {

using testing::deck_holds;
using testing::reference_deck_lines;

// Names match whole and in any case: gmin passes as GMIN does, while GMINX and the empty name
// fail.
TEST(NgspiceCards, OptionsNgspiceKnows) {
  for (const char* name : {"GMIN", "RELTOL", "VNTOL", "gmin", "Abstol", "ITL1", "ITL4", "TNOM"}) {
    EXPECT_TRUE(ngspice_knows_option(name)) << name;
  }
  for (const char* name : {"LIMPTS", "ITL5", "ITL3", "limpts", "", "GMINX", "WIDTH"}) {
    EXPECT_FALSE(ngspice_knows_option(name)) << name;
  }
}

TEST(NgspiceCards, CurrentOfEachElement) {
  struct Case {
    const char* element;
    const char* vector;  // "" when ngspice has no current to print
    // True for the @name[parameter] form, a device parameter that ngspice records during a run
    // only when a save card names it.
    bool needs_save;
  };
  const Case cases[] = {
      {"V1", "I(V1)", false},   {"VSIG", "I(VSIG)", false}, {"L10M", "I(L10M)", false},
      {"EAMP", "I(EAMP)", false}, {"H1", "I(H1)", false},   {"R1K", "@R1K[i]", true},
      {"C1", "@C1[i]", true},   {"G1", "@G1[i]", true},     {"F1", "@F1[i]", true},
      {"I1M", "@I1M[c]", true}, {"r2", "@r2[i]", true},     {"D1", "", false},
      {"Q1", "", false},        {"X1", "", false},          {"", "", false},
  };
  for (const Case& c : cases) {
    const auto got = ngspice_current(c.element);
    ASSERT_EQ(got.has_value(), *c.vector != '\0') << c.element;
    if (got) {
      EXPECT_EQ(got->vector, c.vector);
      EXPECT_EQ(got->needs_save, c.needs_save) << c.element;
    }
  }
  const std::vector<std::string> saved = {"@R1K[i]", "@C1[i]"};
  EXPECT_EQ(ngspice_save_card(saved), ".SAVE ALL @R1K[i] @C1[i]");
}

TEST(NgspiceCards, NoiseAndTemperatureCardsAsTheReferenceDecksHoldThem) {
  EXPECT_TRUE(deck_holds(reference_deck_lines("divider_noise.AC"),
                         {ngspice_noise_card(" V(2) ", "V1", 10, "10", "1E5")}));
  EXPECT_EQ(ngspice_noise_card(" V(3,4) ", "VIN", 25, "100", "1E6"), ".NOISE  V(3,4)  VIN  DEC  25 100 1E6");

  const std::vector<std::string> three = {"0", "50", "100"};
  const std::vector<std::string> two = {"27", "127"};
  EXPECT_TRUE(deck_holds(reference_deck_lines("temp_list.AD"), ngspice_temperature_lines(three)));
  EXPECT_TRUE(deck_holds(reference_deck_lines("resistor_tc.DC"), ngspice_temperature_lines(two)));
  const std::vector<std::string> one = {"27"};
  EXPECT_EQ(ngspice_temperature_lines(one), std::vector<std::string>{".TEMP 27"});
  const std::vector<std::string> negative = {"-20", "0"};
  // Index 2 needs at least three lines, so two temperatures already give the loop form, while a
  // single one gives just a .TEMP card.
  EXPECT_EQ(ngspice_temperature_lines(negative)[2], "foreach temperature -20 0");
}

}  // namespace
}  // namespace qlx::exporter
