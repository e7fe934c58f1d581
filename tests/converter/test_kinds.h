// A small kind table for the converter's tests: one shape per kind, pins on the
// 6-unit grid.
#pragma once

#include <initializer_list>
#include <string>

#include "converter/run_context.h"
#include "formats/definitions.h"

namespace qlx::converter::testing {

// Builds a table of component kinds in memory and hands it to tests inside a RunContext. Each
// add_kind call appends one kind with a shape of its own and adds that shape's pins to the shared
// pin_offsets list. The index it returns is the kind's number, which tests use through TestKind,
// so test_kinds() must make its calls in the order of that enum.
inline int add_kind(formats::ComponentDefinitions& d, std::string name, int cls,
                    std::initializer_list<formats::PinOffset> pins, std::string order) {
  // Taken before the push, so the shape is one below the kind's index: with one entry already
  // present, g is 0 and the new kind is 1. kinds must therefore not be empty on entry.
  int g = static_cast<int>(d.kinds.size()) - 1;
  formats::ComponentKind k;
  k.name = std::move(name);
  k.element_class = static_cast<std::int16_t>(cls);
  k.shape = static_cast<std::int16_t>(g);
  k.pin_order = std::move(order);
  d.kinds.push_back(k);
  d.shape_pin_table[static_cast<std::size_t>(g)] = static_cast<std::int16_t>(d.pin_offsets.size());
  for (auto p : pins) d.pin_offsets.push_back(p);
  // Later entries all hold the end of the list, so a shape's pins run from its own entry up to the
  // next. If the list starts empty, RES and BATTERY leave entries 0, 1 and 2 at 0, 2 and 4.
  for (std::size_t i = static_cast<std::size_t>(g) + 1; i < d.shape_pin_table.size(); ++i) {
    d.shape_pin_table[i] = static_cast<std::int16_t>(d.pin_offsets.size());
  }
  return static_cast<int>(d.kinds.size()) - 1;
}

// Kind numbers of the table below.
enum TestKind {
  // Runs from 1 for RES to 18 for NODIGITS; a kind inserted in the middle must go into both lists
  // at the same place.
  kRes = 1, kBat, kGnd, kShort6, kShort3, kTie, kNmos, kPmos, kNpn, kPnp, kOpamp, kDiode,
  kXfmr, kPol, kCap, kSwap, kShortOrder, kNoDigits
};

inline formats::ComponentDefinitions test_kinds() {
  formats::ComponentDefinitions d;
  add_kind(d, "RES", 2, {{0, 0}, {12, 0}}, "12");
  add_kind(d, "BATTERY", 1, {{0, 0}, {12, 0}}, "12");
  add_kind(d, "GROUND", 18, {{0, 0}}, "1");
  add_kind(d, "SHORT6", 14, {{0, 0}, {6, 0}}, "12");
  add_kind(d, "SHORT3", 14, {{0, 0}, {3, 0}}, "12");
  add_kind(d, "TIE", 23, {{0, 0}}, "1");
  add_kind(d, "NMOS", 9, {{0, 0}, {6, -6}, {6, 6}}, "213");
  add_kind(d, "PMOS", 8, {{0, 0}, {6, -6}, {6, 6}}, "213");
  add_kind(d, "NPN", 6, {{0, 0}, {6, -6}, {6, 6}}, "213");
  add_kind(d, "PNP", 7, {{0, 0}, {6, -6}, {6, 6}}, "213");
  add_kind(d, "OPAMP", 19, {{0, 0}, {0, 6}, {12, 3}}, "123");
  add_kind(d, "DIODE", 5, {{0, 0}, {12, 0}}, "12");
  add_kind(d, "XFMR", 10, {{0, 0}, {0, 12}, {12, 0}, {12, 12}}, "1234");
  add_kind(d, "POLY", 11, {{0, 0}, {0, 12}, {12, 0}, {12, 12}}, "1234");
  add_kind(d, "CAP", 3, {{0, 0}, {12, 0}}, "12");
  add_kind(d, "SWAPPED", 4, {{0, 0}, {12, 0}}, "21");
  add_kind(d, "SHORTORDER", 16, {{0, 0}, {12, 0}}, "2");  // one digit for two pins
  add_kind(d, "NODIGITS", 17, {{0, 0}, {12, 0}}, "90");   // no digit 1..8
  return d;
}

inline RunContext test_run(std::ostream& out, std::ostream& err) {
  RunContext run;
  // Only the streams' addresses are passed, so out and err must outlive the returned context.
  run.console = {&out, &err};
  run.kinds = test_kinds();
  run.short6 = kShort6;
  run.short3 = kShort3;
  run.tie = kTie;
  return run;
}

}  // namespace qlx::converter::testing
