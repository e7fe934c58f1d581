// Reading a drawing: a circuit file's components and node labels with their positions,
// through the circuit file reader, or an old circuit file through the converter.
#include <charconv>
#include <sstream>

#include <fmt/format.h>

#include "console/field_input.h"
#include "console/text.h"
#include "converter/circuit_writer.h"
#include "converter/net_numbering.h"
#include "converter/run_flow.h"
#include "formats/circuit_file.h"
#include "formats/element_classes.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "tools/draw/drawing.h"

namespace qlx::tools::draw {

namespace {

// A drawing coordinate or orientation field: a whole decimal number, blanks around it
// allowed, within the 16-bit range of the file's numbers. The reader's own number of a
// field that is none (its leading digits, wrapped to 16 bits) would place the part far
// from where the file means it.
std::optional<int> coordinate(std::string_view field) {
  // The trimmed copy is a local string because from_chars returns a pointer into it, which the
  // next check compares with its end.
  std::string text = console::trim(field);
  int value = 0;
  // from_chars takes a leading minus but no plus and stops at the first character that is no
  // digit, so the end pointer must reach the end of the text: " -12 " gives -12, while "+12",
  // "12.5" and "12 3" give nullopt.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // A number too big for int has already failed above; this turns away what int holds but 16 bits
  // do not, such as 32768.
  if (value < -32768 || value > 32767) return std::nullopt;
  return value;
}

// Kind 0 stands for a name without a definition, so it gets class 0 here and the definitions are
// not asked.
int element_class(const formats::ComponentDefinitions& kinds, const Part& part) {
  return part.kind == 0 ? 0 : kinds.element_class(part.kind);
}

std::string no_symbol(std::string_view path, const Part& part, const formats::ComponentDefinitions& kinds) {
  return fmt::format("{}: component {} ({}): element class {} has no symbol, drawn as a marked box", path,
                     part.record, part.kind_name, kinds.element_class(part.kind));
}

// What one pass over a circuit file yields: read_circuit_drawing takes both lists, name_block_pins
// only the labels.
struct Records {
  std::vector<Part> parts;
  std::vector<Label> labels;
};

// The component and node label records, read by the circuit file reader with their
// position fields as written; the analysis settings after them are not part of the
// drawing.
Records read_records(const formats::ComponentDefinitions& kinds, std::string_view path,
                     std::string text, std::vector<std::string>& messages) {
  console::TextReader in(std::move(text));
  formats::CircuitPlacementText fields;
  // `fields` is filled alongside the records, and both loops below use one index for the two:
  // fields.components[i] is the position text of components[i].
  formats::CircuitRead read = formats::read_circuit_file(in, formats::CircuitPart::kComponents, {}, &fields);
  Records out;
  for (std::size_t i = 0; i < read.file.components.size(); ++i) {
    const formats::CircuitComponentRecord& c = read.file.components[i];
    const auto& [x, y, r] = fields.components[i];
    Part part;
    part.record = static_cast<int>(i) + 1;
    part.kind_name = read.file.kind_name(c);
    const std::span<const std::int16_t> nets = read.file.nodes(c);
    part.nets.assign(nets.begin(), nets.end());
    part.text = read.file.text(c);
    // An empty name is not looked up; it counts as an unknown kind.
    part.kind = part.kind_name.empty() ? 0 : kinds.first_kind_named(part.kind_name);
    auto px = coordinate(x), py = coordinate(y), pr = coordinate(r);
    // One bad field of the three clears position_ok and sets the orientation to 0, but a good x or
    // y is kept: "12", "abc", "1" give a marked box at 12,0.
    part.position_ok = px && py && pr && *pr >= 0 && *pr <= 7;
    part.x = px.value_or(0);
    part.y = py.value_or(0);
    part.orientation = part.position_ok ? *pr : 0;
    // At most one message per part, the first that applies. The unknown kind is tested first,
    // since no_symbol looks up the class of part.kind.
    if (part.kind == 0) {
      messages.push_back(fmt::format("{}: component {}: unknown kind \"{}\", drawn as a marked box", path,
                                     part.record, part.kind_name));
    } else if (!has_symbol(element_class(kinds, part))) {
      messages.push_back(no_symbol(path, part, kinds));
    } else if (!part.position_ok) {
      messages.push_back(fmt::format("{}: component {} ({}): position \"{},{}\" orientation \"{}\" out of range, "
                                     "drawn as a marked box at {},{}",
                                     path, part.record, part.kind_name, x, y, r, part.x, part.y));
    }
    out.parts.push_back(std::move(part));
  }
  for (std::size_t k = 0; k < read.file.labels.size(); ++k) {
    const auto& [x, y] = fields.labels[k];
    Label label;
    label.text = std::move(read.file.labels[k].text);
    // Labels the count names past the end of the file read as empty: nothing to draw.
    if (x.empty() && y.empty() && label.text.empty()) continue;
    // Unlike a part, a label has no marked form: it is kept with 0 for the coordinate that failed,
    // so "5" and "x" put it at 5,0 and leave a message.
    auto px = coordinate(x), py = coordinate(y);
    if (!px || !py) {
      messages.push_back(fmt::format("{}: node label {} \"{}\": position \"{},{}\" out of range, drawn at {},{}",
                                     path, k + 1, label.text, x, y, px.value_or(0), py.value_or(0)));
    }
    label.x = px.value_or(0);
    label.y = py.value_or(0);
    out.labels.push_back(std::move(label));
  }
  return out;
}

// The PIN labels of the circuit a subcircuit block places, by pin; its file is looked
// for in `directory` (a verbatim prefix).
void name_block_pins(const formats::ComponentDefinitions& kinds, std::string_view path,
                     std::string_view directory, Part& part, std::vector<std::string>& messages) {
  // The block's attribute text, trimmed, names the placed circuit; the directory goes before it as
  // it stands, with no separator added.
  std::string name = console::trim(part.text);
  std::string file = std::string(directory) + name + ".CIR";
  std::optional<std::string> text;
  // An empty name, or one that is_plain_name turns down, is never opened and ends in the same
  // message as an unreadable file.
  if (!name.empty() && platform::is_plain_name(name)) text = platform::read_text_file(file);
  if (!text) {
    messages.push_back(fmt::format("{}: component {} ({}): can't read {}, its pins are drawn without names", path,
                                   part.record, part.kind_name, file));
    return;
  }
  // Messages about the placed circuit's own parts do not concern this drawing, so they are
  // dropped. read_records does not look into blocks itself, so a circuit that places itself causes
  // no endless descent.
  std::vector<std::string> ignored;
  for (const Label& label : read_records(kinds, file, std::move(*text), ignored).labels) {
    // A negative pin means the label is no pin label. When two labels name the same pin, the later
    // one wins.
    if (const int pin = formats::pin_of_label_text(label.text); pin >= 0)
      part.pin_names[static_cast<std::size_t>(pin)] = label.text;
  }
}

}  // namespace

// Sets a drawing whatever the records hold; trouble with single parts or labels shows only in the
// messages. The block pins are named in a second pass, so their messages follow those of the
// records.
DrawingRead read_circuit_drawing(const formats::ComponentDefinitions& kinds, std::string_view path,
                                 std::string text) {
  DrawingRead result;
  Records records = read_records(kinds, path, std::move(text), result.messages);
  for (Part& part : records.parts) {
    if (element_class(kinds, part) == formats::kClassSubcircuit) {
      name_block_pins(kinds, path, path.substr(0, platform::last_component_start(path)), part, result.messages);
    }
  }
  Drawing drawing;
  drawing.title = std::string(path);
  // Moved only now, because the loop above writes the pin names into these parts in place.
  drawing.parts = std::move(records.parts);
  drawing.labels = std::move(records.labels);
  result.drawing = std::move(drawing);
  return result;
}

// Runs the converter in memory and builds the parts from its numbered circuit instead of from a
// written file. On either early return the drawing stays unset and the messages tell why.
DrawingRead read_old_circuit_drawing(const formats::ComponentDefinitions& kinds,
                                     std::string_view data_directory, std::string_view path,
                                     std::string text) {
  // The run's console points at these two streams, so they must outlive the conversion. Only the
  // failures are read back; the progress text is dropped.
  std::ostringstream progress, failures;
  converter::RunContext run;
  run.console = {&progress, &failures};
  run.kinds = kinds;
  run.source_dir = std::string(path.substr(0, platform::last_component_start(path)));
  run.destination_dir = std::string(data_directory);
  DrawingRead result;
  if (!converter::find_special_kinds(run)) {
    result.messages.push_back(fmt::format("{}: the definitions have no SHORT6, SHORT3 or TIE kind", path));
    return result;
  }
  converter::Circuit circuit;
  circuit.input_name = std::string(path);
  converter::OutputSettings settings;
  converter::CircuitOutcome outcome = converter::convert_old_text(run, circuit, std::move(text), settings);
  // Copied before the outcome is tested, so a failed conversion still reports its reasons and a
  // successful one keeps what it complained of.
  std::istringstream lines(failures.str());
  for (std::string line; std::getline(lines, line);) result.messages.push_back(line);
  if (outcome != converter::CircuitOutcome::kWritten) return result;

  Drawing drawing;
  drawing.title = std::string(path);
  for (std::size_t i = 0; i < circuit.components.size(); ++i) {
    const converter::Component& c = circuit.components[i];
    Part part;
    part.record = static_cast<int>(i) + 1;
    part.kind = c.kind;
    part.kind_name = std::string(kinds.kind_name(c.kind));
    part.x = c.x;
    part.y = c.y;
    part.orientation = c.orientation;
    part.text = c.text;
    // pin_nets runs parallel to the components, one list of nets for each. position_ok keeps its
    // default of true, as the converter hands over numbers and not text fields.
    part.nets.assign(circuit.pin_nets[i].begin(), circuit.pin_nets[i].end());
    if (!has_symbol(element_class(kinds, part))) result.messages.push_back(no_symbol(path, part, kinds));
    if (element_class(kinds, part) == formats::kClassSubcircuit) {
      // The placed circuits are looked for in the data directory here, not beside the input file
      // as in read_circuit_drawing.
      name_block_pins(kinds, path, data_directory, part, result.messages);
    }
    drawing.parts.push_back(std::move(part));
  }
  for (const converter::NodeLabel& l : circuit.labels) drawing.labels.push_back({l.x, l.y, l.text});
  result.drawing = std::move(drawing);
  return result;
}

// `pin` counts from 0 and must be below the kind's pin count, as it is added to the kind's first
// index in the shared offset table. Only the offset is turned or mirrored, then the position is
// added: a placed offset of (6, 0) on a part at (10, 20) gives (16, 20).
Point pin_point(const formats::ComponentDefinitions& kinds, const Part& part, int pin) {
  formats::PinRange pins = kinds.kind_pins(part.kind);
  formats::PinOffset off = kinds.pin_offset(pins.first + pin);
  Point d = converter::placed_offset(off.dx, off.dy, part.orientation);
  return {part.x + d.x, part.y + d.y};
}

}  // namespace qlx::tools::draw
