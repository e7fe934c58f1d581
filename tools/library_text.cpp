// Text forms of the library files: the alias index (ALS), the RLC table (RLC), the
// eight parameter files (one keyword per extension), the user function file (UTX) and
// the old library file (OLDLIB).
//
// The array image kinds share one frame: optional header lines (marker, segment,
// offset, length, payload), the kind's own lines, then "bytes OFFSET hh hh ..." lines
// for whatever the kind's lines cannot say (zero bytes inside a name, NaN bit
// patterns, garbage). dump writes the kind's lines for what fits them, builds those
// lines back and writes bytes lines for every byte that still differs, so every file
// dumps to a text that builds the same bytes.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "console/text.h"
#include "formats/array_image.h"
#include "formats/bytes.h"
#include "formats/library.h"
#include "formats/old_library.h"
#include "tools/text_forms.h"

namespace qlx::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace f = qlx::formats;

// ---- Lines and tokens --------------------------------------------------------------

struct Line {
  // Counted from 1 over the whole text, the "qlxtool KIND" line, blank lines and comments
  // included, so that an error names the line an editor shows.
  int number = 0;
  std::string text;
};

// The lines after the "qlxtool KIND" line, without blank lines and '#' comments.
std::vector<Line> content_lines(std::string_view text) {
  // Splits at '\n', drops one '\r' before it and keeps leading blanks, which tokenize skips. Each
  // line kept holds at least one character that is not a blank, which is why callers may read
  // tokens[0] without a check.
  std::vector<Line> lines;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Counted before the filters below, since skipped lines must still advance the number.
    ++number;
    pos = end + 1;
    if (number == 1) continue;
    std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#') continue;
    lines.push_back({number, line});
    if (end == text.size()) break;
  }
  return lines;
}

// Blank-separated tokens; a token starting with '"' runs to the next '"' (no escapes).
bool tokenize(std::string_view line, std::vector<std::string>& tokens, std::string& error) {
  // The quotes stay on a quoted token so that unquoted can take them off later: alias OPA 3 "A B"
  // gives four tokens, the last still in quotes. A quote inside a token that began without one is
  // an ordinary character. An unclosed quote is the one failure, and tokens then holds what came
  // before it.
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        error = "unclosed quote";
        return false;
      }
      tokens.emplace_back(line.substr(i, close - i + 1));
      i = close + 1;
      continue;
    }
    std::size_t end = line.find(' ', i);
    if (end == std::string_view::npos) end = line.size();
    tokens.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return true;
}

// A quoted token's text, or the token itself when it is not quoted.
std::string unquoted(const std::string& token) {
  // The size test keeps a single '"' from counting as both the opening and the closing quote. The
  // token "" gives an empty text.
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
    return token.substr(1, token.size() - 2);
  }
  return token;
}

// Decimal, or hexadecimal after 0x: "0x1F" gives 31. The whole text must be used up and the value
// must lie in lo..hi, both ends included; empty text, trailing characters and overflow all give
// nullopt.
std::optional<long> parse_int(std::string_view s, long lo, long hi) {
  long v = 0;
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// The whole token must be a number, so "1.5k" fails, as do empty text and a value outside the
// range of float. from_chars also reads "inf" and "nan", which float_text can write.
std::optional<float> parse_float(std::string_view s) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The shortest text that reads back as the same float: plain for exponents -4..6, else
// mantissa and exponent as in 2.5E-9 or 1.3E7.
std::string float_text(float v) {
  char buf[64];
  auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string text(buf, sci.ptr);
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;  // inf, nan
  // to_chars pads the exponent to two digits and signs it; stoi removes both, so "2.5e-09" becomes
  // -9 and the text 2.5E-9. An exponent of 6, as in "1e+06", takes the fixed branch and gives
  // 1000000.
  int exponent = std::stoi(text.substr(e + 1));
  if (exponent >= -4 && exponent <= 6) {
    auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, fixed.ptr);
  }
  return fmt::format("{}E{}", text.substr(0, e), exponent);
}

// A text that a quoted token can carry: printable ASCII without '"'.
bool quotable(std::string_view s) {
  for (char c : s) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second.
    if (c < 0x20 || c > 0x7E || c == '"') return false;
  }
  return true;
}

