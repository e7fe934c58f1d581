// .MODEL cards of the library models in both dialects, the model table's registration
// rule, and the failures of the parameter files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporter/model_table.h"
#include "tests/exporter/element_fixture.h"

namespace qlx::exporter {
namespace {

using testing::ElementFixture;

constexpr int kBerkeley = 1;
constexpr int kPspice = 2;

void diode_record(ElementFixture& f, int record, const std::string& alias) {
  f.alias(formats::kDio, record, alias);
  const float p[] = {1e-14f, 0.5f, 1, 5e-9f, 2e-12f, 0.7f, 0.33f, 1.11f, 2, 0, 1, 0.5f, 100};
  for (int j = 0; j < 13; ++j) f.param(formats::kDio, record, j, p[j]);
}

void bipolar_record(ElementFixture& f) {
  f.alias(formats::kBjt, 0, "2N2222");
  const std::vector<std::pair<int, float>> p = {
      {0, 100},   {1, 1},     {2, 3},      {3, 1e-14f}, {4, 1.11f},  {5, 8e-12f},  {6, 2e-11f},
      {7, 10},    {8, 1},     {9, 100},    {10, 4e-10f}, {11, 5e-8f}, {12, 0.33f}, {13, 0.75f},
      {14, 0.33f}, {15, 0.75f}, {16, 0},   {17, 100},   {18, 1},     {19, 1},      {20, 1e-16f},
      {21, 1e-16f}, {22, 1},  {23, 1},     {24, 1.5f},  {25, 2},     {26, 0},      {27, 1},
      {28, 1},    {29, 1000}, {30, 0},     {31, 0},     {32, 0},     {33, 1},      {34, 0.75f},
      {35, 0.5f}, {36, 3},    {37, 0},     {38, 1},     {39, 0.5f},
  };
  for (const auto& [j, v] : p) f.param(formats::kBjt, 0, j, v);
}

void mos_record(ElementFixture& f) {
  f.alias(formats::kMos, 2, "IRF150");
  const std::vector<std::pair<int, float>> p = {
      {0, 2e-5f},  {1, 1},      {2, 4e-11f}, {3, 4e-11f}, {4, 2e-10f}, {5, 0.1f},   {6, 0.1f},
      {7, 1e-4f},  {8, 1e-4f},  {13, 1},     {14, 2},     {15, 0.5f},  {16, 0.01f}, {17, 0.6f},
      {18, 1e-14f}, {19, 0.8f}, {22, 0.5f},  {24, 0.333f}, {25, 1e-8f}, {26, 1e-7f}, {27, 1e15f},
      {28, 1e10f}, {29, 1e10f}, {32, 600},   {39, 1},     {40, 0.5f},  {41, 1},     {43, 1e-12f},
      {44, 2e-12f}, {45, 3e-12f}, {46, 4e-12f},
  };
  for (const auto& [j, v] : p) f.param(formats::kMos, 2, j, v);
}

const std::string kMosCardTail =
    "+  VTO=1  KP=2E-005  RD=0.1  RS=0.1  GAMMA=0.5  LAMBDA=0.01\n"
    "+  PHI=0.6  IS=1E-014  PB=0.8  RSH=0  CJ=0  MJ=0.5  CJSW=0\n"
    "+  MJSW=0.333  JS=1E-008  TOX=1E-007  NSUB=1E+015  NSS=1E+010  NFS=1E+010\n"
    "+  XJ=0  LD=0  UO=600  VMAX=0  DELTA=0\n"
    "+  THETA=0  ETA=0  KAPPA=0  KF=0  AF=1  FC=0.5\n"
    "+  TPG=1  XQC=0";

TEST(ModelCards, DiodeInBothDialects) {
  ElementFixture berkeley(kBerkeley);
  diode_record(berkeley, 0, "1N4148");
  berkeley.add(5, "D1", "1N4148", {3, 4});
  EXPECT_EQ(berkeley.run(),
            "D1  3  4 M1N4148\n"
            ".MODEL M1N4148 D IS=1E-014  RS=0.5  N=1  TT=5E-009  CJO=2E-012  VJ=0.7\n"
            "+  M=0.33  EG=1.11  XTI=2  KF=0  AF=1  FC=0.5  BV=100\n");
  ElementFixture pspice(kPspice);
  diode_record(pspice, 0, "1N4148");
  pspice.add(5, "D1", "1N4148", {3, 4});
  EXPECT_EQ(pspice.run(),
            "D1  3  4 M1N4148\n"
            ".MODEL M1N4148 D( IS=1E-014  RS=0.5  N=1  TT=5E-009  CJO=2E-012  VJ=0.7\n"
            "+  M=0.33  EG=1.11  XTI=2  KF=0  AF=1  FC=0.5  BV=100)\n");
}

TEST(ModelCards, BipolarShortAndExtendedLists) {
  const std::string head =
      "Q1  5  4  0 M2N2222\n"
      ".MODEL M2N2222 NPN IS=1E-014  BF=100  NF=1  NR=1  BR=1\n"
      "+  RB=10  RE=0  RC=1  CJE=2E-011  MJE=0.33  VJE=0.75\n"
      "+  CJC=8E-012  MJC=0.33  VJC=0.75  CJS=0  VJS=0.75  MJS=0.5\n"
      "+  TF=4E-010  TR=5E-008  XTB=3  XTI=3  EG=1.11  KF=0\n";
  ElementFixture short_list(kBerkeley);
  bipolar_record(short_list);
  short_list.add(6, "Q1", "2N2222", {5, 4, 0});
  EXPECT_EQ(short_list.run(), head + "+  AF=1  FC=0.5\n");

  ElementFixture extended(kBerkeley);
  extended.ctx.settings.options.extended_bjt_parameters = 1;
  bipolar_record(extended);
  extended.add(6, "Q1", "2N2222", {5, 4, 0});
  EXPECT_EQ(extended.run(), head +
                                "+  AF=1  FC=0.5  VAF=100  VAR=100  IKR=1  NE=1.5  NC=2\n"
                                "+  IRB=1  RBM=1  VTF=1000  ITF=0  XTF=0\n"
                                "+  PTF=0  XCJC=1  ISE=1E-016  ISC=1E-016  IKF=1\n");
}

TEST(ModelCards, MosLevelZeroWritesCapacitorsAndAFixedOverlapGroup) {
  ElementFixture f(kBerkeley);
  mos_record(f);
  f.add(9, "M1", "IRF150", {3, 2, 0, 0});
  EXPECT_EQ(f.run(),
            "M1  3  2  0  0  IRF150 L=0.0001 W=0.0001 NRS=2\n"
            "CGDM1  2  3 1E-012\n"
            "CGSM1  2  0 2E-012\n"
            "CGBM1  2  0 3E-012\n"
            "CDBM1  3  0 4E-012\n"
            "\n"
            ".MODEL IRF150 NMOS CGSO= 0  CGBO= 0 CGDO = 0 \n" +
                kMosCardTail + "\n");
}

TEST(ModelCards, MosLevelsOneAndThreeCarryTheOverlapCapacitances) {
  ElementFixture level1(kPspice);
  level1.ctx.settings.options.mos_model_level = 1;
  mos_record(level1);
  level1.add(8, "M1", "IRF150", {3, 2, 0, 5});
  EXPECT_EQ(level1.run(),
            "M1  3  2  0  5  IRF150 L=0.0001 W=0.0001 NRS=2\n"
            ".MODEL IRF150 PMOS( LEVEL=1   CGSO=4E-011  CGBO=2E-010  CGDO=4E-011\n" +
                kMosCardTail + ")\n");
  ElementFixture level3(kBerkeley);
  level3.ctx.settings.options.mos_model_level = 3;
  mos_record(level3);
  level3.param(formats::kMos, 2, 7, 0);  // L = 0, W = 0 and NRD = NRS = 1: only the model name
  level3.param(formats::kMos, 2, 8, 0);
  level3.param(formats::kMos, 2, 14, 1);
  level3.add(9, "M1", "IRF150", {3, 2, 0, 0});
  EXPECT_EQ(level3.run(),
            "M1  3  2  0  0  IRF150\n"
            ".MODEL IRF150 NMOS LEVEL=3   CGSO=4E-011  CGBO=2E-010  CGDO=4E-011\n" +
                kMosCardTail + "\n");
}

TEST(ModelCards, JunctionFet) {
  ElementFixture f(kPspice);
  f.alias(formats::kJft, 0, "J310");
  const float p[] = {-2, 1e-4f, 0, 0, 0, 0, 0, 1, 1e-14f, 0, 1, 0.5f};
  for (int j = 0; j < 12; ++j) f.param(formats::kJft, 0, j, p[j]);
  f.add(25, "J1", "J310", {1, 2, 0});
  EXPECT_EQ(f.run(),
            "J1  1  2  0 J310\n"
            ".MODEL J310 NJF( VTO=-2  BETA=0.0001  LAMBDA=0  RD=0  RS=0  CGS=0\n"
            "+  CGD=0  PB=1  IS=1E-014  KF=0  AF=1  FC=0.5)\n");
}

TEST(ModelTable, RegistrationByCodeRecordAndTypeLetter) {
  ElementFixture f(kBerkeley);
  diode_record(f, 0, "1N4148");
  bipolar_record(f);  // record 0 of the BJT kind
  f.alias(formats::kBjt, 0, "2N2222");
  f.add(5, "D1", "1N4148", {1, 0});
  f.add(5, "D2", "1N4148", {2, 0});   // same alias: one model
  f.add(6, "Q1", "2N2222", {1, 2, 0});  // same record, another code: a second model
  f.add(7, "Q2", "2N2222", {1, 2, 0});  // same record as PNP: a third, under a name of its own
  f.add(6, "Q3", "2N2222", {1, 2, 0});
  EXPECT_EQ(f.run(false),
            "D1  1  0 M1N4148\n"
            "D2  2  0 M1N4148\n"
            "Q1  1  2  0 M2N2222\n"
            "* Model M2N2222 of TLIB is named M2N2222A: M2N2222 names another model.\n"
            "Q2  1  2  0 M2N2222A\n"
            "Q3  1  2  0 M2N2222\n");
  ASSERT_EQ(f.ctx.models.entries.size(), 3u);
  EXPECT_EQ(f.ctx.models.entries[0].type_text, "D");
  EXPECT_EQ(f.ctx.models.entries[1].type_text, "NPN");
  EXPECT_EQ(f.ctx.models.entries[2].type_text, "PNP");
  EXPECT_EQ(f.ctx.models.entries[2].model_name, "M2N2222A");

  // The first registration's name stays, and the later element line takes it.
  ModelTable models;
  EXPECT_EQ(register_library_model(models, "STD", kModelCodeDiode, 4, "D", "FIRST").name, "FIRST");
  EXPECT_EQ(register_library_model(models, "STD", kModelCodeDiode, 4, "D", "SECOND").name, "FIRST");
  ASSERT_EQ(models.entries.size(), 1u);
}

TEST(ModelTable, ANameDenotesOneModelInTheWholeDeck) {
  struct Step {
    const char* library;
    std::int16_t code;
    std::int16_t record;
    const char* type;
    const char* name;
    const char* given;
    const char* comment;
  };
  const Step steps[] = {
      {"STD", kModelCodeDiode, 0, "D", "d1n4148", "d1n4148", ""},
      {"STD", kModelCodeDiode, 1, "D", "D1N4148", "D1N4148A",
       "* Model D1N4148 of STD is named D1N4148A: D1N4148 names another model."},
      {"STD", kModelCodeBipolar, 3, "NPN", "TYPE3", "TYPE3", ""},
      {"STD", kModelCodeDiode, 3, "D", "TYPE3", "TYPE3A",
       "* Model TYPE3 of STD is named TYPE3A: TYPE3 names another model."},
      // Eight characters: the letter takes the last place; the next free letter follows.
      {"STD", kModelCodeMos, 0, "NMOS", "ABCDEFGH", "ABCDEFGH", ""},
      {"ALT", kModelCodeMos, 0, "NMOS", "ABCDEFGH", "ABCDEFGA",
       "* Model ABCDEFGH of ALT is named ABCDEFGA: ABCDEFGH names another model."},
      {"OTHER", kModelCodeMos, 0, "NMOS", "abcdefgh", "abcdefgB",
       "* Model abcdefgh of OTHER is named abcdefgB: abcdefgh names another model."},
      // One model under another name, or its library's name in another case: one model.
      {"std", kModelCodeDiode, 1, "D", "OTHER", "D1N4148A", ""},
  };
  ModelTable models;
  for (const Step& step : steps) {
    const LibraryModelName given =
        register_library_model(models, step.library, step.code, step.record, step.type, step.name);
    EXPECT_EQ(given.name, step.given) << step.library << " " << step.name;
    EXPECT_EQ(given.comment, step.comment) << step.library << " " << step.name;
  }
  EXPECT_EQ(models.entries.size(), 7u);
  // A later definition's table starts empty; the deck's names stay, so the model takes
  // its name again and a clash is still seen.
  models.entries.clear();
  EXPECT_EQ(register_library_model(models, "ALT", kModelCodeMos, 0, "NMOS", "X").name, "ABCDEFGA");
  EXPECT_EQ(register_library_model(models, "ALT", kModelCodeDiode, 0, "D", "D1N4148").name, "D1N4148B");
  ASSERT_EQ(models.entries.size(), 2u);
  EXPECT_EQ(models.entries[0].library, "ALT");
}

TEST(ModelTable, ATextIsNamedByTheModelNameRuleUnlessTheModelHasAName) {
  ModelTable models;
  struct Step {
    std::int16_t record;
    const char* text;
    const char* given;
  };
  const Step steps[] = {
      {0, "1N4148", "M1N4148"},    // a digit first: M in front
      {1, "D1.N41.48X", "D1N41.48"},  // the first '.' dropped, eight characters kept
      {0, "OTHER", "M1N4148"},     // a model named before keeps its name
      {2, "m1n4148", "m1n4148A"},  // the rule's name taken by another model, ignoring case
  };
  for (const Step& step : steps)
    EXPECT_EQ(register_library_model_of_text(models, "STD", kModelCodeDiode, step.record, "D", step.text).name,
              step.given)
        << step.text;
}

TEST(ModelTable, ModelNameRuleIsAppliedOnce) {
  ElementFixture f(kBerkeley);
  diode_record(f, 5, "A.B.C");
  f.add(5, "D1", "A.B.C", {1, 0});
  const std::string deck = f.run();
  EXPECT_EQ(deck.substr(0, deck.find('\n', deck.find('\n') + 1)),
            "D1  1  0 AB.C\n.MODEL AB.C D IS=1E-014  RS=0.5  N=1  TT=5E-009  CJO=2E-012  VJ=0.7");
}

TEST(ModelCards, EmptyTableWritesNothing) {
  ElementFixture f(kPspice);
  f.run(false);
  EXPECT_EQ(f.cards_only(), "");
}

TEST(ModelCards, AMissingParameterFileIsACommentAndTheWriterGoesOn) {
  ElementFixture f(kBerkeley);
  diode_record(f, 0, "1N4148");
  bipolar_record(f);
  f.add(5, "D1", "1N4148", {1, 0});
  f.add(6, "Q1", "2N2222", {1, 2, 0});
  f.run(false);
  // The diode file fails when the cards are written, as if the run had not read it yet.
  f.remove_file(formats::kDio);
  f.ctx.library.parameter_files = {};
  f.ctx.library.parameter_slots = {};
  const std::string cards = f.cards_only();
  EXPECT_EQ(cards.substr(0, cards.find('\n') + 1), "* Problems loading libraries!.\n");
  EXPECT_NE(cards.find(".MODEL M2N2222 NPN IS=1E-014"), std::string::npos);
  // The deck lacks the diode's card: the file is noted for the run's end.
  ASSERT_TRUE(f.ctx.deck.failed_file());
  EXPECT_NE(f.ctx.deck.failed_file()->find("TLIB.DIO"), std::string::npos);
  EXPECT_EQ(f.ctx.library.cached_kind, formats::kBjt);
}

// A card is made once and written again from its text: in every dialect, with the
// comments of a limited card, the second deck holds the same cards as the first.
TEST(ModelCards, ACardWrittenAgainIsTheSameCard) {
  for (int dialect : {kBerkeley, kPspice, kNgspiceDialect}) {
    ElementFixture f(dialect);
    diode_record(f, 0, "1N4148");
    bipolar_record(f);
    mos_record(f);
    f.add(5, "D1", "1N4148", {1, 0});
    f.add(6, "Q1", "2N2222", {1, 2, 0});
    f.add(9, "M1", "IRF150", {3, 2, 0, 0});
    f.run(false);
    const std::string first = f.cards_only();
    EXPECT_NE(first.find(".MODEL"), std::string::npos) << dialect;
    EXPECT_EQ(f.cards_only(), first) << dialect;
  }
}

// A generated model's card is kept by its model text, its name and its type: from
// definition to definition the same text under another name, or another text under the
// same name, is a card of its own.
TEST(ModelCards, GeneratedCardsFollowTheirTextAndName) {
  ElementFixture f(kPspice);
  f.run(false);
  ModelTable& models = f.ctx.models;
  NameCounters counters{};
  auto cards = [&](std::initializer_list<std::string_view> texts) {
    models.entries.clear();
    models.generated.clear();
    for (std::string_view text : texts) generated_model_name(models, counters, kLetterR, text);
    return f.cards_only();
  };
  EXPECT_EQ(cards({"R/100", "R/200"}), ".MODEL  MODR9 RES(TC1=0.0001)\n.MODEL  MODR10 RES(TC1=0.0002)\n");
  EXPECT_EQ(cards({"R/200", "R/100"}), ".MODEL  MODR9 RES(TC1=0.0002)\n.MODEL  MODR10 RES(TC1=0.0001)\n");
  EXPECT_EQ(cards({"R/100", "R/200"}), ".MODEL  MODR9 RES(TC1=0.0001)\n.MODEL  MODR10 RES(TC1=0.0002)\n");
  counters[static_cast<std::size_t>(kLetterR)] = 1;
  EXPECT_EQ(cards({"R/100"}), ".MODEL  MODR10 RES(TC1=0.0001)\n");
  EXPECT_EQ(cards({"R/300", "R/100"}), ".MODEL  MODR10 RES(TC1=0.0003)\n.MODEL  MODR11 RES(TC1=0.0001)\n");
}

TEST(ModelCards, AlternatingKindsTakeTheirFiles) {
  ElementFixture f(kBerkeley);
  diode_record(f, 0, "1N4148");
  bipolar_record(f);
  f.add(5, "D1", "1N4148", {1, 0});
  f.add(6, "Q1", "2N2222", {1, 2, 0});
  f.add(5, "D2", "1N4148", {2, 0});
  const std::string deck = f.run();
  EXPECT_NE(deck.find(".MODEL M1N4148 D IS=1E-014  RS=0.5"), std::string::npos);
  EXPECT_NE(deck.find(".MODEL M2N2222 NPN IS=1E-014  BF=100"), std::string::npos);
  EXPECT_EQ(f.ctx.library.cached_kind, formats::kBjt);
}

TEST(ElementPass, AMissingParameterFileEndsThePass) {
  ElementFixture f(kBerkeley);
  diode_record(f, 0, "1N4148");
  f.missing_file(formats::kDio);
  f.add(2, "R1", "1K", {1, 0});
  f.add(5, "D1", "1N4148", {1, 0});
  f.add(2, "R2", "2K", {1, 0});
  EXPECT_EQ(f.run(), "R1  1  0  1K\n");
  ASSERT_TRUE(f.status.is_failed());
  EXPECT_NE(f.status.file().find("TLIB.DIO"), std::string::npos);
}

}  // namespace
}  // namespace qlx::exporter

