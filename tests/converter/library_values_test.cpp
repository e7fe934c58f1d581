#include "converter/library_values.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "formats/array_image.h"
#include "formats/library.h"
#include "formats/old_library.h"
#include "tests/support/temp_dir.h"
#include "test_kinds.h"

namespace qlx::converter {
namespace {

using namespace testing;

struct LibraryFixture {
  qlx::testing::TempDir dir;
  std::ostringstream out, err;
  RunContext run = test_run(out, err);
  Circuit circuit;
  LibraryFixture() {
    run.destination_dir = dir.prefix();
    run.source_dir = dir.prefix();
    circuit.settings.library_name = "STD";
    formats::AliasIndex index = formats::blank_alias_index();
    formats::write_alias_header(index);
    formats::set_alias(index, formats::kDio, 0, "D1N914");
    formats::set_alias(index, formats::kDio, 1, "D1N4148");
    formats::set_alias(index, formats::kDio, 2, "D1N4001");
    formats::set_alias(index, formats::kOpa, 0, "LM741");
    EXPECT_TRUE(formats::write_alias_index(dir.prefix() + "STD.ALS", index));
  }
  void add(int kind, const std::string& text) {
    Component c;
    c.kind = kind;
    c.text = text;
    circuit.components.push_back(c);
  }
};

TEST(ModelNames, ByNameOrRecordNumber) {
  struct Case {
    int kind;
    const char* text;
    const char* expected;
  } cases[] = {
      {kDiode, "2", "D1N4001"},       {kDiode, "D1N4148", "D1N4148"}, {kDiode, "d1n4148", "D1N914"},
      {kDiode, "57", "D1N914"},       {kDiode, "-1", "D1N914"},       {kDiode, "1.6", "D1N4001"},
      {kDiode, "LM741", "D1N914"},    {kOpamp, "LM741", "LM741"},     {kDiode, "5", ""},
      {kRes, "2", "2"},
      // Texts of digits alone, short and long, and what follows digits.
      {kDiode, "02", "D1N4001"},      {kDiode, "50", "D1N914"},       {kDiode, "49", ""},
      {kDiode, "000000001", "D1N4148"}, {kDiode, "0000000002", "D1N4001"}, {kDiode, "999999999", "D1N914"},
      {kDiode, "2 ", "D1N4001"},      {kDiode, "1E1", ""},
  };
  LibraryFixture f;
  for (const Case& c : cases) f.add(c.kind, c.text);
  resolve_model_names(f.run, f.circuit);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(f.circuit.components[i].text, cases[i].expected) << cases[i].text;
  }
  EXPECT_EQ(f.err.str(), "");
}

TEST(ModelNames, MissingAliasIndexAndEmptyLibraryName) {
  LibraryFixture f;
  f.circuit.settings.library_name = "NEW";
  f.add(kDiode, "2");
  resolve_model_names(f.run, f.circuit);
  EXPECT_EQ(f.circuit.components[0].text, "2");
  EXPECT_EQ(f.err.str(), "Can't Find Library " + f.dir.prefix() + "NEW.ALS\nTry running LOMBARIX first\n");

  // An empty library name keeps the previous circuit's state: still missing.
  f.err.str("");
  f.circuit.settings.library_name = "";
  resolve_model_names(f.run, f.circuit);
  EXPECT_EQ(f.err.str(), "Can't Find Library " + f.dir.prefix() + ".ALS\nTry running LOMBARIX first\n");

  // A loaded index stays for a following circuit without a library name.
  f.err.str("");
  f.circuit.settings.library_name = "STD";
  resolve_model_names(f.run, f.circuit);
  f.circuit.settings.library_name = "";
  f.circuit.components[0].text = "1";
  resolve_model_names(f.run, f.circuit);
  EXPECT_EQ(f.circuit.components[0].text, "D1N4148");
  EXPECT_EQ(f.err.str(), "");
}

// Each circuit's alias index loads into an empty table: an index file that ends early
// (here after the header entries) gives unnamed records, never the names of the library
// the previous circuit loaded.
TEST(ModelNames, ShortAliasIndexDoesNotReuseThePreviousLibrary) {
  LibraryFixture f;
  f.add(kDiode, "0");
  resolve_model_names(f.run, f.circuit);
  EXPECT_EQ(f.circuit.components[0].text, "D1N914");

  formats::AliasIndex index = formats::blank_alias_index();
  formats::write_alias_header(index);
  formats::set_alias(index, formats::kOpa, 0, "OTHER");
  auto image = formats::build_array_image(std::span<const std::uint8_t>(index.bytes.data(), 12 * 21));
  f.dir.write("OTH.ALS", std::string(image.begin(), image.end()));
  f.circuit.settings.library_name = "OTH";
  f.circuit.components[0].text = "0";
  f.add(kOpamp, "0");
  resolve_model_names(f.run, f.circuit);
  EXPECT_EQ(f.circuit.components[0].text, "");       // entry 70 is not in the file
  EXPECT_EQ(f.circuit.components[1].text, "OTHER");  // entry 20 is
  EXPECT_EQ(f.err.str(), "");
}

TEST(LibraryValues, TransformerTextsAndOneLoadPerLibrary) {
  LibraryFixture f;
  formats::OldLibrary lib;
  formats::set_old_record_name(lib, formats::kTransformerSection, 0, "FIRST");
  formats::set_old_parameter(lib, formats::kTransformerSection, 0, 0, {2.0f, 0});
  formats::set_old_parameter(lib, formats::kTransformerSection, 0, 1, {1.0f, 0});
  formats::set_old_parameter(lib, formats::kTransformerSection, 0, 2, {0.5f, 0});
  formats::set_old_record_name(lib, formats::kTransformerSection, 3, "T1");
  formats::set_old_parameter(lib, formats::kTransformerSection, 3, 0, {0.001f, 7});
  formats::set_old_parameter(lib, formats::kTransformerSection, 3, 1, {2.0f, 7});
  formats::set_old_parameter(lib, formats::kTransformerSection, 3, 2, {0.99f, 7});
  auto image = formats::build_old_library_image(lib);
  f.dir.write("LIBRARY.STD", std::string(image.begin(), image.end()));
  f.add(kXfmr, "T1");
  f.add(kXfmr, "T9");
  f.add(kXfmr, "");
  ASSERT_TRUE(transformer_values(f.run, f.circuit));
  EXPECT_EQ(f.circuit.components[0].text, "0.001/0.00025/0.99");
  EXPECT_EQ(f.circuit.components[1].text, "2/2/0.5");
  EXPECT_EQ(f.circuit.components[2].text, "2/2/0.5");
  EXPECT_EQ(f.err.str(),
            "Error...Can't find transformer type T9\nError...Can't find transformer type \n");

  // The buffer is not reloaded for the same name: removing the file changes nothing.
  std::filesystem::remove(f.dir.path() / "LIBRARY.STD");
  f.circuit.components[0].text = "T1";
  EXPECT_TRUE(transformer_values(f.run, f.circuit));
  EXPECT_EQ(f.circuit.components[0].text, "0.001/0.00025/0.99");
  // Another library name needs its own file.
  f.err.str("");
  f.circuit.settings.library_name = "OTH";
  EXPECT_FALSE(transformer_values(f.run, f.circuit));
  EXPECT_EQ(f.err.str(), "Can't find library " + f.dir.prefix() + "LIBRARY.OTH\n");
}

// The one pass of the run gives the texts and messages of model names then transformer
// values one after the other: with the alias index and without it (its messages first),
// with the old library and without it (the run ends at the first transformer).
TEST(LibraryValues, OnePassAsModelNamesThenTransformers) {
  for (bool alias_file : {true, false}) {
    for (bool old_library : {true, false}) {
      LibraryFixture one, two;
      for (LibraryFixture* f : {&one, &two}) {
        if (!alias_file) std::filesystem::remove(f->dir.path() / "STD.ALS");
        if (old_library) {
          formats::OldLibrary lib;
          formats::set_old_record_name(lib, formats::kTransformerSection, 2, "T1");
          formats::set_old_parameter(lib, formats::kTransformerSection, 2, 0, {0.5f, 0});
          auto image = formats::build_old_library_image(lib);
          f->dir.write("LIBRARY.STD", std::string(image.begin(), image.end()));
        }
        f->add(kDiode, "1");
        f->add(kXfmr, "T1");
        f->add(kOpamp, "LM741");
        f->add(kXfmr, "T7");
        f->add(kDiode, "D1N4001");
      }
      resolve_model_names(one.run, one.circuit);
      const bool one_ok = transformer_values(one.run, one.circuit);
      EXPECT_EQ(resolve_library_texts(two.run, two.circuit), one_ok);
      // The fixtures' directories differ in name alone.
      auto messages = [](LibraryFixture& f) {
        std::string text = f.err.str();
        for (std::size_t at; (at = text.find(f.dir.prefix())) != std::string::npos;)
          text.replace(at, f.dir.prefix().size(), "DIR/");
        return text;
      };
      EXPECT_EQ(messages(two), messages(one)) << alias_file << old_library;
      if (!one_ok) continue;  // the circuit is not written
      for (std::size_t i = 0; i < one.circuit.components.size(); ++i)
        EXPECT_EQ(two.circuit.components[i].text, one.circuit.components[i].text) << i;
    }
  }
}

// Each alias file is read once per run: a later circuit on the same library uses what
// was loaded, and a file that could not be loaded stays missing.
TEST(ModelNames, AliasFileReadOncePerRun) {
  LibraryFixture f;
  f.add(kDiode, "1");
  resolve_model_names(f.run, f.circuit);
  EXPECT_EQ(f.circuit.components[0].text, "D1N4148");
  std::filesystem::remove(f.dir.path() / "STD.ALS");
  f.circuit.components[0].text = "2";
  resolve_model_names(f.run, f.circuit);
  EXPECT_EQ(f.circuit.components[0].text, "D1N4001");
  EXPECT_EQ(f.err.str(), "");

  f.circuit.settings.library_name = "NEW";
  resolve_model_names(f.run, f.circuit);
  ASSERT_TRUE(formats::write_alias_index(f.dir.prefix() + "NEW.ALS", formats::blank_alias_index()));
  f.err.str("");
  resolve_model_names(f.run, f.circuit);
  EXPECT_EQ(f.err.str(), "Can't Find Library " + f.dir.prefix() + "NEW.ALS\nTry running LOMBARIX first\n");
}

// Names that occur twice give the first entry or record; blank names match nothing.
TEST(LibraryValues, RepeatedAndBlankNamesInTheOldLibrary) {
  LibraryFixture f;
  formats::OldLibrary lib;
  formats::set_old_rlc_entry(lib, 3, "RX", "first");
  formats::set_old_rlc_entry(lib, 5, "RX", "second");
  formats::set_old_rlc_entry(lib, 6, "   ", "blank");
  formats::set_old_rlc_entry(lib, 79, "LATE", "99");  // beyond the entries looked at
  formats::set_old_record_name(lib, formats::kTransformerSection, 1, "TT");
  formats::set_old_parameter(lib, formats::kTransformerSection, 1, 0, {1.0f, 0});
  formats::set_old_parameter(lib, formats::kTransformerSection, 1, 1, {1.0f, 0});
  formats::set_old_record_name(lib, formats::kTransformerSection, 2, "TT");
  formats::set_old_parameter(lib, formats::kTransformerSection, 2, 0, {4.0f, 0});
  formats::set_old_parameter(lib, formats::kTransformerSection, 2, 1, {1.0f, 0});
  auto image = formats::build_old_library_image(lib);
  f.dir.write("LIBRARY.STD", std::string(image.begin(), image.end()));
  for (auto [text, expected] : {std::pair{"RX", "first"}, {"   ", "   "}, {"", ""},
                                {"LATE", "LATE"}, {"rx", "rx"}}) {
    EXPECT_EQ(value_alias(f.run, f.circuit, text), std::optional<std::string>(expected)) << text;
  }
  f.add(kXfmr, "TT");
  ASSERT_TRUE(transformer_values(f.run, f.circuit));
  EXPECT_EQ(f.circuit.components[0].text, "1/1/0");
  EXPECT_EQ(f.err.str(), "");
}

// The packed name index finds exactly what a table of the names as strings finds (the
// first record of each name),
// over generated names of every length 0..8 (repeated, with blanks and zero bytes
// inside) and texts near them: one character changed, cut short, made longer.
TEST(ModelNames, NameIndexAgreesWithAStringTable) {
  std::mt19937 random(20);
  const std::string alphabet("AB1 \0zD", 7);
  auto random_text = [&](std::size_t size) {
    std::string t;
    for (std::size_t i = 0; i < size; ++i) t += alphabet[random() % alphabet.size()];
    return t;
  };
  for (int round = 0; round < 200; ++round) {
    console::NameIndex index;
    std::map<std::string, int> table;
    std::vector<std::string> texts;
    for (int r = 0; r < formats::kRecordsPerKind; ++r) {
      const std::string name = random_text(random() % 9);
      index.add(name, r);
      if (!name.empty()) table.emplace(name, r);
      texts.push_back(name);
      if (!name.empty()) {
        std::string changed = name;
        changed[random() % changed.size()] = alphabet[random() % alphabet.size()];
        texts.push_back(changed);
        texts.push_back(name.substr(0, name.size() - 1));
      }
      texts.push_back(name + random_text(1 + random() % 3));
    }
    for (const std::string& t : texts) {
      const auto found = table.find(t);
      EXPECT_EQ(index.find(t), found == table.end() ? -1 : found->second) << '"' << t << '"';
    }
  }
}

TEST(LibraryValues, FloatText) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {{0.001f, "0.001"}, {0.00025f, "0.00025"}, {0.99f, "0.99"}, {2.0f, "2"},
               {1e-9f, "1e-09"},  {123456.7f, "123456.7"}, {-0.5f, "-0.5"}};
  for (const Case& c : cases) EXPECT_EQ(float_text(c.v), c.text);
}

}  // namespace
}  // namespace qlx::converter