// Adds no escapes, so s must have passed quotable; a '"' inside would end the token early.
std::string quoted(std::string_view s) { return fmt::format("\"{}\"", s); }

// Negative zero compares equal to 0.0f, yet its sign bit is a set bit in the file. Testing signbit
// as well keeps a line for a record whose sole content is -0.
bool is_zero_float_bits(std::span<const std::uint8_t> b, std::size_t off) {
  return f::get_f32(b, off) == 0.0f && !std::signbit(f::get_f32(b, off));
}

// ---- The array image frame ---------------------------------------------------------

struct ImageFrame {
  // The payload size that holds when the text has no payload line. dump_image writes a payload
  // line just for files of another size.
  std::size_t default_payload = 0;
  // Build and dump both start from these bytes, so dump can leave out whatever already matches
  // them. Changing them changes what an existing text builds.
  std::function<Bytes()> initial;  // the payload before any line is applied
  // Applies one of the kind's own lines; false with an error when it is not one.
  std::function<bool(const std::vector<std::string>&, Bytes&, std::string&)> apply;
  // The kind's own lines for a payload (padded to at least the default size).
  std::function<std::vector<std::string>(const Bytes&)> describe;
};

// The kind's lines change data at once, in text order, while header values and bytes lines are
// collected and used after the loop. A bytes line therefore wins over the kind's lines wherever it
// stands, and a payload line may come anywhere. The first bad line ends the build with its number
// in the error.
TextFormResult build_image(std::string_view text, const ImageFrame& frame) {
  TextFormResult result;
  // Empty means the text does not give the value, and a default is used at the end. A repeated
  // header line replaces the earlier value.
  std::optional<long> marker, segment, offset, length, payload;
  Bytes data = frame.initial();
  std::vector<std::pair<std::size_t, Bytes>> patches;
  std::vector<std::string> tokens;
  for (const auto& line : content_lines(text)) {
    std::string error;
    auto fail = [&](const std::string& what) {
      result.error = fmt::format("line {}: {}", line.number, what);
      return result;
    };
    if (!tokenize(line.text, tokens, error)) return fail(error);
    const std::string& key = tokens[0];
    // Points at the variable the keyword fills, or is null for bytes and the kind's own lines. The
    // header keywords are taken here, so a frame's apply does not see them.
    std::optional<long>* header = key == "marker"    ? &marker
                                  : key == "segment" ? &segment
                                  : key == "offset"  ? &offset
                                  : key == "length"  ? &length
                                  : key == "payload" ? &payload
                                                     : nullptr;
    if (header != nullptr) {
      // The marker is one byte; segment, offset and length are 16-bit; the payload size may go up
      // to 16777216.
      long hi = key == "marker" ? 255 : key == "payload" ? 1L << 24 : 65535;
      if (tokens.size() != 2) return fail(key + " takes one number");
      *header = parse_int(tokens[1], 0, hi);
      if (!*header) return fail(fmt::format("{} must be a number 0..{}", key, hi));
      continue;
    }
    if (key == "bytes") {
      if (tokens.size() < 3) return fail("bytes takes an offset and at least one byte");
      auto off = parse_int(tokens[1], 0, 1L << 24);
      if (!off) return fail("bad offset");
      Bytes run;
      for (std::size_t i = 2; i < tokens.size(); ++i) {
        // The prefix makes parse_int read the token as hexadecimal: "1F" becomes "0x1F" and gives
        // 31. The length test rejects "F" and "01F", whose values would fit a byte.
        auto b = parse_int("0x" + tokens[i], 0, 255);
        if (!b || tokens[i].size() != 2) return fail("bytes are two hex digits each");
        run.push_back(static_cast<std::uint8_t>(*b));
      }
      // Kept until the payload size is known, since a payload line further down can still change
      // it.
      patches.emplace_back(static_cast<std::size_t>(*off), run);
      continue;
    }
    if (!frame.apply(tokens, data, error)) return fail(error);
  }
  std::size_t size = payload ? static_cast<std::size_t>(*payload) : frame.default_payload;
  // Grows data to a larger payload with zeros. A smaller payload is cut after the patches, because
  // the kind's lines may have filled the full default size.
  if (data.size() < size) data.resize(size, 0);
  for (const auto& [off, run] : patches) {
    // Measured against the declared size and not data, which can be longer here. With payload 100,
    // three bytes at 98 would end at 101 and are refused.
    if (off + run.size() > size) {
      result.error = fmt::format("bytes at {} lie past the payload", off);
      return result;
    }
    if (off + run.size() > data.size()) data.resize(off + run.size(), 0);
    std::copy(run.begin(), run.end(), data.begin() + static_cast<std::ptrdiff_t>(off));
  }
  data.resize(size);
  // The header is built first and the marker and a given length are then written over it. That
  // order lets a text reproduce a file whose length field disagrees with its payload.
  result.bytes = f::build_array_image(data, static_cast<std::uint16_t>(segment.value_or(0)),
                                      static_cast<std::uint16_t>(offset.value_or(0)));
  result.bytes[f::kMarkerOffset] = static_cast<std::uint8_t>(marker.value_or(f::kArrayImageMarker));
  // The cast keeps the 16 bits: 40000 is passed as -25536, which has the same two bytes.
  if (length) f::put_i16(result.bytes, f::kLengthOffset, static_cast<std::int16_t>(*length));
  result.ok = true;
  return result;
}

