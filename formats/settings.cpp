/*
 * Reads a settings text purely by position: items carry no keys, so even ignored ones must be
 * consumed in file order or every later item shifts. Both exporter loaders, one by path and one
 * through a file slot, end in read_settings, which turns the option digits into switches last. The
 * converter has its own short route and never reaches the digits or lists. A failed open is
 * reported in the status, beside default settings.
 */
#include "formats/settings.h"

#include <string>

#include "platform/files.h"

namespace qlx::formats {

// "1527" ends with the BJT switch at 1 and the MOS level at 3, since 2 replaces 1 and 7 replaces
// 5.
OptionSwitches apply_option_digits(std::string_view digits) {
  OptionSwitches s;
  for (char c : digits) {
    switch (c) {
      case '1': s.extended_bjt_parameters = 0; break;
      case '2': s.extended_bjt_parameters = 1; break;
      case '4': s.mos_model_level = 0; break;
      case '5': s.mos_model_level = 1; break;
      case '7': s.mos_model_level = 3; break;
      default: break;
    }
  }
  return s;
}

std::string Settings::settings_entry(int n) const {
  // The lower bound matters: n = 0 would pass the size test and then wrap to a huge index.
  if (n < 1 || static_cast<std::size_t>(n) > settings_list.size()) return {};
  return settings_list[static_cast<std::size_t>(n - 1)];
}

namespace {

// Skips count fields; past the end of the text there is nothing left to skip.
void skip_fields(console::TextReader& reader, long count) {
  for (long i = 0; i < count && !reader.at_end(); ++i) reader.skip_field();
}

void skip_line(console::TextReader& reader) {
  std::string scratch;
  reader.read_line(scratch);
}

}  // namespace

Settings read_settings(console::TextReader& reader) {
  Settings s;
  std::string scratch;
  short n = 0;
  reader.skip_field();                      // 1: line 1, ignored
  reader.read_line(s.data_directory);       // 2: data directory
  reader.read_line(s.definitions_directory);  // 3: definitions directory
  skip_line(reader);                        // 4: ignored
  reader.skip_field();                      // 5: ignored
  skip_line(reader);                        // 6: ignored
  skip_fields(reader, 8);                   // 7: two groups of four
  for (int table = 0; table < 5; ++table) {  // 8: five counted tables of four-field rows
    reader.read_number(n);
    // The tables hold one row more than their count: 3 means 4 rows, 16 fields, and 0 still means
    // one row.
    skip_fields(reader, (static_cast<long>(n) + 1) * 4);
  }
  reader.read_number(n);                    // 9: one counted list
  // Again one more than the count, so 3 skips four fields.
  skip_fields(reader, static_cast<long>(n) + 1);
  skip_line(reader);                        // 10: five settings, ignored
  reader.skip_field();
  skip_line(reader);
  skip_line(reader);
  skip_line(reader);
  reader.read_line(s.option_digits);        // 11: option digits
  reader.read_number(n);                    // 12: the settings list
  // Here the count is exact. Blank lines are stored too, which keeps the numbers of later entries
  // right.
  for (long i = 0; i < n && !reader.at_end(); ++i) {
    reader.read_line(scratch);
    s.settings_list.push_back(scratch);
  }
  s.options = apply_option_digits(s.option_digits);
  return s;
}

Settings parse_settings(std::string_view text) {
  // With parentheses instead of braces this would declare a function named reader.
  console::TextReader reader{std::string(text)};
  return read_settings(reader);
}

SettingsLoad load_settings(std::string_view dos_path) {
  SettingsLoad result;
  auto text = platform::read_text_file(dos_path);
  if (!text) {
    result.status = SettingsStatus::kMissing;
    return result;
  }
  // The status stays kOk for whatever text was read, even an empty or truncated one.
  result.settings = parse_settings(*text);
  return result;
}

SettingsLoad load_settings(console::FileSlots& slots, std::string_view dos_path) {
  SettingsLoad result;
  if (slots.open_for_reading(dos_path, console::kInputSlot) != 0) {
    slots.close_all();
    // Set after close_all, so the flag holds the error whatever closing does to it.
    slots.io_error() = console::kIoError;
    result.status = SettingsStatus::kMissing;
    return result;
  }
  result.settings = read_settings(slots.reader(console::kInputSlot));
  // The reader belongs to the slot, so the slot is closed only once all items are taken.
  slots.close(console::kInputSlot);
  return result;
}

ConverterSettings parse_converter_settings(std::string_view text) {
  console::TextReader reader{std::string(text)};
  ConverterSettings s;
  // Two whole lines are dropped to reach the third, so a three-line file is enough here.
  skip_line(reader);
  skip_line(reader);
  reader.read_line(s.definitions_directory);
  return s;
}

ConverterSettingsLoad load_converter_settings(std::string_view dos_path) {
  ConverterSettingsLoad result;
  auto text = platform::read_text_file(dos_path);
  if (!text) {
    result.status = SettingsStatus::kMissing;
    return result;
  }
  result.settings = parse_converter_settings(*text);
  return result;
}

}  // namespace qlx::formats
