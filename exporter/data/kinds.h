// The installation's component kinds (definitions file) and whether each is exported
// in this run: every kind whose element class has pins is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/definitions.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

struct KindTable {
  formats::ComponentDefinitions definitions;
  std::array<bool, formats::kMaxKinds + 1> exported{};  // by kind; 0 never

  // The kind whose name equals the text (exact, case-sensitive), the first of kinds
  // 1..75 when several share it; 0 when none.
  int find_kind(std::string_view name) const {
    if (!names_.empty()) {
      for (std::size_t s = slot_of(name);; s = (s + 1) % kSlots) {
        const int kind = slots_[s];
        if (kind == 0 || names_[static_cast<std::size_t>(kind)] == name) return kind;
      }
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
    names_.assign(formats::kMaxKinds + 1, std::string());
    slots_.fill(0);
    for (int k = 1; k <= definitions.kind_count() && k <= formats::kMaxKinds; ++k) {
      const std::string_view name = definitions.kind_name(k);
      if (find_kind(name) != 0) continue;  // the first kind of a name stays
      names_[static_cast<std::size_t>(k)] = name;
      std::size_t s = slot_of(name);
      while (slots_[s] != 0) s = (s + 1) % kSlots;
      slots_[s] = static_cast<std::int16_t>(k);
    }
  }

 private:
  // Kind numbers by name once mark_exported has run, in an open-addressing table a
  // few times larger than the kinds (a circuit's every record is looked up here); a
  // table filled in by hand without it is searched kind by kind.
  static constexpr std::size_t kSlots = 256;
  static std::size_t slot_of(std::string_view name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h % kSlots;
  }
  std::vector<std::string> names_;  // by kind; empty until indexed
  std::array<std::int16_t, kSlots> slots_{};
};

}  // namespace qlx::exporter
