/*
 * Converts array image files to editable text and back. Building lets the kind's callbacks change
 * a starting payload line by line, collects header values and byte patches on the way, and applies
 * the patches only once the payload size is known. Dumping runs the kind's described lines through
 * the same tokenizer and apply callback, then writes byte lines where the result differs from the
 * file. The two directions therefore have to agree on header defaults, zero filling and number
 * syntax, and a change to one usually needs the matching change in the other.
 */
#include "tools/image_frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "formats/array_image.h"
#include "formats/bytes.h"

namespace qlx::tools {
namespace {

namespace f = qlx::formats;

// The fields of one line as written; empty with the tokenizer's error.
std::optional<Fields> fields_of(std::string_view line, std::string& error) {
  auto tokens = tokenize(line, kLibraryRules, error);
  if (!tokens) return std::nullopt;
  Fields fields;
  // The tokenizer strips the quotes, so they are put back here to keep "12" in quotes distinct
  // from the number 12.
  for (const Token& t : *tokens) fields.push_back(t.quoted ? quoted(t.text) : t.text);
  return fields;
}

// The shortest scientific form supplies the exponent that picks the notation: 1e+06 is written as
// 1000000, while 1.3e+07 becomes 1.3E7 because stoi drops the plus sign and the leading zero.
std::string float_text(float v) {
  char buf[64];
  auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string text(buf, sci.ptr);
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;  // inf, nan
  int exponent = std::stoi(text.substr(e + 1));
  if (exponent >= -4 && exponent <= 6) {
    auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, fixed.ptr);
  }
  return fmt::format("{}E{}", text.substr(0, e), exponent);
}

}  // namespace

TextFormResult build_image(std::string_view text, const ImageFrame& frame) {
  TextFormResult result;
  std::optional<long> marker, segment, offset, length, payload;
  Bytes data = frame.initial();
  // Patches wait until every line is read, because a payload line may follow them and they must
  // win over the kind's lines wherever they stand. Where patches overlap, the later one wins.
  std::vector<std::pair<std::size_t, Bytes>> patches;
  for (const auto& line : content_lines(text, kLibraryRules)) {
    std::string error;
    auto fail = [&](const std::string& what) {
      result.error = fmt::format("line {}: {}", line.number, what);
      return result;
    };
    auto fields = fields_of(line.text, error);
    if (!fields) return fail(error);
    const Fields& tokens = *fields;
    const std::string& key = tokens[0];
    // The values stay optional so that an absent line differs from an explicit 0. A repeated
    // header line replaces the earlier value.
    std::optional<long>* header = key == "marker"    ? &marker
                                  : key == "segment" ? &segment
                                  : key == "offset"  ? &offset
                                  : key == "length"  ? &length
                                  : key == "payload" ? &payload
                                                     : nullptr;
    if (header != nullptr) {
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
        auto b = parse_int("0x" + tokens[i], 0, 255);
        // The size test refuses a single digit such as "4", which parse_int alone would accept as
        // 0x4.
        if (!b || tokens[i].size() != 2) return fail("bytes are two hex digits each");
        run.push_back(static_cast<std::uint8_t>(*b));
      }
      patches.emplace_back(static_cast<std::size_t>(*off), run);
      continue;
    }
    if (!frame.apply(tokens, data, error)) return fail(error);
  }
  std::size_t size = payload ? static_cast<std::size_t>(*payload) : frame.default_payload;
  if (data.size() < size) data.resize(size, 0);
  for (const auto& [off, run] : patches) {
    // The copy below does no bounds check of its own, so a run must end within the payload: with
    // size 10, two bytes at 8 fit and two at 9 are an error.
    if (off + run.size() > size) {
      result.error = fmt::format("bytes at {} lie past the payload", off);
      return result;
    }
    if (off + run.size() > data.size()) data.resize(off + run.size(), 0);
    std::copy(run.begin(), run.end(), data.begin() + static_cast<std::ptrdiff_t>(off));
  }
  // The kind's lines may have filled more than a short payload holds, and the excess is cut only
  // now.
  data.resize(size);
  result.bytes = f::build_array_image(data, static_cast<std::uint16_t>(segment.value_or(0)),
                                      static_cast<std::uint16_t>(offset.value_or(0)));
  result.bytes[f::kMarkerOffset] = static_cast<std::uint8_t>(marker.value_or(f::kArrayImageMarker));
  // An explicit length replaces the header's value without changing the payload. The cast keeps
  // the low 16 bits, so 40000 is stored as -25536 with the same bit pattern.
  if (length) f::put_i16(result.bytes, f::kLengthOffset, static_cast<std::int16_t>(*length));
  result.ok = true;
  return result;
}

