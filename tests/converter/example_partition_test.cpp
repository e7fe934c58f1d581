// The example old circuits: the nets nuvotrex derives from the drawing join exactly the
// pins that the old node numbers joined.
//
// The pins compared are those the conversion puts an old node on: for every entry read
// from an old part record, the nodes its record packs (two for two-pin parts, three for
// transistors and op-amps, four for transformers, four-pin parts and subcircuits), each
// on the pin its kind's pin map names. Old node 0 is ground and must be net 0, and no
// other old node may land on net 0. Left out, because the old file gives them no node:
// wire pieces, grounds, tie pairs and labels (they are the drawing itself), the short
// wires and ties the conversion adds, the MOS bulk pins (the old record packs only
// drain, gate and source; the bulk ties join them to the battery terminals), and the
// pins of a shape beyond the record's nodes (subcircuit pins 5..8). A bulk or battery
// tie that joined two old nodes shows up here as two old nodes on one net, because the
// battery terminals and every pin next to a tie are among the compared pins.
// The examples keep their old nodes within 0..150, the range the renumbering map of the
// analysis settings covers; a node outside it is reported as a fault of the example.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>

#include "converter/conversion.h"
#include "converter/net_numbering.h"
#include "converter/run_flow.h"
#include "formats/definitions.h"
#include "libconv/library_converter.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"
#include "tools/text_forms.h"

namespace qlx::converter {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QLX_SOURCE_DIR) / "examples";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void build_into(const fs::path& source, const fs::path& target) {
  tools::TextFormResult r = tools::build_text_form(read_file(source));
  ASSERT_TRUE(r.ok) << source << ": " << r.error;
  std::ofstream(target, std::ios::binary)
      .write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
}

// One compared pin.
struct PinNode {
  std::string where;  // "entry 5 (NPN NPNGEN) pin 2", for messages
  int old_node = 0;
  int net = 0;
};

// The example installation as the demo sets it up: the definitions, the old library
// and the old circuits in OLD, the STD library converted from it into DATA.
class ExamplePartition : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    build_into(kExamples / "install/COMPEDIT.txt", dir_.path() / "COMPEDIT.QLX");
    fs::create_directories(dir_.path() / "OLD");
    fs::create_directories(dir_.path() / "DATA");
    build_into(kExamples / "install/LIBRARY.txt", dir_.path() / "OLD/LIBRARY.STD");
    fs::copy_file(kExamples / "old" / (GetParam() + ".NET"), dir_.path() / "OLD" / (GetParam() + ".NET"));

    std::string library_errors;
    libconv::Console library_console{[](std::string_view) {},
                                     [&](std::string_view line) { library_errors += std::string(line) + "\n"; }};
    ASSERT_EQ(libconv::run_library_converter(dir_.prefix() + "OLD/LIBRARY.STD " + dir_.prefix() + "DATA",
                                             library_console),
              libconv::RunOutcome::kWritten)
        << library_errors;

    run_.console = {&out_, &err_};
    std::int16_t io_error = 0;
    formats::DefinitionsLoad defs = formats::load_definitions(dir_.prefix(), io_error);
    ASSERT_EQ(defs.status, formats::DefinitionsStatus::kOk) << defs.error;
    run_.kinds = defs.definitions;
    ASSERT_TRUE(find_special_kinds(run_));
    run_.source_dir = dir_.prefix() + "OLD/";
    run_.destination_dir = dir_.prefix() + "DATA/";
  }

  qlx::testing::TempDir dir_;
  std::ostringstream out_, err_;
  RunContext run_;
};

TEST_P(ExamplePartition, NetsJoinTheSamePinsAsTheOldNodes) {
  // The circuit through the converter's phases up to the renumbering map: the same
  // function a run calls before it writes the circuit file.
  Circuit circuit;
  circuit.input_name = run_.source_dir + GetParam() + ".NET";
  std::optional<std::string> text = platform::read_text_file(circuit.input_name);
  ASSERT_TRUE(text);
  OutputSettings settings;
  ASSERT_EQ(convert_old_text(run_, circuit, std::move(*text), settings), CircuitOutcome::kWritten)
      << err_.str();
  EXPECT_EQ(err_.str(), "");

  std::vector<PinNode> pins;
  for (std::size_t i = 0; i < circuit.components.size(); ++i) {
    const Component& c = circuit.components[i];
    DecodedRecord d = decode_record(c.code, c.nodes_a, c.nodes_b, c.position);
    // Entries the conversion added keep zero raw numbers; only a part's own record
    // has the class of its kind.
    if (d.element_class != run_.kinds.element_class(c.kind)) continue;
    std::vector<int> nodes = record_old_nodes(d);
    std::array<int, 8> map = pin_map(run_.kinds, c.kind);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      std::string where = fmt::format("entry {} ({} {}) node {} of the record", i + 1,
                                      run_.kinds.kind_name(c.kind), c.text, k + 1);
      int slot = map[k];
      ASSERT_TRUE(slot >= 0 && static_cast<std::size_t>(slot) < circuit.pin_nets[i].size())
          << where << ": the pin map names no pin for it";
      EXPECT_TRUE(nodes[k] >= 0 && nodes[k] <= kMaxOldNode) << where << ": old node " << nodes[k];
      pins.push_back({fmt::format("{}, pin {}", where, slot + 1), nodes[k],
                      circuit.pin_nets[i][static_cast<std::size_t>(slot)]});
    }
  }
  ASSERT_FALSE(pins.empty());

  // Equal partitions: one net per old node and one old node per net. Ground is old node
  // 0 and net 0 on both sides.
  std::map<int, const PinNode*> net_of_old, old_of_net;
  for (const PinNode& p : pins) {
    auto [by_old, new_old] = net_of_old.try_emplace(p.old_node, &p);
    EXPECT_EQ(p.net, by_old->second->net) << p.where << " is on old node " << p.old_node << " with "
                                          << by_old->second->where << ", but their nets differ";
    auto [by_net, new_net] = old_of_net.try_emplace(p.net, &p);
    EXPECT_EQ(p.old_node, by_net->second->old_node)
        << p.where << " is on net " << p.net << " with " << by_net->second->where
        << ", but their old nodes differ";
    if (p.old_node == 0 || p.net == 0) {
      EXPECT_EQ(p.old_node, p.net) << p.where << ": ground must be old node 0 and net 0";
    }
  }

  // The renumbering map sends each old node to its net, transformers' nodes included.
  for (std::size_t i = 0; i < circuit.components.size(); ++i) {
    const Component& c = circuit.components[i];
    for (int o : c.old_nodes) {
      if (o > 0 && o <= kMaxOldNode && net_of_old.count(o) != 0) {
        EXPECT_EQ(circuit.renumber_map[static_cast<std::size_t>(o)], net_of_old[o]->net) << "old node " << o;
      }
    }
  }
}

std::vector<std::string> example_circuits() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kExamples / "old")) {
    if (e.path().extension() == ".NET") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePartition, ::testing::ValuesIn(example_circuits()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace qlx::converter
