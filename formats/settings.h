// The installation's settings file QLX.DAT: a text file in the current directory that
// names the data directory and the definitions directory and carries the option digits
// and the settings list (entry 5 is GMIN). The exporter reads every item in order; the
// converter reads only the first three lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/field_input.h"
#include "console/file_slots.h"

namespace qlx::formats {

inline constexpr std::string_view kSettingsFileName = "QLX.DAT";
// Said after a missing settings file: where it was looked for is on the line before.
inline constexpr std::string_view kSettingsHint =
    "QLX.DAT is read from the working directory; use -C DIR to work in an installation's directory";
// The settings list entry that holds the GMIN value of the .OPTIONS card.
inline constexpr int kGminEntry = 5;

enum class SettingsStatus {
  kOk,
  kMissing,  // the file cannot be opened or read: flag kIoError, report name "QLX.DAT"
};

// The switches the option digits set ('1'/'2' the BJT switch, '4'/'5'/'7' the MOS
// level; later digits override earlier ones, other characters do nothing).
struct OptionSwitches {
  int extended_bjt_parameters = 0;  // 1: full BJT .MODEL parameter list
  int mos_model_level = 0;          // 0, 1 or 3
};
OptionSwitches apply_option_digits(std::string_view digits);

// The exporter's view of the settings file.
struct Settings {
  std::string data_directory;         // line 2, a verbatim prefix
  std::string definitions_directory;  // line 3, a verbatim prefix of "COMPEDIT.QLX"
  std::string option_digits;          // the option digits as read
  OptionSwitches options;             // option_digits applied
  // Settings list entries 1..n at indexes 0..n-1. Every entry the file holds is kept,
  // also past the seventh: the list's size limit only reflected the old storage.
  // Entries the file announces but ends before are not stored (they read as empty).
  std::vector<std::string> settings_list;

  // Entry n (1-based) of the settings list, empty when the list has no such entry.
  std::string settings_entry(int n) const;
  std::string gmin() const { return settings_entry(kGminEntry); }
};

struct SettingsLoad {
  SettingsStatus status = SettingsStatus::kOk;
  Settings settings;
};

// Reads every item of the settings file from the reader, in file order, then applies
// the option digits. A text that ends early leaves the missing items empty or 0.
Settings read_settings(console::TextReader& reader);
Settings parse_settings(std::string_view text);

// Reads the file (normally "QLX.DAT" in the current directory).
SettingsLoad load_settings(std::string_view dos_path = kSettingsFileName);

// The same through file slot 1, closed afterwards: on failure every slot is closed and
// the slots' I/O error flag is console::kIoError; the caller names "QLX.DAT" in its
// report.
SettingsLoad load_settings(console::FileSlots& slots,
                           std::string_view dos_path = kSettingsFileName);

// The converter's view: three whole lines; lines 1 and 2 are read and dropped, line 3
// is the definitions directory.
struct ConverterSettings {
  std::string definitions_directory;
};

struct ConverterSettingsLoad {
  SettingsStatus status = SettingsStatus::kOk;
  ConverterSettings settings;
};

ConverterSettings parse_converter_settings(std::string_view text);
ConverterSettingsLoad load_converter_settings(std::string_view dos_path = kSettingsFileName);

}  // namespace qlx::formats