bool dump_image(const Bytes& file, std::string& text, std::string& error, std::string_view keyword,
                const ImageFrame& frame) {
  auto header = f::read_array_image_header(file);
  if (!header) {
    error = "shorter than the 7-byte array image header";
    return false;
  }
  Bytes payload(file.begin() + f::kArrayImageHeaderSize, file.end());
  // The rules skip the first line when reading, so this title never reaches the kind's apply.
  text = fmt::format("qlxtool {}\n", keyword);
  // Header lines appear only for values that differ from what build_image fills in by itself, so
  // these conditions must match its defaults.
  if (header->marker != f::kArrayImageMarker) text += fmt::format("marker {}\n", header->marker);
  if (header->segment != 0) text += fmt::format("segment {}\n", header->segment);
  if (header->offset != 0) text += fmt::format("offset {}\n", header->offset);
  if (payload.size() != frame.default_payload) text += fmt::format("payload {}\n", payload.size());
  if (header->length != (payload.size() & 0xFFFF)) text += fmt::format("length {}\n", header->length);

  // The padding is for describe alone; the comparison below uses the unpadded payload.
  Bytes padded = payload;
  if (padded.size() < frame.default_payload) padded.resize(frame.default_payload, 0);
  std::vector<std::string> lines = frame.describe(padded);
  // Build the described lines back and patch whatever still differs.
  Bytes rebuilt = frame.initial();
  for (const auto& l : lines) {
    std::string e;
    auto fields = fields_of(l, e);
    if (!fields || !frame.apply(*fields, rebuilt, e)) {
      error = "internal: described line does not build: " + l;
      return false;
    }
    text += l + "\n";
  }
  // Zero filling matches build_image and keeps rebuilt[i] in range for a payload longer than what
  // the lines produced. Bytes beyond a shorter payload are not compared, since building cuts them
  // off.
  rebuilt.resize(std::max(rebuilt.size(), payload.size()), 0);
  std::size_t i = 0;
  while (i < payload.size()) {
    if (payload[i] == rebuilt[i]) {
      ++i;
      continue;
    }
    std::size_t start = i;
    std::string line = fmt::format("bytes {}", start);
    // A run ends at the first matching byte or after 16 bytes. Payload 01 02 03 04 against rebuilt
    // 01 00 00 04 gives "bytes 1 02 03".
    while (i < payload.size() && i - start < 16 && payload[i] != rebuilt[i]) {
      line += fmt::format(" {:02X}", payload[i]);
      ++i;
    }
    text += line + "\n";
  }
  return true;
}

std::string text_field(const std::string& field) {
  // The size test keeps a lone quote character from counting as both the opening and the closing
  // quote.
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    return field.substr(1, field.size() - 2);
  }
  return field;
}

std::optional<long> parse_int(std::string_view s, long lo, long hi) {
  long v = 0;
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // The whole text must be consumed, so "12a" fails, as do an empty text, a bare "0x" and a value
  // too large for long.
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<float> parse_float(std::string_view s) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}


bool quotable(std::string_view s) {
  for (char c : s) {
    // Bytes from 0x80 up are refused whether char is signed or not: they are either negative,
    // hence below 0x20, or above 0x7E.
    if (c < 0x20 || c > 0x7E || c == '"') return false;
  }
  return true;
}

std::string quoted(std::string_view s) { return quoted_text(s, kLibraryRules.quoting); }

bool append_floats(std::string& line, std::span<const std::uint8_t> data, int count,
                   const std::function<std::size_t(int)>& offset) {
  bool any = false;
  for (int p = 0; p < count; ++p) {
    const float v = f::get_f32(data, offset(p));
    // -0.0 compares equal to 0.0f, so only the sign bit reveals it; a NaN already counts as
    // unequal. The values are appended even when the result is false, leaving the caller to drop
    // the line.
    any = any || v != 0.0f || std::signbit(v);
    line += " " + float_text(v);
  }
  return any;
}

bool expect_count(const Fields& t, std::size_t n, std::string& error) {
  if (t.size() == n) return true;
  error = fmt::format("{} takes {} fields", t[0], n - 1);
  return false;
}

}  // namespace qlx::tools