// Writes the header values that differ from the defaults, then the described lines, then bytes
// lines for what is left. The described lines go through the frame's own apply, the code
// build_image uses, so the comparison is made against what a build would really give.
bool dump_image(const Bytes& file, std::string& text, std::string& error, std::string_view keyword,
                const ImageFrame& frame) {
  auto header = f::read_array_image_header(file);
  if (!header) {
    error = "shorter than the 7-byte array image header";
    return false;
  }
  // Depends on the header check above: with a file shorter than the header the start iterator
  // would lie past the end.
  Bytes payload(file.begin() + f::kArrayImageHeaderSize, file.end());
  text = fmt::format("qlxtool {}\n", keyword);
  if (header->marker != f::kArrayImageMarker) text += fmt::format("marker {}\n", header->marker);
  if (header->segment != 0) text += fmt::format("segment {}\n", header->segment);
  if (header->offset != 0) text += fmt::format("offset {}\n", header->offset);
  if (payload.size() != frame.default_payload) text += fmt::format("payload {}\n", payload.size());
  // The length field has 16 bits, so it is compared with the size modulo 65536. A payload of 70000
  // bytes is expected to say 4464 and gets no length line if it does.
  if (header->length != (payload.size() & 0xFFFF)) text += fmt::format("length {}\n", header->length);

  // describe reads at fixed offsets up to the default size, so a short file is filled with zeros
  // first. The filling is not written as bytes, since the patch loop stops at the real payload
  // size.
  Bytes padded = payload;
  if (padded.size() < frame.default_payload) padded.resize(frame.default_payload, 0);
  std::vector<std::string> lines = frame.describe(padded);
  // Build the described lines back and patch whatever still differs.
  Bytes rebuilt = frame.initial();
  std::vector<std::string> tokens;
  for (const auto& l : lines) {
    std::string e;
    // Each line describe writes must be one that apply accepts. A change to one of the two that
    // leaves out the other ends here, and text then holds just part of the dump.
    if (!tokenize(l, tokens, e) || !frame.apply(tokens, rebuilt, e)) {
      error = "internal: described line does not build: " + l;
      return false;
    }
    text += l + "\n";
  }
  // A payload longer than the default has a tail that the kind's lines do not cover. It is
  // compared with zeros, just as build_image fills it, so only bytes of the tail that are not zero
  // are written.
  rebuilt.resize(std::max(rebuilt.size(), payload.size()), 0);
  std::size_t i = 0;
  while (i < payload.size()) {
    if (payload[i] == rebuilt[i]) {
      ++i;
      continue;
    }
    std::size_t start = i;
    std::string line = fmt::format("bytes {}", start);
    // A run ends at the first byte that matches or after 16 bytes. If bytes 20 to 37 differ, the
    // lines are "bytes 20" with sixteen values and "bytes 36" with two.
    while (i < payload.size() && i - start < 16 && payload[i] != rebuilt[i]) {
      line += fmt::format(" {:02X}", payload[i]);
      ++i;
    }
    text += line + "\n";
  }
  return true;
}

// n counts the keyword too, while the message counts the fields after it: for n = 4 it says "takes
// 3 fields".
bool expect_count(const std::vector<std::string>& t, std::size_t n, std::string& error) {
  if (t.size() == n) return true;
  error = fmt::format("{} takes {} fields", t[0], n - 1);
  return false;
}

