#include "libconv/library_converter.h"

#include <fmt/format.h>

#include "console/text.h"
#include "formats/array_image.h"
#include "libconv/conversion_tables.h"
#include "platform/dos_path.h"
#include "platform/file_failure.h"

namespace qlx::libconv {
namespace f = qlx::formats;
namespace {

// The text after the first period of the file name part; a period that starts the
// name part is part of the name, not the start of the library name.
std::string library_name_of(std::string_view old_file) {
  std::string_view name = old_file.substr(platform::last_component_start(old_file));
  std::size_t dot = name.find('.', 1);
  if (name.empty() || dot == std::string_view::npos) return {};
  return std::string(name.substr(dot + 1));
}

void report_reason(const Console& console, std::string_view file) {
  if (!console.reason) return;
  if (auto reason = platform::failure_line(file)) console.reason(*reason);
}

void bad_library(const Console& console, std::string_view file) {
  console.error(kBadLibraryMessage);
  report_reason(console, file);
  console.error(kCommandLineMessage);
  console.error(kUsageLine);
}

// Saves one array image and prints its name; false after "Can't write file NAME".
bool save_image(const RunContext& run, const std::string& name, std::span<const std::uint8_t> data) {
  if (!f::write_array_image(name, data)) {
    run.console.error(fmt::format("{}{}", kCantWriteMessage, name));
    report_reason(run.console, name);
    return false;
  }
  run.console.line(name);
  return true;
}

std::string output_name(const RunContext& run, std::string_view extension) {
  return fmt::format("{}.{}", run.output_base, extension);
}

}  // namespace

CommandLine parse_command_tail(std::string_view tail) {
  std::string text = platform::upper(tail);
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  CommandLine command;
  std::size_t blank = text.find(' ');
  command.old_file = text.substr(0, blank);
  if (blank != std::string::npos) {
    command.data_directory = platform::with_separator(console::trim(std::string_view(text).substr(blank + 1)));
  }
  command.library_name = library_name_of(command.old_file);
  return command;
}

f::ParameterFile convert_old_section(RunContext& run, int section) {
  const f::OldSection& old = f::kOldSectionTable[section];
  const int kind = old.model_kind;
  f::ParameterFile params(kind);
  // Records 50 to 99 of the 100-record sections have no place in the new library.
  for (int r = 0; r < std::min(old.records, f::kRecordsPerKind); ++r) {
    std::string name = f::old_record_name(run.old_library, section, r);
    if (name.empty()) name = fmt::format("TYPE{}", r);
    f::set_alias(run.alias_index, kind, r, name);
    for (int p = 0; p < old.parameters; ++p) {
      int q = mapped_parameter(kind, p);
      if (q == kDropped) continue;
      auto pair = f::old_parameter(run.old_library, section, r, p);
      params.set(0, q, r, pair.value);
      params.set(1, q, r, pair.second);
    }
    // A fixed value replaces a mapped old value; plane 1 keeps the old second value.
    for (const auto& fixed : fixed_values(kind)) params.set(0, fixed.parameter, r, fixed.value);
  }
  return params;
}

f::ParameterFile junction_fet_file() {
  f::ParameterFile params(f::kJft);
  for (int r = 0; r < f::kRecordsPerKind; ++r) {
    for (const auto& fixed : fixed_values(f::kJft)) params.set(0, fixed.parameter, r, fixed.value);
  }
  return params;
}

void convert_rlc_table(RunContext& run) {
  for (int h = 0; h < static_cast<int>(f::kRlcEntries); ++h) {
    auto old = f::old_rlc_entry(run.old_library, h);
    f::set_rlc_entry(run.rlc_table, static_cast<std::size_t>(h), old.name, old.value);
  }
}

CommandLine command_from_arguments(const std::vector<std::string>& args) {
  CommandLine command;
  if (!args.empty()) command.old_file = platform::upper(args[0]);
  if (args.size() > 1) command.data_directory = platform::with_separator(platform::upper(args[1]));
  command.library_name = library_name_of(command.old_file);
  return command;
}

RunOutcome run_library_converter(std::string_view command_tail, const Console& console) {
  return run_library_converter(parse_command_tail(command_tail), console);
}

RunOutcome run_library_converter(const CommandLine& command, const Console& console) {
  RunContext run;
  run.console = console;
  run.command = command;
  if (run.command.library_name.empty()) {
    bad_library(console, {});
    return RunOutcome::kBadLibrary;
  }
  run.output_base = run.command.data_directory + run.command.library_name;
  if (f::load_old_library(run.command.old_file, run.old_library) != f::OldLibraryLoad::kLoaded) {
    bad_library(console, run.command.old_file);
    return RunOutcome::kBadLibrary;
  }

  // The old sections in order, each into its model kind; the transformers stay behind.
  for (int section = 0; section < f::kOldSections; ++section) {
    int kind = f::kOldSectionTable[section].model_kind;
    if (kind == f::kNoModelKind) continue;
    auto params = convert_old_section(run, section);
    if (!save_image(run, output_name(run, f::kModelKindExtensions[kind]), params.data())) {
      return RunOutcome::kWriteFailed;
    }
  }
  // No old section holds junction FETs: 50 records of fixed values, no aliases.
  if (!save_image(run, output_name(run, "JFT"), junction_fet_file().data())) {
    return RunOutcome::kWriteFailed;
  }
  f::write_alias_header(run.alias_index);
  if (!save_image(run, output_name(run, "ALS"), run.alias_index.data())) {
    return RunOutcome::kWriteFailed;
  }
  convert_rlc_table(run);
  if (!save_image(run, output_name(run, "RLC"), run.rlc_table.data())) {
    return RunOutcome::kWriteFailed;
  }
  // Like every other file, the user function file's name is printed once it has been
  // written, so a run that fails on it never shows the whole list of a successful run.
  std::string utx = output_name(run, "UTX");
  if (!f::write_user_function_file(utx, f::default_user_function_lines())) {
    console.error(fmt::format("{}{}", kCantWriteMessage, utx));
    report_reason(console, utx);
    return RunOutcome::kWriteFailed;
  }
  console.line(utx);
  return RunOutcome::kWritten;
}

}  // namespace qlx::libconv
