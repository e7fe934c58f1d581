// The element class table: the rows a new class must agree with, and the rows of the
// numbers without a class.
#include "formats/element_classes.h"

#include <gtest/gtest.h>

#include "formats/library.h"

namespace qlx::formats {
namespace {

TEST(ElementClasses, EveryRowIsConsistent) {
  for (int number = 1; number <= kLastClass; ++number) {
    SCOPED_TRACE(number);
    const ElementClassRow& row = element_class_row(number);
    EXPECT_EQ(row.number, number);
    if (row.no_pins) {
      // A class without pins never reaches the deck.
      EXPECT_EQ(row.naming, NamingRule::kUnnamed);
      EXPECT_EQ(row.handler, Handler::kNoModel);
      EXPECT_FALSE(row.maps_pins());
      continue;
    }
    // A named element has a letter (or takes it from its library record).
    const bool letter_from_rule = row.naming == NamingRule::kLibraryLetter || row.naming == NamingRule::kUnnamed;
    EXPECT_EQ(row.letter == '\0', letter_from_rule);
    // Only an element whose first two SPICE nodes are set can enter the branch table.
    EXPECT_TRUE(row.branch == Branch::kNever || row.maps_pins());
    // The handlers that write .MODEL cards know the card's kind and type.
    if (row.handler == Handler::kSemiconductor || row.handler == Handler::kMosTransistor) {
      EXPECT_TRUE(is_model_kind(row.model_kind));
      EXPECT_FALSE(row.model_type.empty());
    }
  }
}

TEST(ElementClasses, PinlessClassesAndNumbersWithoutAClass) {
  for (int number : {kClassWirePiece, kClassGround, kClassTiePair, kClassTie})
    EXPECT_TRUE(element_class_row(number).no_pins) << number;
  for (int number : {0, -1, kLastClass + 1, 999}) {
    const ElementClassRow& row = element_class_row(number);
    EXPECT_FALSE(row.no_pins) << number;
    EXPECT_EQ(row.handler, Handler::kNoModel) << number;
    EXPECT_EQ(row.model_kind, kNoModelKind) << number;
  }
}

}  // namespace
}  // namespace qlx::formats