// ---- Alias index ---------------------------------------------------------------------

ImageFrame alias_frame() {
  // Has two kinds of line: "words" for entries that hold two 16-bit numbers and "alias" for a name
  // filed under a model kind and record.
  ImageFrame fr;
  fr.default_payload = f::kAliasIndexBytes;
  fr.initial = [] {
    auto index = f::blank_alias_index();
    return Bytes(index.bytes.begin(), index.bytes.end());
  };
  fr.apply = [](const std::vector<std::string>& t, Bytes& data, std::string& error) {
    f::AliasIndex index;
    // Works on a copy that goes back into data once the line is accepted, so a rejected line
    // changes nothing. data must hold at least kAliasIndexBytes, which initial provides.
    std::copy_n(data.begin(), f::kAliasIndexBytes, index.bytes.begin());
    if (t[0] == "words") {
      if (!expect_count(t, 4, error)) return false;
      // Takes every entry number, though describe writes words just for the entries outside the
      // alias range.
      auto e = parse_int(t[1], 0, f::kLastAliasEntry);
      auto a = parse_int(t[2], -32768, 32767), b = parse_int(t[3], -32768, 32767);
      if (!e || !a || !b) {
        error = "words takes an entry 0..420 and two 16-bit numbers";
        return false;
      }
      f::set_alias_header_words(index, static_cast<int>(*e), static_cast<std::int16_t>(*a),
                                static_cast<std::int16_t>(*b));
    } else if (t[0] == "alias") {
      if (!expect_count(t, 4, error)) return false;
      int kind = f::model_kind_for_extension(t[1]);
      auto r = parse_int(t[2], 0, f::kRecordsPerKind - 1);
      if (kind == f::kNoModelKind || !r) {
        error = "alias takes a model kind (OPA ... POL) and a record 0..49";
        return false;
      }
      std::string name = unquoted(t[3]);
      // Measured without the quotes, so blanks inside them count toward the width.
      if (name.size() > f::kAliasTextWidth) {
        error = "an alias is at most 8 characters";
        return false;
      }
      f::set_alias(index, kind, static_cast<int>(*r), name);
    } else {
      error = "expected words, alias or bytes, not " + t[0];
      return false;
    }
    std::copy(index.bytes.begin(), index.bytes.end(), data.begin());
    return true;
  };
  fr.describe = [](const Bytes& data) {
    f::AliasIndex index;
    std::copy_n(data.begin(), f::kAliasIndexBytes, index.bytes.begin());
    std::vector<std::string> lines;
    for (int e = 0; e <= f::kLastAliasEntry; ++e) {
      std::size_t off = f::alias_entry_offset(e);
      std::string field = f::alias_field(index, e);
      bool zero_tail = true;
      for (std::size_t i = f::kAliasTextWidth; i < f::kAliasEntrySize; ++i) {
        zero_tail = zero_tail && data[off + i] == 0;
      }
      // A blank text field gets no line; if its bytes differ from the blank index they come out as
      // bytes lines.
      if (field == std::string(f::kAliasTextWidth, ' ')) continue;
      // The entries before the first alias and the last entry hold numbers in place of a name. The
      // two words fill the first four characters, so a words line is written if the other four are
      // blank; otherwise the entry is left to bytes lines.
      if (e < f::kFirstAliasEntry || e == f::kLastAliasEntry) {
        if (field.substr(4) == "    ") {
          auto [a, b] = f::alias_header_words(index, e);
          lines.push_back(fmt::format("words {} {} {}", e, a, b));
        }
        continue;
      }
      std::string name = console::trim_trailing(field);
      if (!quotable(name)) continue;
      // Entries run kind by kind, with kRecordsPerKind records in each. With 50 records, the entry
      // 107 places after the first alias is kind 2, record 7, the reverse of the kind and record
      // that apply hands to set_alias.
      int kind = (e - f::kFirstAliasEntry) / f::kRecordsPerKind;
      int record = (e - f::kFirstAliasEntry) % f::kRecordsPerKind;
      lines.push_back(fmt::format("alias {} {} {}", f::kModelKindExtensions[kind], record, quoted(name)));
      (void)zero_tail;  // bytes 8..11 that are not zero come out as bytes lines
    }
    return lines;
  };
  return fr;
}

