#include "exporter/opamp_macro.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qlx::exporter {
namespace {

using Record = std::array<float, kOpaParameters>;

// p0 RIN, p1 gain, p2 ROUT, p3 VOS, p4 -, p5 second pole, p6 first pole, p7 slew rate,
// p8 offset current, p9 bias current, p10 -, p11 maximum output voltage.
Record record(float gain, float pole2, float pole1, float slew, float vmax) {
  return Record{1E6f, gain, 50.0f, 1E-3f, 0.0f, pole2, pole1, slew, 1E-8f, 5E-8f, 0.0f, vmax};
}

double relative_error(double value, double expected) {
  return std::fabs(value - expected) / std::fabs(expected);
}

TEST(OpampMacroValues, ElementValuesReproduceTheRecord) {
  struct Case {
    Record p;
    float vmax;
    bool reset;
  };
  const Case cases[] = {
      {record(2E5f, 1E6f, 5.0f, 5E5f, 15.0f), 15.0f, false},
      {record(1E5f, 1E6f, 10.0f, 1E6f, 30.0f), 30.0f, false},        // the limit itself stays
      {record(2E5f, 3E6f, 20.0f, 1.3E7f, 100000.0f), 15.0f, true},   // "not given" by the converter
      {record(3.16E4f, 1E7f, 100.0f, 2E7f, 30.5f), 15.0f, true},
      {record(1E6f, 5E5f, 1.0f, 1E5f, 12.0f), 12.0f, false},
      {record(5E3f, 2E7f, 2E3f, 5E7f, 5.0f), 5.0f, false},
  };
  constexpr double kTwoPi = 6.28318530717959;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gain " << c.p[1] << " vmax " << c.p[11]);
    const OpampMacroValues v = opamp_macro_values(c.p);
    EXPECT_EQ(v.vmax, c.vmax);
    EXPECT_EQ(v.vmax_reset, c.reset);
    // The two stages together give the open-loop gain.
    EXPECT_LT(relative_error(double(v.g1) * 1000.0 * double(v.g2) * 100000.0, c.p[1]), 1E-5);
    // 1 kilohm with C1 puts the second pole p5 on the clamped first stage, 100 kilohm
    // with C2 the dominant pole p6 on the second stage.
    EXPECT_LT(relative_error(1.0 / (kTwoPi * 1000.0 * double(v.c1)), c.p[5]), 1E-6);
    EXPECT_LT(relative_error(1.0 / (kTwoPi * 100000.0 * double(v.c2)), c.p[6]), 1E-6);
    // The clamped first stage lets G2 drive C2 at the slew rate.
    EXPECT_LT(relative_error(double(v.g2) * double(v.vmax), double(v.c2) * double(c.p[7])), 1E-6);
    // That largest current into 100 kilohm reaches the supplies, so the clamp diodes,
    // not the second stage, limit the output swing.
    EXPECT_GT(double(v.g2) * double(v.vmax) * 100000.0, double(v.vmax));
  }
}

// Single precision throughout; p5 = 1E6, p6 = 5, p7 = 5E5, vmax = 15, gain 2E5:
//   C1 = 1 / (1E6 * 6283.1853071795895) = 1.59155E-010
//   C2 = 1 / (5 * 628318.5307179589)     = 3.1831E-007
//   G2 = C2 * p7 / vmax = 0.159155 / 15  = 0.0106103
//   G1 = (2E5 / (G2 * 1E5)) / 1000 = 188.496 / 1000 = 0.188496
TEST(OpampMacroLines, BerkeleyModelKeepsItsSpacing) {
  const Record lm741{2E6f, 2E5f, 75.0f, 1E-3f, 0.0f, 1E6f, 5.0f, 5E5f, 2E-8f, 8E-8f, 0.0f, 15.0f};
  const std::vector<std::string> expected = {
      ".SUBCKT  OPLM741 3 2 6",
      "VOS  2  9  0.001",
      "IB1  9  0  8E-008",
      "IB2  3  0  8E-008",
      "IOS  9  0  1E-008",
      "RIN  9  3  2E+006",
      "G1  1  0 9 3  0.188496",
      "C1  1  0  1.59155E-010",
      "R1  1  0  1K",
      "D1  1  7 TDC",
      "D2  8  1  TDC",
      "G2  4  0 1 0  0.0106103",
      "C2  4  0  3.1831E-007",
      "R2  4  0  100K ",
      "D3  8  4  TDC",
      "D4  4  7  TDC ",
      "E3  5  0  4  0   1",
      "R3  5  6  75",
      "VCC  7  0  15",
      "VEE  0  8  15",
      ".MODEL TDC D IS=1E-14  CJO=0  TT=0 ",
      ".ENDS",
  };
  EXPECT_EQ(opamp_macro_lines("LM741", lm741, dialect_for(1)), expected);
}

