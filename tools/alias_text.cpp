// The text form of the alias index (ALS): "words ENTRY A B" for the header entries,
// "alias KIND RECORD "NAME"" for each named record, in the frame of image_frame.h.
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

// The callbacks work on a plain byte payload and view its first kAliasIndexBytes as an AliasIndex.
// That part must be present in full, since it is copied without a length check.
ImageFrame alias_frame() {
  ImageFrame fr;
  fr.default_payload = f::kAliasIndexBytes;
  fr.initial = [] {
    auto index = f::blank_alias_index();
    return Bytes(index.bytes.begin(), index.bytes.end());
  };
  fr.apply = [](const Fields& t, Bytes& data, std::string& error) {
    f::AliasIndex index;
    // The line works on a copy, which is written back only after success. A refused line leaves
    // the payload as it was, and bytes past the index are not touched.
    std::copy_n(data.begin(), f::kAliasIndexBytes, index.bytes.begin());
    if (t[0] == "words") {
      if (!expect_count(t, 4, error)) return false;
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
      // The extension must name a known kind before it is used as an index position.
      if (kind == f::kNoModelKind || !r) {
        error = "alias takes a model kind (OPA ... POL) and a record 0..49";
        return false;
      }
      std::string name = text_field(t[3]);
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
      std::string field = f::alias_field(index, e);
      // An entry whose text is all blanks has no name and gets no line.
      if (field == std::string(f::kAliasTextWidth, ' ')) continue;
      // These entries hold two numbers instead of a name. They get a words line only if the last
      // four characters are blank, because that line can express nothing else.
      if (e < f::kFirstAliasEntry || e == f::kLastAliasEntry) {
        if (field.substr(4) == "    ") {
          auto [a, b] = f::alias_header_words(index, e);
          lines.push_back(fmt::format("words {} {} {}", e, a, b));
        }
        continue;
      }
      std::string name = console::trim_trailing(field);
      // A name that cannot be written between quotes gets no alias line.
      if (!quotable(name)) continue;
      // Entries run kind by kind, 50 records each: the entry 57 places after the first alias is
      // kind 1, record 7.
      int kind = (e - f::kFirstAliasEntry) / f::kRecordsPerKind;
      int record = (e - f::kFirstAliasEntry) % f::kRecordsPerKind;
      // Bytes 8..11 of the entry that are not zero come out as bytes lines.
      lines.push_back(fmt::format("alias {} {} {}", f::kModelKindExtensions[kind], record, quoted(name)));
    }
    return lines;
  };
  return fr;
}

}  // namespace

// Building and dumping use the same frame, so a change to one callback must be matched in the
// other, or texts stop reading back.
TextFormResult build_alias_index(std::string_view text) { return build_image(text, alias_frame()); }
bool dump_alias_index(const Bytes& bytes, std::string& text, std::string& error) {
  return dump_image(bytes, text, error, "ALS", alias_frame());
}

}  // namespace qlx::tools