// ---- RLC table -----------------------------------------------------------------------

ImageFrame rlc_frame() {
  ImageFrame fr;
  fr.default_payload = f::kRlcTableBytes;
  fr.initial = [] {
    f::RlcTable table;
    // Each entry is set to an empty name and value through set_rlc_entry, so an entry without a
    // line has the same bytes as one set to "" "".
    for (std::size_t h = 0; h < f::kRlcEntries; ++h) f::set_rlc_entry(table, h, "", "");
    return Bytes(table.bytes.begin(), table.bytes.end());
  };
  fr.apply = [](const std::vector<std::string>& t, Bytes& data, std::string& error) {
    if (t[0] != "entry") {
      error = "expected entry or bytes, not " + t[0];
      return false;
    }
    if (!expect_count(t, 4, error)) return false;
    auto h = parse_int(t[1], 0, f::kRlcEntries - 1);
    if (!h) {
      error = "entry takes a number 0..39";
      return false;
    }
    std::string name = unquoted(t[2]), value = unquoted(t[3]);
    // Either text may be empty or shorter than its field; just the upper widths are checked,
    // before the table is touched.
    if (name.size() > f::kRlcNameWidth || value.size() > f::kRlcValueWidth) {
      error = "an RLC name is at most 4 characters and a value at most 16";
      return false;
    }
    f::RlcTable table;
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
      name = console::trim_trailing(name);
      value = console::trim_trailing(value);
      // An entry with one of the two texts still gets a line, with "" for the other.
      if (name.empty() && value.empty()) continue;
      // One text that cannot be quoted drops the whole line, and both fields are then left to
      // bytes lines.
      if (!quotable(name) || !quotable(value)) continue;
      lines.push_back(fmt::format("entry {} {} {}", h, quoted(name), quoted(value)));
    }
    return lines;
  };
  return fr;
}

// ---- Parameter files -----------------------------------------------------------------

ImageFrame parameter_frame(int kind) {
  ImageFrame fr;
  fr.default_payload = f::parameter_file_bytes(kind);
  // kind is captured by value because the lambdas are called after parameter_frame has returned; a
  // reference to the parameter would dangle.
  fr.initial = [kind] { return Bytes(f::parameter_file_bytes(kind), 0); };
  fr.apply = [kind](const std::vector<std::string>& t, Bytes& data, std::string& error) {
    int P = f::parameters_per_record(kind);
    // record R plane H: v0 ... vP-1
    if (t[0] != "record" || t.size() < 4 || t[2] != "plane" || t[3].empty() || t[3].back() != ':') {
      error = "expected \"record R plane H: values\" or bytes";
      return false;
    }
    auto r = parse_int(t[1], 0, f::kRecordsPerKind - 1);
    auto h = parse_int(std::string_view(t[3]).substr(0, t[3].size() - 1), 0, f::kPlanes - 1);
    if (!r || !h) {
      error = "record takes a record 0..49 and a plane 0 or 1";
      return false;
    }
    // Four tokens come before the values: a kind with 3 parameters needs exactly 7 tokens. The
    // loop below relies on this when it reads t[4 + p].
    if (t.size() != 4 + static_cast<std::size_t>(P)) {
      error = fmt::format("a {} record has {} values", f::kModelKindExtensions[kind], P);
      return false;
    }
    for (int p = 0; p < P; ++p) {
      auto v = parse_float(t[4 + p]);
      if (!v) {
        error = "bad number " + t[4 + p];
        return false;
      }
      f::put_f32(data, f::parameter_offset(P, static_cast<int>(*h), p, static_cast<int>(*r)), *v);
    }
    return true;
  };
  fr.describe = [kind](const Bytes& data) {
    int P = f::parameters_per_record(kind);
    std::vector<std::string> lines;
    for (int r = 0; r < f::kRecordsPerKind; ++r) {
      for (int h = 0; h < f::kPlanes; ++h) {
        // A record and plane is written with all its values as soon as one is not positive zero.
        // Without a line it stays at the zeros of initial.
        bool any = false;
        std::string line = fmt::format("record {} plane {}:", r, h);
        for (int p = 0; p < P; ++p) {
          std::size_t off = f::parameter_offset(P, h, p, r);
          any = any || !is_zero_float_bits(data, off);
          line += " " + float_text(f::get_f32(data, off));
        }
        if (any) lines.push_back(line);
      }
    }
    return lines;
  };
  return fr;
}

