/*
 * Turns the text of an old circuit into a filled circuit through one forward-only reader, so the
 * sections must be read in file order. Records are converted as they are read, then the settings
 * follow, and the circuit is finished before the optional fields. A failure returns at once and
 * leaves the circuit partly filled.
 */
#include "converter/old_reader.h"

#include <algorithm>

#include <fmt/format.h>

#include "converter/conversion.h"
#include "converter/old_fields.h"

namespace qlx::converter {

namespace {

ReadResult malformed(const OldFieldReader& reader) {
  return {ReadOutcome::kMalformed, reader.error()};
}

template <std::size_t N>
bool read_group(OldFieldReader& reader, std::array<std::string, N>& group) {
  // An empty field counts as read; a text field fails only when the text has already ended.
  for (std::string& item : group) {
    if (reader.read_text(item) != FieldStatus::kOk) return false;
  }
  return true;
}

}  // namespace

ReadResult read_old_circuit(RunContext& run, Circuit& circuit, std::string text) {
  OldFieldReader reader(std::move(text));
  std::int16_t count = 0;
  if (reader.read_number(count) != FieldStatus::kOk) return malformed(reader);
  // Records cannot be counted below zero: what follows would be read as settings.
  if (count < 0) {
    // The count is the first field and a number never crosses a line end, so its line is always 1.
    return {ReadOutcome::kMalformed, fmt::format("negative component count {} at line 1", count)};
  }

  const RecordsRead records = read_and_convert_records(run, circuit, reader, count);
  switch (records.status) {
    case RecordsStatus::kMalformed: return malformed(reader);
    case RecordsStatus::kTooMany: return {ReadOutcome::kTooMany, {}};
    case RecordsStatus::kTooManyTiePairs:
      return {ReadOutcome::kMalformed,
              fmt::format("more than {} tie pairs (record {})", kMaxTiePairs, records.record + 1)};
    case RecordsStatus::kOk: break;
  }

  OldSettings& s = circuit.settings;
  std::string_view library;
  if (!read_group(reader, s.first) || !read_group(reader, s.second) ||
      !read_group(reader, s.third) || reader.read_text_view(library) != FieldStatus::kOk) {
    return malformed(reader);
  }
  // A name shorter than three characters is taken whole.
  s.library_name = library.substr(0, 3);

  switch (finish_circuit(run, circuit)) {
    case FinishStatus::kTooMany: return {ReadOutcome::kTooMany, {}};
    case FinishStatus::kRunEnds: return {ReadOutcome::kRunEnds, {}};
    case FinishStatus::kOk: break;
  }

  // Older files end before the optional group: what is there is kept, the rest stays
  // empty.
  for (std::string& item : s.optional) {
    // Running out of text is no failure here: the reader's error is ignored and the outcome stays
    // kOk.
    if (reader.read_text(item) != FieldStatus::kOk) {
      item.clear();
      break;
    }
  }
  return {};
}

}  // namespace qlx::converter
