// Every console text of the converter, spelled once.
#pragma once

#include <string_view>

namespace qlx::converter::msg {

// Holds the console wording as constants that callers print whole, extend with a name or fill in
// as a pattern. Texts that end in a space are prefixes, so that space must stay.
inline constexpr std::string_view kCantRead = "Can't read file ";
inline constexpr std::string_view kCantWrite = "Can't write file ";
inline constexpr std::string_view kBadData = "Bad data in file '";
inline constexpr std::string_view kNoFiles = "No files found";
inline constexpr std::string_view kCommandLine = "Command line:";
inline constexpr std::string_view kUsage =
    "    [data drive:][\\path\\...\\]name|*  [data drive:][\\path\\...]";
inline constexpr std::string_view kTooMany = "Error... to many Component in circuit";
// Differs from kCantFindOldLibrary only in capitals: this one reports the alias file and is
// followed by kRunLombarix.
inline constexpr std::string_view kCantFindAlias = "Can't Find Library ";
inline constexpr std::string_view kRunLombarix = "Try running LOMBARIX first";
// Followed by the full file name: directory old/ and library A give "Can't find library
// old/LIBRARY.A".
inline constexpr std::string_view kCantFindOldLibrary = "Can't find library ";
// Followed by the component's text; the conversion then carries on with record 0.
inline constexpr std::string_view kNoTransformer = "Error...Can't find transformer type ";
inline constexpr std::string_view kNeedBattery = "Error... must have a battery for MOS's";
// fmt pattern: the record's code and the input name.
inline constexpr std::string_view kUnknownCode = "Warning... unknown component code {} in {}";
inline constexpr std::string_view kQuotePattern =
    "a wildcard pattern must be quoted so that the shell leaves it alone: nuvotrex 'old/*' new";

}  // namespace qlx::converter::msg