// ---- Old library -----------------------------------------------------------------------

constexpr std::array<std::string_view, f::kOldSections> kOldSectionNames = {
    "OPA", "DIO", "BJT", "MOS", "PUL", "SIN", "TRF", "POL"};

// Returns the position in kOldSectionNames, which is also the index into kOldSectionTable, so the
// two must keep the same order. The match is exact, and -1 means no such section.
int old_section_for_name(std::string_view name) {
  for (int i = 0; i < f::kOldSections; ++i) {
    if (kOldSectionNames[i] == name) return i;
  }
  return -1;
}

ImageFrame old_library_frame() {
  ImageFrame fr;
  fr.default_payload = f::kOldLibraryBytes;
  fr.initial = [] { return Bytes(f::kOldLibraryBytes, 0); };
  fr.apply = [](const std::vector<std::string>& t, Bytes& data, std::string& error) {
    f::OldLibrary lib;
    // Each line edits a copy of the whole library, moved back at the end. The error returns skip
    // that move, so data keeps its former bytes.
    lib.bytes = data;
    if (t[0] == "rlc") {
      if (!expect_count(t, 4, error)) return false;
      auto h = parse_int(t[1], 0, f::kOldRlcEntries - 1);
      std::string name = unquoted(t[2]), value = unquoted(t[3]);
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
      // The upper limit comes from the section's own entry in the table, so the section must be
      // resolved first.
      auto r = parse_int(t[2], 0, sec.records - 1);
      if (!r) {
        error = fmt::format("section {} has records 0..{}", t[1], sec.records - 1);
        return false;
      }
      int record = static_cast<int>(*r);
      if (t[0] == "name") {
        if (!expect_count(t, 4, error)) return false;
        std::string name = unquoted(t[3]);
        if (name.size() > f::kOldNameSlotWidth) {
          error = "an old name is at most 8 characters";
          return false;
        }
        f::set_old_record_name(lib, s, record, name);
      } else {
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
          // A parameter is a pair of floats and a line carries one half. Reading the pair first
          // keeps the other half, so values and seconds lines may come in either order.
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
    lib.bytes.assign(data.begin(), data.begin() + f::kOldLibraryBytes);
    std::vector<std::string> lines;
    for (int h = 0; h < static_cast<int>(f::kOldRlcEntries); ++h) {
      auto e = f::old_rlc_entry(lib, h);
      // An entry needs a name or a value to get a line, and both must be quotable. Other entries
      // with bytes that are not zero come out as bytes lines.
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
          bool any = false;
          std::string line = fmt::format("{} {} {}", which == 0 ? "values" : "seconds",
                                         kOldSectionNames[s], r);
          for (int p = 0; p < sec.parameters; ++p) {
            // The second float of a pair follows the first by four bytes, so which = 1 reads the
            // seconds. A record can thus have a values line, a seconds line, both or neither.
            std::size_t off = f::old_parameter_offset(s, r, p) + 4 * which;
            any = any || !is_zero_float_bits(data, off);
            line += " " + float_text(f::get_f32(data, off));
          }
          if (any) lines.push_back(line);
        }
      }
    }
    return lines;
  };
  return fr;
}

// ---- User function file ----------------------------------------------------------------

// Bytes outside blank..'~', the backslash and a final blank are written as \xHH.
std::string escaped(std::string_view s) {
  // A CR or LF inside a piece becomes \x0D or \x0A; written raw, it would be taken as a line end
  // by build_user_functions. A blank is escaped just at the end: "a b " becomes a b\x20.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // As a signed char, a byte such as 0xE9 would be negative and would not format as two hex
    // digits.
    auto c = static_cast<unsigned char>(s[i]);
    bool last_blank = c == ' ' && i + 1 == s.size();
    if (c == '\\') out += "\\\\";
    else if (c < 0x20 || c > 0x7E || last_blank) out += fmt::format("\\x{:02X}", c);
    else out += static_cast<char>(c);
  }
  return out;
}

