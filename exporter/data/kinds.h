// The installation's component kinds (definitions file) and whether each is exported
// in this run: every kind whose element class has pins is.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/name_table.h"
#include "formats/definitions.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

struct KindTable {
  formats::ComponentDefinitions definitions;
  std::array<bool, formats::kMaxKinds + 1> exported{};  // by kind; 0 never

  // The kind whose name equals the text (exact, case-sensitive), the first of kinds
  // 1..75 when several share it; 0 when none.
  int find_kind(std::string_view name) const {
    if (indexed_ && !name.empty()) {
      const int kind = names_.find(name);
      return kind < 0 ? 0 : kind;
    }
    return definitions.first_kind_named(name);
  }

  // Element class of a kind; 0 for a kind the definitions do not hold.
  int element_class(int kind) const { return definitions.element_class(kind); }
  const formats::ElementClassRow& class_row(int kind) const {
    return formats::element_class_row(element_class(kind));
  }
  bool is_exported(int kind) const {
    return kind >= 1 && kind <= formats::kMaxKinds && exported[static_cast<std::size_t>(kind)];
  }
  // Marks kinds 1..75 as exported unless their class has no pins (wire pieces,
  // grounds, tie pairs and ties, which the circuit reader drops), and indexes the
  // kind names of the definitions as they are now.
  void mark_exported() {
    exported.fill(false);
    for (int k = 1; k <= formats::kMaxKinds; ++k)
      exported[static_cast<std::size_t>(k)] = !class_row(k).no_pins;
    names_.clear();
    for (int k = 1; k <= definitions.kind_count() && k <= formats::kMaxKinds; ++k)
      names_.add(definitions.kind_name(k), k);  // the first kind of a name stays
    indexed_ = true;
  }

 private:
  // Kind numbers by name once mark_exported has run (a circuit's every record is
  // looked up here); a table filled in by hand without it is searched kind by kind.
  console::NameIndex names_;
  bool indexed_ = false;
};

}  // namespace qlx::exporter
