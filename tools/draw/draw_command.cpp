/*
 * Carries out one draw request from the file name to the written SVG. The name's ending picks the
 * reader, the settings give the directory of the definitions, and the reader needs those
 * definitions to turn the file's text into a drawing. Each step relies on the one before, so the
 * first that fails ends the run with status 1. Messages about single parts go to `err` and leave
 * the status alone.
 */
#include "tools/draw/draw_command.h"

#include <fmt/format.h>

#include "formats/definitions.h"
#include "formats/settings.h"
#include "platform/atomic_file.h"
#include "platform/dos_path.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "tools/draw/drawing.h"

namespace qlx::tools::draw {

namespace {

enum class FileKind { kCircuit, kOldCircuit, kOther };

// Goes by the last four characters in upper case, so "amp.cir" is a circuit file. Shorter names
// are turned away first, because size() - 4 is unsigned and would wrap around.
FileKind file_kind(std::string_view name) {
  if (name.size() < 4) return FileKind::kOther;
  const std::string end = platform::upper(name.substr(name.size() - 4));
  if (end == ".CIR") return FileKind::kCircuit;
  if (end == ".NET") return FileKind::kOldCircuit;
  return FileKind::kOther;
}

}  // namespace

int run_draw(const DrawRequest& request, std::FILE* out, std::FILE* err) {
  const std::string& file = request.file;
  FileKind kind = file_kind(file);
  if (kind == FileKind::kOther) {
    std::fprintf(err, "qlxtool: %s: not a circuit file (NAME.CIR) or an old circuit file (NAME.NET)\n",
                 file.c_str());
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
  std::optional<std::string> text = platform::read_text_file(file);
  if (!text) {
    std::fprintf(err, "qlxtool: can't read %s\n", file.c_str());
    return 1;
  }
  const formats::ComponentDefinitions& kinds = definitions.definitions;
  // Only the chosen branch is evaluated, so the text is moved once.
  DrawingRead read = kind == FileKind::kCircuit
                         ? read_circuit_drawing(kinds, file, std::move(*text))
                         : read_old_circuit_drawing(kinds, settings.settings.data_directory, file, std::move(*text));
  // Printed before the drawing is tested, so the reasons for a failure stand above the "not drawn"
  // line.
  for (const std::string& line : read.messages) std::fprintf(err, "qlxtool: %s\n", line.c_str());
  if (!read.drawing) {
    std::fprintf(err, "qlxtool: %s: not drawn\n", file.c_str());
    return 1;
  }
  std::string svg = svg_drawing(kinds, *read.drawing, request.nets);
  if (request.output == platform::kStandardOutputName) {
    // fwrite may only fill the stream's buffer; a failed write can first show at the flush, so
    // both must succeed for status 0.
    bool ok = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size() && std::fflush(out) == 0;
    return ok ? 0 : 1;
  }
  if (!platform::write_whole_file(request.output, svg)) {
    std::fprintf(err, "qlxtool: can't write %s\n", request.output.c_str());
    // The reason is an extra line, printed only when one is known for this output.
    if (auto reason = platform::failure_line(request.output)) std::fprintf(err, "%s\n", reason->c_str());
    return 1;
  }
  return 0;
}

}  // namespace qlx::tools::draw
