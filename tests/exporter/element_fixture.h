// A small in-memory circuit for the element pass and model card tests: components are
// given with their element names and SPICE-ordered nodes (as the element walk leaves
// them), library aliases and parameter values are set in the test, and the parameter
// files are written as array images into a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exporter/data/library.h"
#include "exporter/element_pass.h"
#include "exporter/model_cards.h"
#include "exporter/run_context.h"
#include "formats/array_image.h"
#include "formats/library.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace qlx::exporter::testing {

inline constexpr int kGadgetClass = 31;  // an element class without a handler

class ElementFixture {
 public:
  explicit ElementFixture(int dialect) {
    ctx.settings.data_directory = dir_.prefix();
    ctx.library.data_directory = ctx.settings.data_directory;
    ctx.library.library_name = "TLIB";
    ctx.spice_dialect = dialect;
    ctx.main_circuit = true;
    // Kind k has element class k; the kind names say which.
    auto& kinds = ctx.kinds.definitions.kinds;
    kinds.resize(kGadgetClass + 1);
    for (int k = 1; k <= kGadgetClass; ++k) {
      kinds[static_cast<std::size_t>(k)].name = k == kGadgetClass ? "GADGET" : "CLASS" + std::to_string(k);
      kinds[static_cast<std::size_t>(k)].element_class = static_cast<std::int16_t>(k);
      ctx.kinds.exported[static_cast<std::size_t>(k)] = true;
    }
  }

  // A component of the main circuit (cell 0) with its nodes s0..s3.
  int add(int element_class, const std::string& name, const std::string& text,
          std::vector<int> nodes = {}) {
    int i = ++count_;
    Component& c = ctx.circuit.component(i);
    c.kind = static_cast<std::int16_t>(element_class);
    c.element_name = name;
    c.attribute_text = text;
    for (std::size_t k = 0; k < nodes.size() && k < c.pin_nodes.size(); ++k)
      c.pin_nodes[k] = static_cast<std::int16_t>(nodes[k]);
    ctx.circuit.count(0) = static_cast<std::int16_t>(count_);
    return i;
  }
  void alias(int kind, int record, const std::string& name) {
    formats::set_alias(ctx.library.alias_index, kind, record, name);
    files_[kind];  // the kind's parameter file exists, all zero unless set
  }
  void param(int kind, int record, int p, float value) { files_[kind][{record, p}] = value; }
  void missing_file(int kind) { files_.erase(kind); }

  // Runs the element pass of cell 0 and the model cards; returns the deck text with
  // '\n' line ends.
  std::string run(bool with_cards = true) {
    write_files();
    std::string deck = (dir_ / "DECK.TR").string();
    EXPECT_TRUE(ctx.deck.open(deck).is_ok());
    status = element_pass(ctx, 0, 0);
    if (with_cards && status.is_ok()) write_cards();
    ctx.deck.close();
    auto text = platform::read_text_file(deck);
    return text ? *text : std::string("<no deck>");
  }

  // Writes the model cards alone into a fresh deck (after run(false)).
  std::string cards_only() {
    std::string deck = (dir_ / "CARDS.TR").string();
    EXPECT_TRUE(ctx.deck.open(deck).is_ok());
    write_cards();
    ctx.deck.close();
    auto text = platform::read_text_file(deck);
    return text ? *text : std::string("<no deck>");
  }
  void remove_file(int kind) {
    std::filesystem::remove(dir_ / ("TLIB." + std::string(formats::kModelKindExtensions[static_cast<std::size_t>(kind)])));
  }

  RunContext ctx;
  Status status = Status::ok();  // of the last element pass

 private:
  void write_cards() { write_model_cards(ctx.deck, ctx.library, ctx.models, ctx.settings.options, ctx.dialect()); }

  void write_files() {
    for (const auto& [kind, values] : files_) {
      formats::ParameterFile file(kind);
      for (const auto& [key, value] : values) file.set(0, key.second, key.first, value);
      std::string path =
          (dir_ / ("TLIB." + std::string(formats::kModelKindExtensions[static_cast<std::size_t>(kind)]))).string();
      ASSERT_TRUE(formats::write_array_image(path, file.data()));
    }
  }

  qlx::testing::TempDir dir_;
  int count_ = 0;
  std::map<int, std::map<std::pair<int, int>, float>> files_;
};

}  // namespace qlx::exporter::testing
