// qlxtool draw: the drawings of two small circuits against SVGs written by hand, the
// net numbers beside the pins against the circuit files the converter's golden cases
// expect, bad input, the text escaping and the files draw refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>

#include "formats/definitions.h"
#include "platform/files.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"
#include "tools/draw/draw_command.h"
#include "tools/draw/drawing.h"

namespace qlx::tools::draw {
namespace {

namespace fs = std::filesystem;
using qlx::testing::read_file;
using qlx::testing::TempDir;

const fs::path kSource = QLX_SOURCE_DIR;
const fs::path kFixtures = kSource / "tests/tools/draw";

void build_into(const fs::path& source, const fs::path& target) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(qlx::testing::build_source(source, bytes, error)) << error;
  ASSERT_TRUE(qlx::testing::write_file(target, std::string(bytes.begin(), bytes.end())));
}

// The example installation's definitions, loaded from a file built in `dir`.
formats::ComponentDefinitions example_kinds(const TempDir& dir) {
  build_into(kSource / "examples/install/COMPEDIT.txt", dir.path() / "COMPEDIT.QLX");
  std::int16_t io_error = 0;
  formats::DefinitionsLoad load = formats::load_definitions(dir.prefix(), io_error);
  EXPECT_EQ(load.status, formats::DefinitionsStatus::kOk) << load.error;
  return load.definitions;
}

TEST(DrawGolden, SmallCircuitsDrawAsWorkedOutByHand) {
  TempDir dir;
  formats::ComponentDefinitions kinds = example_kinds(dir);
  struct Case {
    std::string input;
    std::string expected;
  };
  for (const Case& c : {Case{"DRAWN.CIR", "DRAWN.svg"}, Case{"SMALL.NET", "SMALL.svg"}}) {
    std::string text = platform::normalize_text(read_file(kFixtures / c.input));
    DrawingRead read = c.input.ends_with(".CIR") ? read_circuit_drawing(kinds, c.input, text)
                                                 : read_old_circuit_drawing(kinds, dir.prefix(), c.input, text);
    ASSERT_TRUE(read.drawing) << c.input;
    EXPECT_TRUE(read.messages.empty()) << c.input << ": " << read.messages.front();
    std::string svg = svg_drawing(kinds, *read.drawing, c.input.ends_with(".NET"));
    std::string expected = read_file(kFixtures / c.expected);
    EXPECT_EQ(svg, expected) << c.input << ": " << qlx::testing::first_difference(expected, svg);
  }
}

// The pin numbers of each component group of an SVG, by record number.
std::map<int, std::vector<int>> drawn_nets(const std::string& svg, std::map<int, std::string>& kinds) {
  std::map<int, std::vector<int>> nets;
  static const std::regex group(R"re(<g data-kind="([^"]*)" data-name="[^"]*" data-record="(\d+)">)re");
  static const std::regex net(R"re(<text class="net" x="[^"]*" y="[^"]*">(-?\d+)</text>)re");
  int record = 0;
  std::size_t start = 0;
  while (start < svg.size()) {
    std::size_t end = svg.find('\n', start);
    std::string line = svg.substr(start, end - start);
    start = end == std::string::npos ? svg.size() : end + 1;
    std::smatch m;
    if (std::regex_match(line, m, group)) {
      record = std::stoi(m[2]);
      kinds[record] = m[1];
      nets[record];
    } else if (std::regex_match(line, m, net)) {
      nets[record].push_back(std::stoi(m[1]));
    }
  }
  return nets;
}

// Every old circuit of the converter's golden cases, drawn with --nets: each component
// group stands for the component the expected circuit file has at that place, and the
// number beside each pin is the node that file gives the pin.
TEST(DrawNets, PinNumbersAreTheNetsTheConverterWrites) {
  int compared = 0;
  for (const auto& case_dir : fs::directory_iterator(kSource / "tests/golden/nuvotrex")) {
    TempDir dir;
    formats::ComponentDefinitions kinds = example_kinds(dir);
    std::string error;
    ASSERT_TRUE(qlx::testing::install_tree(case_dir, dir.path(), error)) << error;
    std::vector<std::string> circuits;
    for (const auto& entry : fs::directory_iterator(case_dir)) {
      std::string name = entry.path().filename().string();
      if (name.ends_with(".NET")) circuits.push_back(name.substr(0, name.size() - 4));
    }
    for (const std::string& name : circuits) {
      SCOPED_TRACE(case_dir.path().filename().string() + "/" + name);
      std::string path = dir.prefix() + name + ".NET";
      DrawingRead read = read_old_circuit_drawing(kinds, dir.prefix(), path,
                                                  platform::normalize_text(read_file(path)));
      ASSERT_TRUE(read.drawing);
      std::map<int, std::string> drawn_kinds;
      std::map<int, std::vector<int>> nets = drawn_nets(svg_drawing(kinds, *read.drawing, true), drawn_kinds);

      fs::path expected_file = case_dir.path() / (name + ".CIR");
      DrawingRead expected = read_circuit_drawing(kinds, expected_file.string(),
                                                  platform::normalize_text(read_file(expected_file)));
      ASSERT_TRUE(expected.drawing);
      const std::vector<Part>& parts = expected.drawing->parts;
      ASSERT_EQ(nets.size(), parts.size());
      for (const Part& part : parts) {
        EXPECT_EQ(drawn_kinds[part.record], part.kind_name) << "component " << part.record;
        std::vector<int> written = part.nets;
        // Kinds without pin nets are written with no nodes (and get no numbers).
        if (written.size() > nets[part.record].size()) written.resize(nets[part.record].size());
        EXPECT_EQ(nets[part.record], written) << "component " << part.record << " (" << part.kind_name << ")";
        compared += static_cast<int>(nets[part.record].size());
      }
    }
  }
  EXPECT_GT(compared, 100);
}

TEST(DrawBadInput, UnknownKindsAndPositionsOutOfRangeDrawAsMarkedBoxes) {
  TempDir dir;
  formats::ComponentDefinitions kinds = example_kinds(dir);
  std::string cir =
      "1\nQuoralinx III\nVextorine Devices\nSTD\n 4 \n"
      "FROBNITZ\n6,6,0,1,1,2,X1\n"
      "RESISTOR\n99999,6,0,1,1,2,R1\n"
      "CAPACITOR\n6,6,9,1,1,2,C1\n"
      "RESISTOR\n-32768,32767,0,1,1,0,R2\n"
      " 0 \n 3 \nabc,6,1,L1\n";  // two labels counted past the end of the file: none drawn
  DrawingRead read = read_circuit_drawing(kinds, "BAD.CIR", cir);
  ASSERT_TRUE(read.drawing);
  std::vector<std::string> expected = {
      "BAD.CIR: component 1: unknown kind \"FROBNITZ\", drawn as a marked box",
      "BAD.CIR: component 2 (RESISTOR): position \"99999,6\" orientation \"0\" out of range, drawn as a marked box "
      "at 0,6",
      "BAD.CIR: component 3 (CAPACITOR): position \"6,6\" orientation \"9\" out of range, drawn as a marked box at "
      "6,6",
      "BAD.CIR: node label 1 \"L1\": position \"abc,6\" out of range, drawn at 0,6",
  };
  EXPECT_EQ(read.messages, expected);
  std::string svg = svg_drawing(kinds, *read.drawing, false);
  auto count = [&svg](std::string_view s) {
    std::size_t n = 0;
    for (std::size_t at = svg.find(s); at != std::string::npos; at = svg.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<rect class=\"unknown\""), 3u);
  EXPECT_EQ(count("<g data-kind="), 4u);
  EXPECT_EQ(count("<text class=\"label\""), 1u);
  EXPECT_NE(svg.find("<circle class=\"pin\" cx=\"-32768\" cy=\"32767\" r=\"0.5\"/>"), std::string::npos);
  // The far-apart parts keep the picture within 4000 pixels.
  EXPECT_NE(svg.find("width=\"4000\""), std::string::npos);

  // An old circuit's unknown code is the converter's own warning; the rest draws.
  std::string net = read_file(kFixtures / "SMALL.NET");
  net.replace(net.find("7\n"), 2, "8\n\"\",9900,0,0,0\n");
  read = read_old_circuit_drawing(kinds, dir.prefix(), "SMALL.NET", platform::normalize_text(net));
  ASSERT_TRUE(read.drawing);
  EXPECT_EQ(read.messages, std::vector<std::string>{"Warning... unknown component code 9900 in SMALL.NET"});
  EXPECT_EQ(read.drawing->parts.size(), 7u);
}

TEST(DrawText, Cp437BytesBecomeTheirCharactersAndXmlIsEscaped) {
  struct Row {
    std::string in, out;
  } rows[] = {
      {"10K", "10K"},
      {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;"},
      {"4\xE6" "7", "4\u00B57"},
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},
      {"2*\x14", "2*\u00B6"},
      {"\x81\xE3\xFF\x7F", "\u00FC\u03C0\u00A0\u2302"},
      {std::string("\x00\x01", 2), " \u263A"},
  };
  for (const Row& r : rows) EXPECT_EQ(xml_text(r.in), r.out) << r.in;
}

// The command line's errors are qlxtool's (tests/e2e/command_line_test.cpp); a file
// of any other kind is refused before anything is read or written.
TEST(DrawCommand, FilesThatAreNoCircuitsAreRefused) {
  for (const char* file : {"A.TXT", "CIR", "A.CIRX"}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(run_draw({.file = file, .nets = true}, out, err), 1);
    std::rewind(err);
    std::string text;
    for (int c; (c = std::fgetc(err)) != EOF;) text += static_cast<char>(c);
    EXPECT_EQ(text, std::string("qlxtool: ") + file +
                        ": not a circuit file (NAME.CIR) or an old circuit file (NAME.NET)\n");
    EXPECT_EQ(std::ftell(out), 0);
    std::fclose(out);
    std::fclose(err);
  }
}

}  // namespace
}  // namespace qlx::tools::draw
