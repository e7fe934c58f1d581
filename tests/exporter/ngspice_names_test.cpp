#include "exporter/ngspice_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngspice_reference.h"

namespace qlx::exporter {
namespace {

TEST(NgspiceNames, FormKeepsLettersDigitsUnderscoreAndDot) {
  struct Case {
    std::string name, form;
  };
  const std::vector<Case> cases = {
      {"R10K", "R10K"},         {"L2.5M", "L2.5M"},     {"R_2", "R_2"},
      {"V-15", "V_15"},         {"V+5", "V_5"},         {"SV1/1.1", "SV1_1.1"},
      {"WI1/1.1/-3", "WI1_1.1__3"}, {"R1K,5%", "R1K_5_"}, {"R\"5\"\t\xE9", "R_5___"},
      {"RA(B)=C*D^E", "RA_B__C_D_E"}, {"M@[x]$#", "M__x___"}, {"D\xC3\xA9", "D__"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ngspice_name_form(c.name), c.form) << c.name;
    EXPECT_EQ(ngspice_reads_name(c.name), c.name == c.form) << c.name;
    EXPECT_TRUE(ngspice_reads_name(c.form)) << c.form;
  }
}

TEST(NgspiceNames, SameOriginalSameNameAndNoTwoAlike) {
  NgspiceNames names;
  struct Step {
    std::string original, name;
    bool changed, first;
  };
  const std::vector<Step> steps = {
      {"V-15", "V_15", true, true},
      {"V1", "V1", false, true},
      {"V-15", "V_15", true, false},    // named again on a .DC card: the same name
      {"v-15", "V_15", true, false},    // ngspice compares names ignoring case
      {"V+15", "V_15A", true, true},    // would be V_15 too
      {"V_15", "V_15AA", true, true},   // a name that reads, but another has its form
      {"v1", "V1", true, false},        // the original asked for as V1 first
      {"R10K", "R10K", false, true},
  };
  for (const Step& s : steps) {
    const NgspiceNames::Name got = names.name_for(s.original);
    EXPECT_EQ(got.name, s.name) << s.original;
    EXPECT_EQ(got.changed, s.changed) << s.original;
    EXPECT_EQ(got.first, s.first) << s.original;
  }
}

TEST(NgspiceNames, CommentGivesTheOriginal) {
  EXPECT_EQ(renamed_comment("V-15", "V_15"), "* V-15 is written V_15: ngspice cannot read that name.");
  // The reference deck that ngspice runs names its switches so.
  const auto deck = testing::reference_deck_lines("switch_rc.TR");
  for (const char* original : {"SV1/1.1", "WI1/1.1/-3"}) {
    NgspiceNames names;
    const NgspiceNames::Name n = names.name_for(original);
    EXPECT_TRUE(testing::deck_holds(deck, {renamed_comment(original, n.name)})) << original;
  }
}

}  // namespace
}  // namespace qlx::exporter
