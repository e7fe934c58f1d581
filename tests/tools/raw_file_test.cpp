#include "tools/raw_file.h"

#include <cmath>

#include <gtest/gtest.h>

namespace qlx::tools {
namespace {

// Two plots as ngspice writes them in ASCII: an AC plot (complex, frequency scale)
// and a DC sweep whose last point falls a rounding error short of 5.
constexpr const char* kTwoPlots =
    "Title: test\n"
    "Date: today\n"
    "Plotname: AC Analysis\n"
    "Flags: complex\n"
    "No. Variables: 2\n"
    "No. Points: 3\n"
    "Variables:\n"
    "\t0\tfrequency\tfrequency\tgrid=3\n"
    "\t1\tv(2)\tvoltage\n"
    "Values:\n"
    "0\t\t1.0e+01,0.0e+00\n"
    "\t-1.0e+01,0.0e+00\n"
    "1\t\t1.0e+02,0.0e+00\n"
    "\t-6.0e+00,-8.0e+00\n"
    "2\t\t1.0e+03,0.0e+00\n"
    "\t0.0e+00,-1.0e+00\n"
    "Plotname: DC transfer characteristic\n"
    "Flags: real\n"
    "No. Variables: 2\n"
    "No. Points: 2\n"
    "Variables:\n"
    "\t0\tv(v-sweep)\tvoltage\n"
    "\t1\tV(5)\tvoltage\n"
    "Values:\n"
    "0\t0.0e+00\n"
    "\t1.0e+00\n"
    "1\t4.999999999999999e+00\n"
    "\t3.0e+00\n";

TEST(RawFileTest, ReadsPlotsAndMeasures) {
  const RawParse parsed = parse_raw_file(kTwoPlots);
  ASSERT_TRUE(parsed.file) << parsed.error;
  const RawFile& file = *parsed.file;
  ASSERT_EQ(file.plots.size(), 2u);
  const RawPlot* ac = find_plot(file, "ac");
  const RawPlot* dc = find_plot(file, "DC");
  ASSERT_NE(ac, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(find_plot(file, "transient"), nullptr);
  EXPECT_TRUE(ac->complex);
  EXPECT_FALSE(dc->complex);
  const auto v2 = find_variable(*ac, "V(2)");
  const auto v5 = find_variable(*dc, "v(5)");
  ASSERT_TRUE(v2 && v5);

  struct Case {
    const RawPlot* plot;
    std::size_t variable;
    double at;
    bool real_part;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {ac, *v2, 10, false, 10.0},           // magnitude at the first point
      {ac, *v2, 10, true, -10.0},           // the real part keeps the sign of a gain
      {ac, *v2, std::sqrt(1000.0), false, 10.0},  // halfway on the log scale: |-6-8j| = 10
      {ac, *v2, 1e4, false, std::nullopt},  // beyond the plot
      {dc, *v5, 2.5, false, 2.0},           // linear in the middle
      {dc, *v5, 5, false, 3.0},             // the sweep's end, a rounding error short
      {dc, *v5, 5.1, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = value_at(*c.plot, c.variable, c.at, c.real_part);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << "at " << c.at;
    if (got) {
      EXPECT_NEAR(*got, *c.expected, 1e-9) << "at " << c.at;
    }
  }
  EXPECT_DOUBLE_EQ(*max_value(*dc, *v5), 3.0);
  EXPECT_DOUBLE_EQ(*min_value(*dc, *v5), 1.0);
  // |v(2)| falls from 10 through 7.07 between 100 Hz (10) and 1 kHz (1).
  const auto corner = corner_frequency(*ac, *v2);
  ASSERT_TRUE(corner);
  EXPECT_GT(*corner, 100.0);
  EXPECT_LT(*corner, 1000.0);
}

TEST(RawFileTest, SteepestSlopeOfATransient) {
  // Rising 0.5 V/us, then falling 2 V/us; a repeated time point adds nothing.
  constexpr const char* kTransient =
      "Title: test\n"
      "Plotname: Transient Analysis\n"
      "Flags: real\n"
      "No. Variables: 2\n"
      "No. Points: 4\n"
      "Variables:\n"
      "\t0\ttime\ttime\n"
      "\t1\tv(3)\tvoltage\n"
      "Values:\n"
      "0\t0.0e+00\n\t0.0e+00\n"
      "1\t1.0e-06\n\t5.0e-01\n"
      "2\t1.0e-06\n\t9.0e+00\n"
      "3\t2.0e-06\n\t7.0e+00\n";
  const RawParse parsed = parse_raw_file(kTransient);
  ASSERT_TRUE(parsed.file) << parsed.error;
  const RawPlot* tran = find_plot(*parsed.file, "transient");
  ASSERT_NE(tran, nullptr);
  const auto slope = max_slope(*tran, *find_variable(*tran, "v(3)"));
  ASSERT_TRUE(slope);
  EXPECT_NEAR(*slope, 2e6, 1e-3);

  const RawParse two = parse_raw_file(kTwoPlots);
  ASSERT_TRUE(two.file);
  EXPECT_FALSE(max_slope(*find_plot(*two.file, "ac"), 1));  // complex: no slope
  EXPECT_NEAR(*max_slope(*find_plot(*two.file, "dc"), 1), 0.4, 1e-12);
}

// The write command of a control block writes each point with a leading blank and a
// blank line after it; a deck run at two temperatures writes one DC plot per run.
constexpr const char* kWrittenPlots =
    "Title: test\n"
    "Plotname: DC transfer characteristic\n"
    "Flags: real\n"
    "No. Variables: 2\n"
    "No. Points: 2\n"
    "Variables:\n"
    "\t0\tv(v-sweep)\tvoltage\n"
    "\t1\ti(v1)\tcurrent\n"
    "Values:\n"
    " 0\t0.0e+00\n"
    "\t0.0e+00\n"
    "\n"
    " 1\t1.0e+00\n"
    "\t-1.0e-03\n"
    "\n"
    "Title: test\n"
    "Plotname: DC transfer characteristic\n"
    "Flags: real\n"
    "No. Variables: 2\n"
    "No. Points: 1\n"
    "Variables:\n"
    "\t0\tv(v-sweep)\tvoltage\n"
    "\t1\ti(v1)\tcurrent\n"
    "Values:\n"
    " 0\t1.0e+00\n"
    "\t-9.0e-04\n"
    "\n";

TEST(RawFileTest, ReadsWrittenPlotsAndNumbersThem) {
  const RawParse parsed = parse_raw_file(kWrittenPlots);
  ASSERT_TRUE(parsed.file) << parsed.error;
  const RawFile& file = *parsed.file;
  ASSERT_EQ(file.plots.size(), 2u);
  EXPECT_EQ(file.plots[0].points.size(), 2u);
  EXPECT_EQ(find_plot(file, "dc"), &file.plots[0]);
  EXPECT_EQ(find_plot(file, "dc:1"), &file.plots[0]);
  EXPECT_EQ(find_plot(file, "DC:2"), &file.plots[1]);
  for (const char* key : {"dc:3", "dc:0", "dc:", "dc:x", "ac:1"}) {
    EXPECT_EQ(find_plot(file, key), nullptr) << key;
  }
  const auto current = find_variable(file.plots[1], "I(V1)");
  ASSERT_TRUE(current);
  EXPECT_DOUBLE_EQ(*value_at(file.plots[1], *current, 1.0), -9.0e-4);
  EXPECT_DOUBLE_EQ(*value_at(file.plots[0], *current, 1.0), -1.0e-3);
}

TEST(RawFileTest, RejectsWhatItCannotRead) {
  const char* const bad[] = {
      "Plotname: AC Analysis\nFlags: complex\nNo. Variables: 2\nNo. Points: 1\n"
      "Variables:\n\t0\tfrequency\tfrequency\n\t1\tv(2)\tvoltage\nBinary:\n",
      "Plotname: X\nFlags: real\nNo. Variables: 2\nNo. Points: 2\n"
      "Variables:\n\t0\ttime\ttime\n\t1\tv(1)\tvoltage\nValues:\n0\t0\n\t1\n",
      "Plotname: X\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
      "Variables:\n\t0\ttime\ttime\nValues:\n0\tzero\n",
  };
  for (const char* text : bad) {
    const RawParse parsed = parse_raw_file(text);
    EXPECT_FALSE(parsed.file) << text;
    EXPECT_FALSE(parsed.error.empty());
  }
}

}  // namespace
}  // namespace qlx::tools
