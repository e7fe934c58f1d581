#include "exporter/data/library.h"

#include <gtest/gtest.h>

#include "exporter/deck_line.h"
#include "exporter_fixture.h"
#include "tools/text_forms.h"

namespace qlx::exporter {
namespace {

struct LibraryFixture : ::testing::Test {
  TempDir dir;
  RunContext ctx;

  void SetUp() override {
    ctx.settings.data_directory = dir.path.string() + "/";
    build("STD.ALS",
          "qlxtool ALS\n"
          "alias DIO 0 D1N914\n"
          "alias DIO 1 \"DPAD   \"\n"
          "alias DIO 3 \" DLEAD\"\n"
          "alias BJT 0 Q2N2222\n"
          "alias BJT 1 q2n2222\n"
          "alias MOS 0 IRF150\n"
          "alias BJT 49 QLAST\n");
    build("STD.RLC", "qlxtool RLC\nentry 0 \"RL\" \"4.7K\"\n");
    build("STD.DIO", "qlxtool DIO\nrecord 1 plane 0: 1E-14 2 3 4 5 6 7 8 9 10 11 12 13 14\n");
    build("STD.BJT", "qlxtool BJT\nrecord 0 plane 1: " + values(40, 100) + "\n");
    ctx.line_buffer.clear();
    load_library_tables(ctx, "STD");
    ASSERT_EQ(ctx.io_error, 0);
  }
  static std::string values(int n, int first) {
    std::string t;
    for (int i = 0; i < n; ++i) t += (i ? " " : "") + std::to_string(first + i);
    return t;
  }
  void build(const std::string& name, const std::string& text) {
    auto built = tools::build_text_form(text);
    ASSERT_TRUE(built.ok) << built.error;
    write_file(dir.path / name, std::string(built.bytes.begin(), built.bytes.end()));
  }
};

TEST_F(LibraryFixture, AliasMatchingRules) {
  struct Case {
    int kind;
    const char* name;
    int record;
  };
  const Case cases[] = {
      {formats::kDio, "D1N914", 0},
      {formats::kDio, "DPAD", 1},      // trailing blanks of the stored field removed
      {formats::kDio, "DLEAD", -1},    // a stored leading blank stays
      {formats::kDio, " DLEAD", 3},
      {formats::kDio, "d1n914", -1},   // case-sensitive
      {formats::kBjt, "Q2N2222", 0},
      {formats::kBjt, "q2n2222", 1},
      {formats::kBjt, "QLAST", 49},
      {formats::kDio, "Q2N2222", -1},  // only the kind's own 50 entries
      {formats::kBjt, "IRF150", -1},   // the next kind's first entry is not this kind's
      {formats::kBjt, "D1N914", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lookup_alias(ctx, c.kind, c.name), c.record) << c.name;
    EXPECT_EQ(ctx.io_error, 0);
  }
}

TEST_F(LibraryFixture, NotFoundTextIsLeftForTheCaller) {
  ctx.line_buffer = "D1 1 2 ";
  EXPECT_EQ(lookup_alias(ctx, formats::kDio, "DX"), -1);
  EXPECT_EQ(ctx.line_buffer, "* DX not found in current library.");
}

TEST_F(LibraryFixture, EmptyAliasWritesTheWarningIntoTheDeck) {
  ctx.deck_path = (dir.path / "AMP.TR").string();
  ASSERT_EQ(ctx.slots.open_for_writing(ctx.deck_path, console::kDeckSlot), 0);
  EXPECT_EQ(lookup_alias(ctx, formats::kDio, ""), -1);
  ASSERT_TRUE(ctx.slots.close(console::kDeckSlot));
  EXPECT_EQ(read_file(dir.path / "AMP.TR"), "*Warning: No Alias specified for . Check circuit \r\n");
  EXPECT_EQ(ctx.library.cached_kind, kNoCachedKind) << "no parameter file is loaded for it";
}

TEST_F(LibraryFixture, ParametersOfTheCachedKind) {
  ASSERT_EQ(lookup_alias(ctx, formats::kDio, "DPAD"), 1);
  EXPECT_FLOAT_EQ(parameter(ctx, 0, 0, 1), 1e-14f);
  EXPECT_FLOAT_EQ(parameter(ctx, 0, 13, 1), 14.0f);
  EXPECT_FLOAT_EQ(parameter(ctx, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(parameter(ctx, 0, 14, 1), 0.0f) << "outside the kind's parameters";
  ASSERT_EQ(lookup_alias(ctx, formats::kBjt, "Q2N2222"), 0);
  EXPECT_FLOAT_EQ(parameter(ctx, 1, 39, 0), 139.0f);
  EXPECT_FLOAT_EQ(parameter(ctx, 0, 39, 0), 0.0f);
}

// The cache is seen from outside by removing a file after its first load: a lookup that
// needs no load still succeeds, one that loads again fails.
TEST_F(LibraryFixture, OneLoadForTwoBjtsTwoForBjtDiodeBjt) {
  ASSERT_EQ(lookup_alias(ctx, formats::kBjt, "Q2N2222"), 0);
  std::filesystem::remove(dir.path / "STD.BJT");
  EXPECT_EQ(lookup_alias(ctx, formats::kBjt, "q2n2222"), 1);
  EXPECT_EQ(ctx.io_error, 0);

  EXPECT_EQ(lookup_alias(ctx, formats::kDio, "D1N914"), 0);
  EXPECT_EQ(lookup_alias(ctx, formats::kBjt, "Q2N2222"), -1);
  EXPECT_EQ(ctx.io_error, kIoError);
  EXPECT_EQ(ctx.report_file_name, ctx.settings.data_directory + "STD.BJT");
}

TEST_F(LibraryFixture, CacheIsKeyedByLibraryToo) {
  ASSERT_EQ(lookup_alias(ctx, formats::kDio, "D1N914"), 0);
  build("OTHER.ALS", "qlxtool ALS\nalias DIO 0 D1N914\n");
  build("OTHER.RLC", "qlxtool RLC\n");
  load_library_tables(ctx, "OTHER");
  ASSERT_EQ(ctx.io_error, 0);
  // OTHER has no diode parameter file: its lookup loads and fails, it never reuses STD's.
  EXPECT_EQ(lookup_alias(ctx, formats::kDio, "D1N914"), -1);
  EXPECT_EQ(ctx.report_file_name, ctx.settings.data_directory + "OTHER.DIO");
}

TEST_F(LibraryFixture, RlcValues) {
  EXPECT_EQ(lookup_rlc_value(ctx, "RL").value_or("none"), "4.7K            ");
  EXPECT_FALSE(lookup_rlc_value(ctx, "").has_value());
  EXPECT_FALSE(lookup_rlc_value(ctx, "rl").has_value());
}

}  // namespace
}  // namespace qlx::exporter
