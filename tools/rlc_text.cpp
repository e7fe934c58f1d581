// The text form of the RLC table (RLC): "entry N "NAME" "VALUE"" for each entry that
// holds something, in the frame of image_frame.h.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/text.h"
#include "formats/library.h"
#include "tools/image_frame.h"

namespace qlx::tools {
namespace {

namespace f = qlx::formats;

// Building and dumping both use this frame, so they share one table size and one entry layout.
ImageFrame rlc_frame() {
  ImageFrame fr;
  fr.default_payload = f::kRlcTableBytes;
  fr.initial = [] {
    f::RlcTable table;
    // Empty entries are written through set_rlc_entry too, so an unused slot has the same form as
    // one set to empty texts by an entry line.
    for (std::size_t h = 0; h < f::kRlcEntries; ++h) f::set_rlc_entry(table, h, "", "");
    return Bytes(table.bytes.begin(), table.bytes.end());
  };
  fr.apply = [](const Fields& t, Bytes& data, std::string& error) {
    if (t[0] != "entry") {
      error = "expected entry or bytes, not " + t[0];
      return false;
    }
    // The count must be right before t[1] to t[3] are read: entry 5 "R1" "10k" makes four fields.
    if (!expect_count(t, 4, error)) return false;
    auto h = parse_int(t[1], 0, f::kRlcEntries - 1);
    if (!h) {
      // The 39 here and the 4 and 16 below are written out, so they must change together with the
      // constants tested.
      error = "entry takes a number 0..39";
      return false;
    }
    std::string name = text_field(t[2]), value = text_field(t[3]);
    if (name.size() > f::kRlcNameWidth || value.size() > f::kRlcValueWidth) {
      error = "an RLC name is at most 4 characters and a value at most 16";
      return false;
    }
    f::RlcTable table;
    // set_rlc_entry works on an RlcTable, so the image is copied in and back out. data must hold
    // at least kRlcTableBytes; anything after that stays unchanged.
    std::copy_n(data.begin(), f::kRlcTableBytes, table.bytes.begin());
    f::set_rlc_entry(table, static_cast<std::size_t>(*h), name, value);
    std::copy(table.bytes.begin(), table.bytes.end(), data.begin());
    return true;
  };
  fr.describe = [](const Bytes& data) {
    std::vector<std::string> lines;
    for (std::size_t h = 0; h < f::kRlcEntries; ++h) {
      std::size_t off = f::rlc_entry_offset(h);
      std::string name(data.begin() + off, data.begin() + off + f::kRlcNameWidth);
      std::string value(data.begin() + off + f::kRlcValueOffset,
                        data.begin() + off + f::kRlcValueOffset + f::kRlcValueWidth);
      // The fields have a fixed width, so their trailing filling goes before the test for an empty
      // entry.
      name = console::trim_trailing(name);
      value = console::trim_trailing(value);
      if (name.empty() && value.empty()) continue;
      if (!quotable(name) || !quotable(value)) continue;
      lines.push_back(fmt::format("entry {} {} {}", h, quoted(name), quoted(value)));
    }
    return lines;
  };
  return fr;
}

}  // namespace

TextFormResult build_rlc_table(std::string_view text) { return build_image(text, rlc_frame()); }
bool dump_rlc_table(const Bytes& bytes, std::string& text, std::string& error) {
  return dump_image(bytes, text, error, "RLC", rlc_frame());
}

}  // namespace qlx::tools
