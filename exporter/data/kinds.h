// The installation's component kinds (definitions file) and whether each is exported
// in this run: every kind whose element class has pins is.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/name_table.h"
#include "formats/definitions.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

struct KindTable {
  formats::ComponentDefinitions definitions;
  std::vector<bool> exported = std::vector<bool>(formats::kMaxKinds + 1, false);

  // The kind whose name equals the text (exact, case-sensitive), the first of kinds
  // 1..75 when several share it; 0 when none.
  int find_kind(std::string_view name) const {
    if (!by_name_.empty()) {
      const auto found = by_name_.find(name);
      return found != by_name_.end() ? found->second : 0;
    }
    return definitions.first_kind_named(name);
  }

  // Element class of a kind; 0 for a kind the definitions do not hold.
  int element_class(int kind) const { return definitions.element_class(kind); }
  const formats::ElementClassRow& class_row(int kind) const {
    return formats::element_class_row(element_class(kind));
  }
  bool is_exported(int kind) const {
    return kind >= 1 && kind < static_cast<int>(exported.size()) && exported[static_cast<std::size_t>(kind)];
  }
  // Marks kinds 1..75 as exported unless their class has no pins (wire pieces,
  // grounds, tie pairs and ties, which the circuit reader drops), and indexes the
  // kind names of the definitions as they are now.
  void mark_exported() {
    exported.assign(formats::kMaxKinds + 1, false);
    for (int k = 1; k <= formats::kMaxKinds; ++k)
      exported[static_cast<std::size_t>(k)] = !class_row(k).no_pins;
    by_name_.clear();
    for (int k = 1; k <= definitions.kind_count() && k <= formats::kMaxKinds; ++k)
      by_name_.try_emplace(std::string(definitions.kind_name(k)), k);
  }

 private:
  // Kind numbers by name, once mark_exported has run; a table filled in by hand
  // without it is searched kind by kind.
  console::NameTable<int> by_name_;
};

}  // namespace qlx::exporter
