#include "tools/draw/draw_command.h"

#include <getopt.h>

#include <fmt/format.h>

#include "formats/definitions.h"
#include "formats/settings.h"
#include "platform/files.h"
#include "tools/draw/drawing.h"

namespace qlx::tools::draw {

namespace {

struct DrawArgs {
  std::string file;
  std::string output = "-";  // standard output
  bool nets = false;
};

enum class FileKind { kCircuit, kOldCircuit, kOther };

FileKind file_kind(std::string_view name) {
  if (name.size() < 4) return FileKind::kOther;
  std::string end(name.substr(name.size() - 4));
  for (char& c : end) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (end == ".CIR") return FileKind::kCircuit;
  if (end == ".NET") return FileKind::kOldCircuit;
  return FileKind::kOther;
}

// The options of the draw command, by getopt_long; nullopt after a usage error.
std::optional<DrawArgs> parse_args(const std::vector<std::string>& args, std::FILE* err) {
  std::vector<std::string> words{"qlxtool draw"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"nets", no_argument, nullptr, 'n'},
                                    {nullptr, 0, nullptr, 0}};
  DrawArgs parsed;
  optind = 0;  // a fresh scan (glibc)
  opterr = 0;
  int c = 0;
  while ((c = getopt_long(static_cast<int>(argv.size()) - 1, argv.data(), "o:", kOptions, nullptr)) != -1) {
    if (c == 'o') {
      parsed.output = optarg;
    } else if (c == 'n') {
      parsed.nets = true;
    } else {
      std::fprintf(err, "qlxtool: draw: unknown option or missing value: %s\n", argv[static_cast<std::size_t>(optind - 1)]);
      return std::nullopt;
    }
  }
  // glibc's getopt_long moves the operands behind the options, so options may follow
  // the file name.
  std::vector<std::string> rest(argv.begin() + optind, argv.end() - 1);
  if (rest.size() != 1) {
    std::fprintf(err, "qlxtool: draw takes one file\n");
    return std::nullopt;
  }
  parsed.file = rest[0];
  return parsed;
}

}  // namespace

int run_draw(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::optional<DrawArgs> a = parse_args(args, err);
  if (!a) {
    std::fprintf(err, "usage: %s\n", std::string(kDrawUsage).c_str());
    return 2;
  }
  FileKind kind = file_kind(a->file);
  if (kind == FileKind::kOther) {
    std::fprintf(err, "qlxtool: %s: not a circuit file (NAME.CIR) or an old circuit file (NAME.NET)\n",
                 a->file.c_str());
    return 1;
  }
  formats::SettingsLoad settings = formats::load_settings();
  if (settings.status != formats::SettingsStatus::kOk) {
    std::fprintf(err, "qlxtool: can't read %s: draw runs in an installation directory\n",
                 std::string(formats::kSettingsFileName).c_str());
    return 1;
  }
  std::int16_t io_error = 0;
  formats::DefinitionsLoad definitions = formats::load_definitions(settings.settings.definitions_directory, io_error);
  if (definitions.status != formats::DefinitionsStatus::kOk) {
    std::fprintf(err, "qlxtool: can't read %s%s%s\n", definitions.path.c_str(), definitions.error.empty() ? "" : ": ",
                 definitions.error.c_str());
    return 1;
  }
  std::optional<std::string> text = platform::read_text_file(a->file);
  if (!text) {
    std::fprintf(err, "qlxtool: can't read %s\n", a->file.c_str());
    return 1;
  }
  const formats::ComponentDefinitions& kinds = definitions.definitions;
  DrawingRead read = kind == FileKind::kCircuit
                         ? read_circuit_drawing(kinds, a->file, std::move(*text))
                         : read_old_circuit_drawing(kinds, settings.settings.data_directory, a->file, std::move(*text));
  for (const std::string& line : read.messages) std::fprintf(err, "qlxtool: %s\n", line.c_str());
  if (!read.drawing) {
    std::fprintf(err, "qlxtool: %s: not drawn\n", a->file.c_str());
    return 1;
  }
  std::string svg = svg_drawing(kinds, *read.drawing, a->nets);
  if (a->output == "-") {
    bool ok = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size() && std::fflush(out) == 0;
    return ok ? 0 : 1;
  }
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
  if (!platform::write_binary_file(a->output, bytes)) {
    std::fprintf(err, "qlxtool: can't write %s\n", a->output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace qlx::tools::draw
