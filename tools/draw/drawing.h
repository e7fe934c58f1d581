// A circuit as a drawing: its components at their positions and orientations, their
// pins placed the way the converter's net numbering places them, and its node labels.
// Read from a circuit file (NAME.CIR) or through the converter from an old circuit
// file (NAME.NET); written as one SVG.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/circuit.h"
#include "formats/definitions.h"

namespace qlx::tools::draw {

using converter::Point;

struct Part {
  int record = 0;             // 1-based position in the file's component list
  std::string kind_name;      // as the file names it
  int kind = 0;               // 0 when the definitions have no kind of that name
  int x = 0;
  int y = 0;
  int orientation = 0;        // quarter turns 0..3, plus 4 when mirrored
  std::string text;           // the attribute text
  std::vector<int> nets;      // net of each pin, as far as known
  bool position_ok = true;    // false: position or orientation could not be taken
  // Subcircuit blocks: the PIN label text of each of the placed circuit's pins 1..8.
  std::array<std::string, 8> pin_names;
};

struct Label {
  int x = 0;
  int y = 0;
  std::string text;
};

struct Drawing {
  std::string title;  // the file name as given
  std::vector<Part> parts;
  std::vector<Label> labels;
};

// What reading gives: the drawing, or a failure; the messages (one line each, naming
// the file) say what was drawn differently or what failed.
struct DrawingRead {
  std::optional<Drawing> drawing;
  std::vector<std::string> messages;
};

// A circuit file's text (uniform '\n' line ends). `path` names the file in messages
// and gives the directory where the circuit files of subcircuit blocks are looked for.
DrawingRead read_circuit_drawing(const formats::ComponentDefinitions& kinds, std::string_view path,
                                 std::string text);

// An old circuit file, read, converted and numbered by the converter's own phases: the
// old library file is looked for beside it, the alias index in the data directory (a
// verbatim prefix, as QLX.DAT gives it).
DrawingRead read_old_circuit_drawing(const formats::ComponentDefinitions& kinds,
                                     std::string_view data_directory, std::string_view path,
                                     std::string text);

// The whole SVG document. With `nets`, each pin's net number is written beside it.
std::string svg_drawing(const formats::ComponentDefinitions& kinds, const Drawing& drawing,
                        bool nets);

// A code page 437 text as UTF-8, every byte its character (0x01..0x1F and 0x7F their
// glyphs, so the text stays valid in XML), with the XML special characters escaped.
std::string xml_text(std::string_view cp437);

// Whether the drawing has a symbol for an element class; components of other classes
// are drawn as marked boxes.
bool has_symbol(int element_class);

// The placed point of pin k of a part: the converter's placement of the pin offset.
Point pin_point(const formats::ComponentDefinitions& kinds, const Part& part, int pin);

}  // namespace qlx::tools::draw
