// Sources, switches and controlled sources: their element lines, the analysis inputs
// they record for the analysis cards (AC input source, DC sweep sources, UIC request),
// and the node pair rules that the analysis cards share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exporter/data/circuit_model.h"
#include "exporter/data/status.h"
#include "exporter/text_slots.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

struct RunContext;
class BranchTable;

// What the sources of the main circuit record for the analysis cards.
struct AnalysisInputs {
  bool uic_request = false;       // a switch in the main circuit asks for UIC
  std::string ac_input_source;    // element name of the AC input source
  std::string dc_sweep_source1;   // element names of the DC sweep sources
  std::string dc_sweep_source2;
};

// The element name of the first "%s/%d/%d" entry of the branch table between nodes a
// and b (either order), or "*NotFound*".
inline constexpr std::string_view kNotFound = "*NotFound*";
std::string branch_lookup(const NodeLabelList& main_labels, const BranchTable& table, int a, int b);

// The main circuit's labels indexed for branch lookups: the first label of each text
// and the labels at each node. It refers to the list, which must stay as it was while
// the index is used; build it again after a change (building it again from the same
// list with the same labels keeps the index as it is).
class LabelIndex {
 public:
  void build(const NodeLabelList& labels);
  // The first label whose text is `text`; nullptr for none.
  const NodeLabel* first_with_text(std::string_view text) const;
  // The labels at the node, in list order, as (node, index in the list) pairs.
  std::pair<const std::pair<int, int>*, const std::pair<int, int>*> at_node(int node) const;
  const NodeLabelList& labels() const { return *labels_; }
  // Whether some label's text is two node numbers as the branch table writes them
  // ("3/0"), the only texts that an entry added by its nodes can have.
  bool has_node_pair_text() const { return has_node_pair_text_; }

 private:
  // Whether the index was built from this list as it is now.
  bool built_from(const NodeLabelList& labels) const;

  const NodeLabelList* labels_ = nullptr;
  std::vector<NodeLabel> built_;  // the labels the index was built from
  TextSlots by_text_;
  std::vector<std::pair<int, int>> by_node_;  // sorted
  // For each node 0..: where its labels start in by_node_ and where they end.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> node_ranges_;
  bool has_node_pair_text_ = false;
};

// true when the node text names the node pair (a, b) in either order: a label text
// of the main circuit stands for (its node, 0), anything else is read as "n1/n2".
bool node_specification_match(const LabelIndex& main_labels, std::string_view specification, int a, int b);

// branch_lookup with the labels indexed; the name is a view of the table's text (or
// kNotFound).
std::string_view branch_lookup(const LabelIndex& labels, const BranchTable& table, int a, int b);

// Handlers of the element pass, given the component (component `component` of the
// circuit where the handler needs its number). Those with a library lookup fail when a
// library file cannot be loaded (the pass then ends at once).
void plain_source_line(RunContext& ctx, const Component& c, const formats::ElementClassRow& row);
Status pulse_source_line(RunContext& ctx, const Component& c);
Status sine_source_line(RunContext& ctx, const Component& c);
// `linear_form` is the pass's linear form flag: the POLY(1) form sets it false.
Status polynomial_source_line(RunContext& ctx, const Component& c, int component, bool& linear_form);
void switch_line(RunContext& ctx, const Component& c);
void transmission_line(RunContext& ctx, const Component& c);

inline constexpr std::string_view kUserSourceComment = "* SPICE does not support User Sources.";
inline constexpr std::string_view kUserFunctionComment = "* SPICE does not support User Functions.";

}  // namespace qlx::exporter
