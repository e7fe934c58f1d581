// The text form of the old library file (OLDLIB): "rlc N "NAME" "VALUE"" for the old
// RLC entries, and per old section and record "name", "values" and "seconds" lines, in
// the frame of image_frame.h.
#include <algorithm>
#include <array>
#include <string_view>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "formats/bytes.h"
#include "formats/library.h"
#include "formats/old_library.h"
#include "tools/image_frame.h"

namespace qlx::tools {
namespace {

namespace f = qlx::formats;

// The position of a name is the section number used for kOldSectionTable and the old library
// calls. Reordering the names would make existing texts address other sections.
constexpr std::array<std::string_view, f::kOldSections> kOldSectionNames = {
    "OPA", "DIO", "BJT", "MOS", "PUL", "SIN", "TRF", "POL"};

// An exact match, upper case included; -1 tells apply to reject the line before the number is used
// as an index.
int old_section_for_name(std::string_view name) {
  for (int i = 0; i < f::kOldSections; ++i) {
    if (kOldSectionNames[i] == name) return i;
  }
  return -1;
}

// apply turns one line into changes of the payload and describe writes such lines from a payload.
// Both go through the OldLibrary accessors, and what describe leaves out must be covered by the
// frame's bytes lines.
ImageFrame old_library_frame() {
  ImageFrame fr;
  fr.default_payload = f::kOldLibraryBytes;
  // All zero, so a record or entry that has no line is zero in the built file unless a bytes line
  // sets it.
  fr.initial = [] { return Bytes(f::kOldLibraryBytes, 0); };
  fr.apply = [](const Fields& t, Bytes& data, std::string& error) {
    f::OldLibrary lib;
    // The edit is made on a copy and moved back after the last check. A line with a bad number in
    // its third value leaves data without the first two.
    lib.bytes = data;
    if (t[0] == "rlc") {
      if (!expect_count(t, 4, error)) return false;
      auto h = parse_int(t[1], 0, f::kOldRlcEntries - 1);
      std::string name = text_field(t[2]), value = text_field(t[3]);
      // The number and both widths share one message, and h is read after this test has passed.
      if (!h || name.size() > f::kOldRlcNameWidth || value.size() > f::kOldRlcValueWidth) {
        error = "rlc takes an entry 0..79, a name and a value of at most 16 characters";
        return false;
      }
      f::set_old_rlc_entry(lib, static_cast<int>(*h), name, value);
    } else if (t[0] == "name" || t[0] == "values" || t[0] == "seconds") {
      if (t.size() < 3) {
        error = t[0] + " takes an old section and a record";
        return false;
      }
      int s = old_section_for_name(t[1]);
      if (s < 0) {
        error = "old sections are OPA DIO BJT MOS PUL SIN TRF POL, not " + t[1];
        return false;
      }
      const auto& sec = f::kOldSectionTable[s];
      // Limited by the record count of the section found above, so the same number can be valid in
      // one section and refused in another.
      auto r = parse_int(t[2], 0, sec.records - 1);
      if (!r) {
        error = fmt::format("section {} has records 0..{}", t[1], sec.records - 1);
        return false;
      }
      int record = static_cast<int>(*r);
      if (t[0] == "name") {
        if (!expect_count(t, 4, error)) return false;
        std::string name = text_field(t[3]);
        if (name.size() > f::kOldNameSlotWidth) {
          error = "an old name is at most 8 characters";
          return false;
        }
        f::set_old_record_name(lib, s, record, name);
      } else {
        // Three tokens stand before the values, so a section with 5 parameters needs 8. This exact
        // count is what makes t[3 + p] valid in the loop.
        if (t.size() != 3 + static_cast<std::size_t>(sec.parameters)) {
          error = fmt::format("a {} record has {} parameters", t[1], sec.parameters);
          return false;
        }
        for (int p = 0; p < sec.parameters; ++p) {
          auto v = parse_float(t[3 + p]);
          if (!v) {
            error = "bad number " + t[3 + p];
            return false;
          }
          // One line sets one float of each pair. The pair is read back first so that a seconds
          // line keeps what a values line has stored, and the reverse.
          auto pair = f::old_parameter(lib, s, record, p);
          (t[0] == "values" ? pair.value : pair.second) = *v;
          f::set_old_parameter(lib, s, record, p, pair);
        }
      }
    } else {
      error = "expected rlc, name, values, seconds or bytes, not " + t[0];
      return false;
    }
    data = std::move(lib.bytes);
    return true;
  };
  fr.describe = [](const Bytes& data) {
    f::OldLibrary lib;
    // data may be longer than the library when the file has extra bytes; just the library's own
    // part is taken.
    lib.bytes.assign(data.begin(), data.begin() + f::kOldLibraryBytes);
    std::vector<std::string> lines;
    for (int h = 0; h < static_cast<int>(f::kOldRlcEntries); ++h) {
      auto e = f::old_rlc_entry(lib, h);
      // Skips entries with no text at all and those whose name or value a quoted token cannot
      // carry.
      if ((e.name.empty() && e.value.empty()) || !quotable(e.name) || !quotable(e.value)) continue;
      lines.push_back(fmt::format("rlc {} {} {}", h, quoted(e.name), quoted(e.value)));
    }
    for (int s = 0; s < f::kOldSections; ++s) {
      const auto& sec = f::kOldSectionTable[s];
      for (int r = 0; r < sec.records; ++r) {
        std::string name = f::old_record_name(lib, s, r);
        if (!name.empty() && quotable(name)) {
          lines.push_back(fmt::format("name {} {} {}", kOldSectionNames[s], r, quoted(name)));
        }
        for (int which = 0; which < 2; ++which) {
          std::string line = fmt::format("{} {} {}", which == 0 ? "values" : "seconds",
                                         kOldSectionNames[s], r);
          // The two floats of a parameter lie side by side, so the second is four bytes on. The
          // first pass writes the values line and the second the seconds line.
          auto offset = [&](int p) { return f::old_parameter_offset(s, r, p) + 4 * which; };
          // The line is built first and kept or dropped by what append_floats returns.
          if (append_floats(line, data, sec.parameters, offset)) lines.push_back(line);
        }
      }
    }
    return lines;
  };
  return fr;
}

}  // namespace

TextFormResult build_old_library(std::string_view text) {
  return build_image(text, old_library_frame());
}
bool dump_old_library(const Bytes& bytes, std::string& text, std::string& error) {
  return dump_image(bytes, text, error, "OLDLIB", old_library_frame());
}

}  // namespace qlx::tools