namespace qlx::exporter {
namespace {

TEST(ModelTable, GeneratedNamesTakeTheNextNumberStillFree) {
  ModelTable models;
  NameCounters counters{};
  counters[static_cast<std::size_t>(kLetterC)] = 2;
  struct Case {
    int letter;
    std::string_view text;
    std::string_view name;
  };
  const Case cases[] = {
      {kLetterR, "R/100", " MODR9"},   // counter 0 + 9
      {kLetterR, "R/200", " MODR10"},  // another text: the next number
      {kLetterR, "R/100", " MODR9"},   // a text seen before keeps its name
      {kLetterC, "C/100", " MODC11"},  // each letter its own numbers
      {kLetterR, "R/300", " MODR11"},
      {kLetterC, "C/300", " MODC12"},
  };
  for (const Case& c : cases) EXPECT_EQ(generated_model_name(models, counters, c.letter, c.text), c.name) << c.text;
  EXPECT_EQ(models.generated.size(), 5u);

  // The list emptied (a definition written): numbering starts again from the counter.
  models.entries.clear();
  models.generated.clear();
  counters[static_cast<std::size_t>(kLetterR)] = 1;
  EXPECT_EQ(generated_model_name(models, counters, kLetterR, "R/300"), " MODR10");
  EXPECT_EQ(generated_model_name(models, counters, kLetterR, "R/100"), " MODR11");
}

}  // namespace
}  // namespace qlx::exporter
