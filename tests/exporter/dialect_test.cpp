// The dialect table: what every row must say for the decks that depend on it.
#include "exporter/dialect.h"

#include <gtest/gtest.h>

#include <set>

namespace qlx::exporter {
namespace {

TEST(Dialects, EveryRowSaysWhatItsDecksNeed) {
  std::set<int> numbers;
  for (const Dialect& d : dialects()) {
    SCOPED_TRACE(d.name);
    EXPECT_TRUE(numbers.insert(d.number).second) << "numbers are unique";
    EXPECT_TRUE(is_dialect_number(d.number));
    EXPECT_EQ(&dialect_for(d.number), &d);
    // A dialect without a construct says so in the deck.
    EXPECT_TRUE(d.switch_elements || !d.no_switch_comment.empty());
    EXPECT_TRUE(d.any_element_current || !d.no_dc_voltage_source.empty());
    EXPECT_FALSE(d.no_transient_current.empty());
    EXPECT_TRUE(d.opamp_diode_model.starts_with(".MODEL TDC D "));
    EXPECT_FALSE(d.noise_print_card.empty());
    EXPECT_TRUE(d.options_card.starts_with(".OPTIONS"));
    // Switch models need their type words; the temperature coefficients one form.
    EXPECT_TRUE(!d.switch_elements || (!d.voltage_switch_type.empty() && !d.current_switch_type.empty()));
    EXPECT_FALSE(d.rlc_temperature_models && d.rlc_temperature_parameters);
  }
  EXPECT_EQ(numbers, (std::set<int>{kBerkeleyDialect, kPSpiceDialect, kNgspiceDialect}));
  EXPECT_EQ(dialect_choices(), "1, spice or berkeley; 2 or pspice; 3 or ngspice");
  EXPECT_EQ(dialect_number("NGSPICE"), kNgspiceDialect);
  EXPECT_EQ(dialect_number("3"), kNgspiceDialect);
}

TEST(Dialects, ANumberWithoutADialectGivesTheFirst) {
  for (int number : {0, -1, 4, 99}) {
    EXPECT_FALSE(is_dialect_number(number)) << number;
    EXPECT_EQ(&dialect_for(number), &dialects().front()) << number;
  }
}

}  // namespace
}  // namespace qlx::exporter