// p5 = 3E6, p6 = 20, p7 = 1.3E7, vmax 100000 reset to 15, gain 2E5:
//   C1 = 1 / (3E6 * 6283.1853071795895) = 5.30516E-011
//   C2 = 1 / (20 * 628318.5307179589)    = 7.95775E-008
//   G2 = C2 * p7 / vmax = 1.03451 / 15   = 0.0689671
//   G1 = (2E5 / (G2 * 1E5)) / 1000 = 28.9993 / 1000 = 0.0289993
TEST(OpampMacroLines, PspiceModelWithResetSupplies) {
  const Record tl081{1E12f, 2E5f, 100.0f, 3E-3f, 0.0f, 3E6f, 20.0f, 1.3E7f, 5E-12f, 3E-11f, 0.0f, 100000.0f};
  const std::vector<std::string> expected = {
      "*Maximum Output Voltage for following Opamp reset to 15V",
      ".SUBCKT  OP1TL081 3 2 6",
      "VOS  2  9  0.003",
      "IB1  9  0  3E-011",
      "IB2  3  0  3E-011",
      "IOS  9  0  2.5E-012",
      "RIN  9  3  1E+012",
      "G1  1  0 9 3  0.0289993",
      "C1  1  0  5.30516E-011",
      "R1  1  0  1K",
      "D1  1  7 TDC",
      "D2  8  1  TDC",
      "G2  4  0 1 0  0.0689671",
      "C2  4  0  7.95775E-008",
      "R2  4  0  100K ",
      "D3  8  4  TDC",
      "D4  4  7  TDC ",
      "E3  5  0  4  0   1",
      "R3  5  6  100",
      "VCC  7  0  15",
      "VEE  0  8  15",
      ".MODEL TDC D (IS=1E-14  CJO=0  TT=0 )",
      ".ENDS",
  };
  // The name after OP is the model name unchanged, also with a leading digit.
  EXPECT_EQ(opamp_macro_lines("1TL081", tl081, dialect_for(2)), expected);
}

// Such a record would give an infinite capacitor or transconductance; its macro model
// is one comment line, whichever of the three values is 0 and in both dialects.
TEST(OpampMacroLines, ZeroPoleOrSupplyGivesTheComment) {
  const std::vector<std::string> expected = {
      "* Op-amp LM741: a pole frequency or the supply voltage is 0 in the library."};
  const Record records[] = {
      record(2E5f, 0.0f, 5.0f, 5E5f, 15.0f),
      record(2E5f, 1E6f, 0.0f, 5E5f, 15.0f),
      record(2E5f, 1E6f, 5.0f, 5E5f, 0.0f),
  };
  for (const Record& p : records) {
    EXPECT_EQ(opamp_macro_lines("LM741", p, dialect_for(kBerkeleyDialect)), expected);
    EXPECT_EQ(opamp_macro_lines("LM741", p, dialect_for(kPSpiceDialect)), expected);
  }
}

}  // namespace
}  // namespace qlx::exporter
