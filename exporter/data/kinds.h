// The installation's component kinds (definitions file) and whether each is exported
// in this run: every kind whose element class has pins is.
#pragma once

#include <cstddef>
#include <vector>

#include "formats/definitions.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

struct KindTable {
  formats::ComponentDefinitions definitions;
  std::vector<bool> exported = std::vector<bool>(formats::kMaxKinds + 1, false);

  // Element class of a kind; 0 for a kind the definitions do not hold.
  int element_class(int kind) const { return definitions.element_class(kind); }
  const formats::ElementClassRow& class_row(int kind) const {
    return formats::element_class_row(element_class(kind));
  }
  bool is_exported(int kind) const {
    return kind >= 1 && kind < static_cast<int>(exported.size()) && exported[static_cast<std::size_t>(kind)];
  }
  // Marks kinds 1..75 as exported unless their class has no pins (wire pieces,
  // grounds, tie pairs and ties, which the circuit reader drops).
  void mark_exported() {
    exported.assign(formats::kMaxKinds + 1, false);
    for (int k = 1; k <= formats::kMaxKinds; ++k)
      exported[static_cast<std::size_t>(k)] = !class_row(k).no_pins;
  }
};

}  // namespace qlx::exporter
