// The frame that the text forms of the library files share (the alias index, the RLC
// table, the parameter files and the old library): optional header lines (marker,
// segment, offset, length, payload), the kind's own lines, then "bytes OFFSET hh hh ..."
// lines for whatever the kind's lines cannot say (zero bytes inside a name, NaN bit
// patterns, garbage). dump writes the kind's lines for what fits them, builds those
// lines back and writes bytes lines for every byte that still differs, so every file
// dumps to a text that builds the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/text_forms.h"
#include "tools/text_lines.h"

namespace qlx::tools {

using Bytes = std::vector<std::uint8_t>;

// Lines split at LF, fields at blanks, texts in quotes without escapes.
inline constexpr TextRules kLibraryRules{.dos_line_ends = false,
                                         .blanks = " ",
                                         .comments_after_blanks = true,
                                         .skip_first_line = true,
                                         .quoting = Quoting::kPlain};

// The fields of a line as written: a quoted field keeps its quotes, so it is never a
// keyword or a number; a text field may be quoted or not (text_field).
using Fields = std::vector<std::string>;

struct ImageFrame {
  std::size_t default_payload = 0;
  std::function<Bytes()> initial;  // the payload before any line is applied
  // Applies one of the kind's own lines; false with an error when it is not one.
  std::function<bool(const Fields&, Bytes&, std::string&)> apply;
  // The kind's own lines for a payload (padded to at least the default size).
  std::function<std::vector<std::string>(const Bytes&)> describe;
};

TextFormResult build_image(std::string_view text, const ImageFrame& frame);
bool dump_image(const Bytes& file, std::string& text, std::string& error, std::string_view keyword,
                const ImageFrame& frame);

// ---- Fields of the kinds' lines ---------------------------------------------------

// A quoted field's text, or the field itself when it is not quoted.
std::string text_field(const std::string& field);

// A whole number in lo..hi, decimal or with 0x in hexadecimal.
std::optional<long> parse_int(std::string_view s, long lo, long hi);
std::optional<float> parse_float(std::string_view s);

// False with "KEYWORD takes N fields" unless the line has n fields, keyword included.
bool expect_count(const Fields& t, std::size_t n, std::string& error);

// A text that a quoted field can carry: printable ASCII without '"'.
bool quotable(std::string_view s);
std::string quoted(std::string_view s);

// Appends " V" (the shortest text that reads back as the same float: plain for
// exponents -4..6, else mantissa and exponent as in 2.5E-9 or 1.3E7) for each of the count floats at offset(0) .. offset(count - 1) of data;
// true when any of them is not +0.0 (a -0.0 or any other pattern has to be written).
bool append_floats(std::string& line, std::span<const std::uint8_t> data, int count,
                   const std::function<std::size_t(int)>& offset);

}  // namespace qlx::tools
