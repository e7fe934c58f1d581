#include "formats/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace qlx::formats {
namespace {

// Every item of the settings file, one line of the text per row. The counted tables
// have two rows, none, none (count -1), one, none; the counted list has three fields.
const char* const kFullLines[] = {
    "Bench installation",  // 1 (field)
    "C:\\QLX\\DATA\\",     // 2 data directory
    "C:\\QLX\\",           // 3 definitions directory
    "Colour screen",       // 4
    "EGA",                 // 5 (field)
    "Printer on LPT1",     // 6
    "1,2,3,4",             // 7: two groups of four
    "5,6,7,8",
    "1",                   // 8: table 1, n = 1 gives two rows
    "a,b,c,d",
    "e,f,g,h",
    "0",                   // table 2, one row
    "i,j,k,l",
    "-1",                  // table 3, no rows
    "0",                   // table 4, one row
    "m,n,o,p",
    "0",                   // table 5, one row
    "q,r,s,t",
    "2",                   // 9: n = 2 gives three fields
    "x",
    "y",
    "z",
    "setting one, with a comma",  // 10: line, field, line, line, line
    "two",
    "three",
    "four",
    "five",
    "25",  // 11 option digits
    "6",   // 12 settings list
    "ITL1=100",
    "ITL2=50",
    "ITL4=10",
    "ABSTOL=1PA",
    "1E-12",
    "CHGTOL=0.01PC",
};

std::string join(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

std::vector<std::string> full_lines() { return {std::begin(kFullLines), std::end(kFullLines)}; }

TEST(Settings, FullFileGivesEveryItemTheExporterUses) {
  Settings s = parse_settings(join(full_lines()));
  EXPECT_EQ(s.data_directory, "C:\\QLX\\DATA\\");
  EXPECT_EQ(s.definitions_directory, "C:\\QLX\\");
  EXPECT_EQ(s.option_digits, "25");
  EXPECT_EQ(s.options.extended_bjt_parameters, 1);
  EXPECT_EQ(s.options.mos_model_level, 1);
  EXPECT_EQ(s.settings_list, (std::vector<std::string>{"ITL1=100", "ITL2=50", "ITL4=10",
                                                       "ABSTOL=1PA", "1E-12", "CHGTOL=0.01PC"}));
  EXPECT_EQ(s.gmin(), "1E-12");
  EXPECT_EQ(s.settings_entry(0), "");
  EXPECT_EQ(s.settings_entry(7), "");
}

TEST(Settings, ConverterReadsOnlyTheThirdLine) {
  EXPECT_EQ(parse_converter_settings(join(full_lines())).definitions_directory, "C:\\QLX\\");
  // Line 1 is a whole line for the converter, a field for the exporter.
  auto lines = full_lines();
  lines[0] = "Bench, second copy";
  EXPECT_EQ(parse_converter_settings(join(lines)).definitions_directory, "C:\\QLX\\");
  EXPECT_EQ(parse_settings(join(lines)).data_directory, " second copy");
  EXPECT_EQ(parse_converter_settings("one\n").definitions_directory, "");
}

// The converter takes line 3 whole as the prefix of COMPEDIT.QLX: commas, quotes,
// blanks and bytes above 127 stay, and a long path is never cut.
TEST(Settings, ConverterLineThreeIsKeptWhole) {
  const std::string long_path = std::string(300, 'D') + "\\";
  struct Case {
    std::string raw;  // bytes as on disk
    std::string definitions;
  };
  const Case cases[] = {
      {"A\r\nB\r\nC:\\QLX, OLD\\\r\n", "C:\\QLX, OLD\\"},
      {"A\r\nB\r\n\"C:\\QLX\\\"\r\n", "\"C:\\QLX\\\""},
      {"A\r\nB\r\n  defs/  \r\n", "  defs/  "},
      {"A\r\nB\r\nD\xC4T\xFF\t/\r\n", "D\xC4T\xFF\t/"},
      {"A\r\nB\r\n" + long_path + "\r\n", long_path},
      {"A\rB\rdefs/\r", "defs/"},          // lone CRs end lines
      {"A\nB\ndefs/", "defs/"},             // lone LFs, no last line end
      {"A\r\n\x1a\r\ndefs/\r\n", ""},     // Ctrl-Z ends the file before line 3
      {"A\r\nB\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(parse_converter_settings(platform::normalize_text(c.raw)).definitions_directory, c.definitions);
  }
}

TEST(Settings, ShortFilesLeaveTheMissingItemsEmpty) {
  struct Case {
    std::string text;
    std::string data, definitions, digits;
    std::size_t entries;
  };
  const Case cases[] = {
      {"", "", "", "", 0},
      {"Bench\n", "", "", "", 0},
      {"Bench\nD:\\DATA\\\n", "D:\\DATA\\", "", "", 0},
      {"Bench\nD:\\DATA\\\nD:\\", "D:\\DATA\\", "D:\\", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Settings s = parse_settings(c.text);
    EXPECT_EQ(s.data_directory, c.data);
    EXPECT_EQ(s.definitions_directory, c.definitions);
    EXPECT_EQ(s.option_digits, c.digits);
    EXPECT_EQ(s.options.extended_bjt_parameters, 0);
    EXPECT_EQ(s.options.mos_model_level, 0);
    EXPECT_EQ(s.settings_list.size(), c.entries);
  }
}

TEST(Settings, OptionDigitsLaterOnesOverride) {
  struct Case {
    const char* digits;
    int bjt, mos;
  };
  const Case cases[] = {
      {"25", 1, 1}, {"7", 0, 3}, {"", 0, 0},   {"52", 1, 1},  {"21", 0, 0},
      {"2517", 0, 3}, {"74", 0, 0}, {"x9 3", 0, 0}, {"5 2", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    OptionSwitches o = apply_option_digits(c.digits);
    EXPECT_EQ(o.extended_bjt_parameters, c.bjt);
    EXPECT_EQ(o.mos_model_level, c.mos);
    // The same through the whole file.
    auto lines = full_lines();
    lines[27] = c.digits;
    Settings s = parse_settings(join(lines));
    EXPECT_EQ(s.options.extended_bjt_parameters, c.bjt);
    EXPECT_EQ(s.options.mos_model_level, c.mos);
  }
}

TEST(Settings, SettingsListLengths) {
  // Fewer than 5 entries: no GMIN. More than 7: every entry is kept. An announced
  // entry past the end of the file is not there.
  struct Case {
    std::vector<std::string> tail;
    std::size_t entries;
    std::string gmin;
  };
  const Case cases[] = {
      {{"4", "A", "B", "C", "D"}, 4, ""},
      {{"0"}, 0, ""},
      {{"-3", "A"}, 0, ""},
      {{"9", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 9, "5"},
      {{"6", "A", "B", "C"}, 3, ""},
      {{"5", "A", "", "C", "", ""}, 5, ""},
      {{"5", "A", "", "C", "", "1N"}, 5, "1N"},
  };
  for (const auto& c : cases) {
    auto lines = full_lines();
    lines.resize(28);
    lines.insert(lines.end(), c.tail.begin(), c.tail.end());
    SCOPED_TRACE(join(c.tail, " "));
    Settings s = parse_settings(join(lines));
    EXPECT_EQ(s.settings_list.size(), c.entries);
    EXPECT_EQ(s.gmin(), c.gmin);
  }
}

// Counts are 16-bit numbers: 65537 reads as 1, so a file with such counts reads as the
// full file does; a count of 32767 runs to the end of the file and no further. Texts
// read as lines keep every byte but the line end: commas, quotes, tabs and bytes above
// 127.
TEST(Settings, CountsOutOfRangeAndOddTexts) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::string>> changes;  // line index, new text
    std::string data;
    std::string digits;
    std::size_t entries;
    std::string gmin;
  };
  const std::string odd_dir = "C:\\Q\xe9 \"X\",\t\x01\\";
  const Case cases[] = {
      {"table count wraps", {{8, "65537"}}, "C:\\QLX\\DATA\\", "25", 6, "1E-12"},
      {"list count wraps", {{18, "65538"}}, "C:\\QLX\\DATA\\", "25", 6, "1E-12"},
      {"settings count wraps", {{28, "65542"}}, "C:\\QLX\\DATA\\", "25", 6, "1E-12"},
      {"settings count 32767", {{28, "32767"}}, "C:\\QLX\\DATA\\", "25", 6, "1E-12"},
      {"settings count 65535 reads -1", {{28, "65535"}}, "C:\\QLX\\DATA\\", "25", 0, ""},
      {"table count 32767", {{8, "32767"}}, "C:\\QLX\\DATA\\", "", 0, ""},
      {"odd texts", {{1, odd_dir}, {27, "2\xe9,5"}, {33, "1E-12,\"x\"\t\xff"}}, odd_dir, "2\xe9,5", 6,
       "1E-12,\"x\"\t\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = full_lines();
    for (const auto& [index, text] : c.changes) lines.at(index) = text;
    Settings s = parse_settings(join(lines));
    EXPECT_EQ(s.data_directory, c.data);
    EXPECT_EQ(s.definitions_directory, "C:\\QLX\\");
    EXPECT_EQ(s.option_digits, c.digits);
    EXPECT_EQ(s.settings_list.size(), c.entries);
    EXPECT_EQ(s.gmin(), c.gmin);
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir_ / name).string(); }
  qlx::testing::TempDir dir_;
};

TEST_F(SettingsFile, LoadsACrLfFileThroughBothReaders) {
  std::string text = join(full_lines(), "\r\n");
  ASSERT_TRUE(platform::write_binary_file(
      path("QLX.DAT"), std::vector<std::uint8_t>(text.begin(), text.end())));
  SettingsLoad plain = load_settings(path("QLX.DAT"));
  ASSERT_EQ(plain.status, SettingsStatus::kOk);
  EXPECT_EQ(plain.settings.definitions_directory, "C:\\QLX\\");
  EXPECT_EQ(plain.settings.gmin(), "1E-12");

  std::int16_t flag = 7;
  console::FileSlots slots(flag);
  SettingsLoad slotted = load_settings(slots, path("QLX.DAT"));
  ASSERT_EQ(slotted.status, SettingsStatus::kOk);
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(slots.is_open(console::kInputSlot));
  EXPECT_EQ(slotted.settings.settings_list, plain.settings.settings_list);

  ConverterSettingsLoad conv = load_converter_settings(path("QLX.DAT"));
  ASSERT_EQ(conv.status, SettingsStatus::kOk);
  EXPECT_EQ(conv.settings.definitions_directory, "C:\\QLX\\");
}

TEST_F(SettingsFile, CtrlZEndsTheFile) {
  // Everything after the Ctrl-Z byte is not there: no option digits, no settings list.
  std::string text = join(full_lines(), "\r\n");
  text.insert(text.find("25\r\n"), "\x1a");
  ASSERT_TRUE(platform::write_binary_file(path("QLX.DAT"), std::vector<std::uint8_t>(text.begin(), text.end())));
  std::int16_t flag = 0;
  console::FileSlots slots(flag);
  SettingsLoad load = load_settings(slots, path("QLX.DAT"));
  ASSERT_EQ(load.status, SettingsStatus::kOk);
  EXPECT_EQ(load.settings.definitions_directory, "C:\\QLX\\");
  EXPECT_EQ(load.settings.option_digits, "");
  EXPECT_TRUE(load.settings.settings_list.empty());
}

TEST_F(SettingsFile, MissingFileSaysSo) {
  EXPECT_EQ(load_settings(path("QLX.DAT")).status, SettingsStatus::kMissing);
  EXPECT_EQ(load_converter_settings(path("QLX.DAT")).status, SettingsStatus::kMissing);
  std::int16_t flag = 0;
  console::FileSlots slots(flag);
  EXPECT_EQ(load_settings(slots, path("QLX.DAT")).status, SettingsStatus::kMissing);
  EXPECT_EQ(flag, 103);
}

}  // namespace
}  // namespace qlx::formats
