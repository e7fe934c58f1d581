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
    return {ReadOutcome::kMalformed, fmt::format("negative component count {} at line 1", count)};
  }

  circuit.components.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kMaxComponents));
  // Each record is read into this one place and converted: its text stays a view into
  // the file's text until the conversion knows whether the entry keeps it.
  OldRecord record;
  for (int i = 0; i < count; ++i) {
    if (circuit.components.size() + 1 > kMaxComponents) return {ReadOutcome::kTooMany, {}};
    if (reader.read_record(record) != FieldStatus::kOk) return malformed(reader);
    switch (convert_record(run, circuit, record)) {
      case ConvertStatus::kTooMany: return {ReadOutcome::kTooMany, {}};
      case ConvertStatus::kTooManyTiePairs:
        return {ReadOutcome::kMalformed,
                fmt::format("more than {} tie pairs (record {})", kMaxTiePairs, i + 1)};
      case ConvertStatus::kOk: break;
    }
  }

  OldSettings& s = circuit.settings;
  std::string_view library;
  if (!read_group(reader, s.first) || !read_group(reader, s.second) ||
      !read_group(reader, s.third) || reader.read_text_view(library) != FieldStatus::kOk) {
    return malformed(reader);
  }
  s.library_name = library.substr(0, 3);

  switch (finish_circuit(run, circuit)) {
    case FinishStatus::kTooMany: return {ReadOutcome::kTooMany, {}};
    case FinishStatus::kRunEnds: return {ReadOutcome::kRunEnds, {}};
    case FinishStatus::kOk: break;
  }

  // Older files end before the optional group: what is there is kept, the rest stays
  // empty.
  for (std::string& item : s.optional) {
    if (reader.read_text(item) != FieldStatus::kOk) {
      item.clear();
      break;
    }
  }
  return {};
}

}  // namespace qlx::converter
