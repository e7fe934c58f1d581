// The text forms of the eight parameter files (OPA ... POL, one keyword per file name
// ending): "record R plane H: V0 V1 ..." for each record and plane that is not all zero,
// in the frame of image_frame.h.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "formats/bytes.h"
#include "formats/library.h"
#include "tools/image_frame.h"

namespace qlx::tools {
namespace {

namespace f = qlx::formats;

// kind fixes the payload size and the number of values in a line, so a text builds correctly just
// with the frame of its own kind.
ImageFrame parameter_frame(int kind) {
  ImageFrame fr;
  fr.default_payload = f::parameter_file_bytes(kind);
  // The lambdas outlive this call, so they hold kind by value.
  fr.initial = [kind] { return Bytes(f::parameter_file_bytes(kind), 0); };
  fr.apply = [kind](const Fields& t, Bytes& data, std::string& error) {
    int P = f::parameters_per_record(kind);
    // record R plane H: v0 ... vP-1
    if (t[0] != "record" || t.size() < 4 || t[2] != "plane" || t[3].empty() || t[3].back() != ':') {
      error = "expected \"record R plane H: values\" or bytes";
      return false;
    }
    auto r = parse_int(t[1], 0, f::kRecordsPerKind - 1);
    // Cuts the colon off the plane token: "1:" is read as 1. The test above has made sure that the
    // token ends in one.
    auto h = parse_int(std::string_view(t[3]).substr(0, t[3].size() - 1), 0, f::kPlanes - 1);
    if (!r || !h) {
      error = "record takes a record 0..49 and a plane 0 or 1";
      return false;
    }
    // Keyword, record number, "plane" and the plane token make four; with 6 parameters the line
    // must have 10 tokens.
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
      // Values are stored as they are read, so a bad number later in the line leaves the earlier
      // ones in data.
      f::put_f32(data, f::parameter_offset(P, static_cast<int>(*h), p, static_cast<int>(*r)), *v);
    }
    return true;
  };
  fr.describe = [kind](const Bytes& data) {
    int P = f::parameters_per_record(kind);
    std::vector<std::string> lines;
    for (int r = 0; r < f::kRecordsPerKind; ++r) {
      for (int h = 0; h < f::kPlanes; ++h) {
        std::string line = fmt::format("record {} plane {}:", r, h);
        auto offset = [&](int p) { return f::parameter_offset(P, h, p, r); };
        // Lines come out by record and then by plane, and a line is added when append_floats
        // returns true.
        if (append_floats(line, data, P, offset)) lines.push_back(line);
      }
    }
    return lines;
  };
  return fr;
}

}  // namespace

TextFormResult build_parameter_file(std::string_view text) {
  const FileKind* kind = kind_for_text(text);
  // A first line that names no file kind, or a kind without model parameters, gives kNoModelKind
  // and the error below.
  int k = kind ? formats::model_kind_for_extension(kind->keyword) : formats::kNoModelKind;
  if (k == formats::kNoModelKind) {
    TextFormResult r;
    r.error = "line 1: expected \"qlxtool OPA\" ... \"qlxtool POL\"";
    return r;
  }
  return build_image(text, parameter_frame(k));
}
// kind selects both the keyword and the frame, so the text carries the keyword that
// build_parameter_file needs to find the same frame again.
bool dump_parameter_file(int kind, const Bytes& bytes, std::string& text, std::string& error) {
  return dump_image(bytes, text, error, formats::kModelKindExtensions[kind], parameter_frame(kind));
}

}  // namespace qlx::tools