bool unescaped(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\';
      ++i;
      continue;
    }
    // i + 3 is the second digit and must exist. Adding 3 here and 1 in the loop header passes the
    // four characters of \x41, which gives 'A'.
    if (i + 3 < s.size() && s[i + 1] == 'x') {
      auto v = parse_int(fmt::format("0x{}", s.substr(i + 2, 2)), 0, 255);
      if (!v) return false;
      out += static_cast<char>(*v);
      i += 3;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

// Build and dump must be given the same frame, since dump leaves out whatever the frame supplies
// by itself.
TextFormResult build_alias_index(std::string_view text) { return build_image(text, alias_frame()); }
bool dump_alias_index(const Bytes& bytes, std::string& text, std::string& error) {
  return dump_image(bytes, text, error, "ALS", alias_frame());
}

TextFormResult build_rlc_table(std::string_view text) { return build_image(text, rlc_frame()); }
bool dump_rlc_table(const Bytes& bytes, std::string& text, std::string& error) {
  return dump_image(bytes, text, error, "RLC", rlc_frame());
}

TextFormResult build_parameter_file(std::string_view text) {
  // The first line is read here because build_image skips it, and the kind it names sets both the
  // payload size and the number of values in a record.
  const FileKind* kind = kind_for_text(text);
  int k = kind ? formats::model_kind_for_extension(kind->keyword) : formats::kNoModelKind;
  if (k == formats::kNoModelKind) {
    TextFormResult r;
    r.error = "line 1: expected \"qlxtool OPA\" ... \"qlxtool POL\"";
    return r;
  }
  return build_image(text, parameter_frame(k));
}
// kind indexes the keyword table directly, so it must be a real model kind and not kNoModelKind.
bool dump_parameter_file(int kind, const Bytes& bytes, std::string& text, std::string& error) {
  return dump_image(bytes, text, error, formats::kModelKindExtensions[kind], parameter_frame(kind));
}

TextFormResult build_old_library(std::string_view text) {
  return build_image(text, old_library_frame());
}
bool dump_old_library(const Bytes& bytes, std::string& text, std::string& error) {
  return dump_image(bytes, text, error, "OLDLIB", old_library_frame());
}

// UTX: "line TEXT" for each line ended by CR LF, "tail TEXT" for a last piece without
// one.
TextFormResult build_user_functions(std::string_view text) {
  TextFormResult result;
  int number = 0;
  std::size_t pos = 0;
  bool tail_seen = false;
  // Splits the text itself and does not use content_lines or tokenize, because the blanks in TEXT
  // are content. The keyword must therefore start in the first column, and '#' marks a comment
  // just there.
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    if (++number == 1 || line.empty() || line[0] == '#') continue;
    bool is_tail = line.substr(0, 5) == "tail ";
    // Nothing but blank lines and comments may follow a tail, since further text would be joined
    // to the piece without a line end.
    if ((line.substr(0, 5) != "line " && !is_tail) || tail_seen) {
      result.error = fmt::format("line {}: expected \"line TEXT\" (\"tail TEXT\" last)", number);
      return result;
    }
    std::string content;
    // Both keywords take five characters with their blank. "line " with nothing after it gives an
    // empty line, that is CR LF alone.
    if (!unescaped(line.substr(5), content)) {
      result.error = fmt::format("line {}: bad escape (\\\\ or \\xHH)", number);
      return result;
    }
    result.bytes.insert(result.bytes.end(), content.begin(), content.end());
    if (is_tail) tail_seen = true;
    else {
      result.bytes.push_back('\r');
      result.bytes.push_back('\n');
    }
  }
  result.ok = true;
  return result;
}

// The error parameter has no name because this dump accepts every input; an empty file gives the
// first line alone.
bool dump_user_functions(const Bytes& bytes, std::string& text, std::string&) {
  text = "qlxtool UTX\n";
  std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t pos = 0;
  while (pos < all.size()) {
    // Just the pair CR LF ends a line; a single CR or LF stays in the piece and is escaped. "A",
    // CR LF, "B" gives "line A" and "tail B", while a file that ends in CR LF gets no tail.
    std::size_t end = all.find("\r\n", pos);
    if (end == std::string_view::npos) {
      text += "tail " + escaped(all.substr(pos)) + "\n";
      break;
    }
    text += "line " + escaped(all.substr(pos, end - pos)) + "\n";
    pos = end + 2;
  }
  return true;
}

}  // namespace qlx::tools
