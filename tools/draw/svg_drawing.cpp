// The SVG of a drawing. One drawing unit is one SVG user unit (shown as 10 pixels), so
// every coordinate in the document is the circuit's own. Each component is one group
// carrying its kind name, attribute text and record number; its symbol is drawn in the
// kind's own frame and placed by a transform (position, mirror, quarter turns), while
// its pin dots, texts and wires are written in drawing coordinates, placed by the
// converter's own pin placement.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "converter/net_numbering.h"
#include "formats/element_classes.h"
#include "tools/draw/drawing.h"

namespace qlx::tools::draw {

namespace {

using namespace formats;  // the element class constants

struct Vec {
  double x = 0;
  double y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double length(Vec a) { return std::hypot(a.x, a.y); }
Vec unit(Vec a, Vec fallback) {
  double l = length(a);
  return l > 1e-9 ? a * (1.0 / l) : fallback;
}
Vec normal(Vec a) { return {-a.y, a.x}; }

// A number with at most three decimals and no trailing zeros ("1.5", "-3", "0.35").
std::string num(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  if (r == 0.0) r = 0.0;  // no "-0"
  return fmt::format("{}", r);
}
std::string pt(Vec p) { return num(p.x) + " " + num(p.y); }

struct Box {
  double l = 0, t = 0, r = 0, b = 0;
  double width() const { return r - l; }
  double height() const { return b - t; }
  Vec centre() const { return {(l + r) / 2, (t + b) / 2}; }
};

// The extent of everything drawn, for the view box.
struct Bounds {
  bool empty = true;
  Box box;
  void add(Vec p) {
    if (empty) {
      box = {p.x, p.y, p.x, p.y};
      empty = false;
      return;
    }
    box.l = std::min(box.l, p.x);
    box.t = std::min(box.t, p.y);
    box.r = std::max(box.r, p.x);
    box.b = std::max(box.b, p.y);
  }
};

// Texts are 1.5 units high; a monospace character is taken as 0.9 units wide.
constexpr double kTextHeight = 1.5;
constexpr double kCharWidth = 0.9;
constexpr double kMargin = 3;
constexpr double kPixelsPerUnit = 10;
constexpr double kMaxPixels = 4000;

std::size_t characters(std::string_view cp437) { return cp437.size(); }

enum class Symbol {
  kMarked,       // no symbol: a marked box
  kTwoPin,       // a path between the pins of positions 1 and 2
  kGround,
  kTie,
  kWire,         // a wire piece: a line from the position along its pin vector
  kLink,         // a connection of the two ends of its shape
  kBipolar,
  kMos,
  kJunction,
  kOpAmp,
  kTransformer,
  kSwitch,
  kLine,         // transmission line
  kControlled,   // controlled and polynomial sources
  kBlock,        // subcircuit
};

// Two-pin symbols are drawn for pins at (0, 0) and (6, 0), from the pin of position 1
// to the pin of position 2, and stretched and turned onto the kind's own pins.
constexpr std::string_view kCircle = "M1.8 0A1.2 1.2 0 0 1 4.2 0A1.2 1.2 0 0 1 1.8 0M0 0H1.8M4.2 0H6";

struct ClassSymbol {
  int element_class;
  Symbol symbol;
  std::string_view path;  // two-pin symbols: the path; ground and tie: the path
  std::string_view mark;  // two-pin symbols inside a circle: the mark in it
  int arrow;              // transistors: +1 arrow out along its lead, -1 in;
                          // controlled sources: 0 voltage, 1 current output
};

constexpr ClassSymbol kSymbols[] = {
    {kClassBattery, Symbol::kTwoPin, "M0 0H2.7M2.7 -1.5V1.5M3.3 -0.75V0.75M3.3 0H6", "", 0},  // battery, + at position 1
    {kClassResistor, Symbol::kTwoPin, "M0 0H1.5L1.75 -0.75L2.25 0.75L2.75 -0.75L3.25 0.75L3.75 -0.75L4.25 0.75L4.5 0H6", "", 0},
    {kClassInductor, Symbol::kTwoPin, "M0 0H1.5A0.5 0.5 0 0 1 2.5 0A0.5 0.5 0 0 1 3.5 0A0.5 0.5 0 0 1 4.5 0H6", "", 0},
    {kClassCapacitor, Symbol::kTwoPin, "M0 0H2.7M2.7 -1.5V1.5M3.3 -1.5V1.5M3.3 0H6", "", 0},
    {kClassDiode, Symbol::kTwoPin, "M0 0H2.4M2.4 -1V1L3.6 0ZM3.6 -1V1M3.6 0H6", "", 0},  // anode at position 1
    {kClassNpn, Symbol::kBipolar, "", "", +1},
    {kClassPnp, Symbol::kBipolar, "", "", -1},
    {kClassPmos, Symbol::kMos, "", "", +1},
    {kClassNmos, Symbol::kMos, "", "", -1},
    {kClassTransformer, Symbol::kTransformer, "", "", 0},
    {kClassPolynomialSource, Symbol::kControlled, "", "", 0},
    {kClassSwitch, Symbol::kSwitch, "", "", 0},
    {kClassPulseSource, Symbol::kTwoPin, kCircle, "M2.3 0.5H2.7V-0.5H3.3V0.5H3.7", 0},
    {kClassWirePiece, Symbol::kWire, "", "", 0},
    {kClassTransmissionLine, Symbol::kLine, "", "", 0},
    {kClassUserSource, Symbol::kTwoPin, kCircle, "M2.5 0H3.5M3 -0.5V0.5", 0},
    {kClassSineSource, Symbol::kTwoPin, kCircle, "M2.2 0Q2.6 -1 3 0T3.8 0", 0},
    {kClassGround, Symbol::kGround, "M0 0V1M-1.5 1H1.5M-1 1.75H1M-0.5 2.5H0.5", "", 0},
    {kClassOpAmp, Symbol::kOpAmp, "", "", 0},
    {kClassTiePair, Symbol::kLink, "", "", 0},
    {kClassCurrentSource, Symbol::kTwoPin, kCircle, "M2.3 0H3.7M3.1 -0.6L3.7 0L3.1 0.6", 0},  // flows from position 1 to 2
    {kClassSubcircuit, Symbol::kBlock, "", "", 0},
    {kClassTie, Symbol::kTie, "M-1 0L0 -1L1 0L0 1Z", "", 0},
    {kClassPjfet, Symbol::kJunction, "", "", +1},
    {kClassNjfet, Symbol::kJunction, "", "", -1},
    {kClassVccs, Symbol::kControlled, "", "", 1},
    {kClassCccs, Symbol::kControlled, "", "", 1},
    {kClassVcvs, Symbol::kControlled, "", "", 0},
    {kClassCcvs, Symbol::kControlled, "", "", 0},
    {kClassUserFunction, Symbol::kTwoPin, "M0 0H1.8M4.2 0H6M1.8 -1.2H4.2V1.2H1.8ZM2.4 0.6L3.6 -0.6", "", 0},
};

const ClassSymbol* class_symbol(int element_class) {
  for (const ClassSymbol& s : kSymbols) {
    if (s.element_class == element_class) return &s;
  }
  return nullptr;
}

bool marked(const formats::ComponentDefinitions& kinds, const Part& part) {
  return part.kind == 0 || !part.position_ok || class_symbol(kinds.element_class(part.kind)) == nullptr;
}

// The part's pins in the kind's own frame.
std::vector<Vec> frame_pins(const formats::ComponentDefinitions& kinds, int kind) {
  formats::PinRange pins = kinds.kind_pins(kind);
  std::vector<Vec> out;
  for (int k = 0; k < pins.count; ++k) {
    formats::PinOffset o = kinds.pin_offset(pins.first + k);
    out.push_back({static_cast<double>(o.dx), static_cast<double>(o.dy)});
  }
  return out;
}

// The pin that takes SPICE position k (1-based) by the kind's pin order; the k-th pin
// when the order names none.
int position_pin(const formats::ComponentDefinitions& kinds, int kind, int k, int pin_count) {
  std::string_view order = kinds.pin_order(kind);
  if (static_cast<std::size_t>(k) <= order.size()) {
    int p = order[static_cast<std::size_t>(k - 1)] - '1';
    if (p >= 0 && p < pin_count) return p;
  }
  return std::min(k - 1, std::max(pin_count - 1, 0));
}

// The symbol's box in the kind's frame: the four values the definitions keep beside
// each kind (left, top, right, bottom), or the pins' extent when they hold none.
Box frame_box(const formats::ComponentDefinitions& kinds, const Part& part) {
  if (marked(kinds, part)) return {0, -2, 6, 2};
  const formats::ComponentKind* k = kinds.kind(part.kind);
  const auto& u = k->unused;
  if (u[2] >= u[0] && u[3] >= u[1] && (u[0] != 0 || u[1] != 0 || u[2] != 0 || u[3] != 0)) {
    return {double(u[0]), double(u[1]), double(u[2]), double(u[3])};
  }
  std::vector<Vec> pins = frame_pins(kinds, part.kind);
  Box b{-1, -1, 1, 1};
  if (!pins.empty()) b = {pins[0].x - 1, pins[0].y - 1, pins[0].x + 1, pins[0].y + 1};
  for (Vec p : pins) b = {std::min(b.l, p.x - 1), std::min(b.t, p.y - 1), std::max(b.r, p.x + 1), std::max(b.b, p.y + 1)};
  return b;
}

int orientation(const formats::ComponentDefinitions& kinds, const Part& part) {
  return marked(kinds, part) ? 0 : part.orientation;
}

// A point of the kind's frame placed in the drawing.
Vec placed(const Part& part, int o, Vec p) {
  // placed_offset works on whole drawing units; the frame points placed here are
  // box corners and pins, which are whole too.
  Point d = converter::placed_offset(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), o);
  return {double(part.x + d.x), double(part.y + d.y)};
}

Box placed_box(const formats::ComponentDefinitions& kinds, const Part& part) {
  Box f = frame_box(kinds, part);
  int o = orientation(kinds, part);
  Bounds b;
  for (Vec corner : {Vec{f.l, f.t}, Vec{f.r, f.t}, Vec{f.l, f.b}, Vec{f.r, f.b}}) b.add(placed(part, o, corner));
  return b.box;
}

// The transform that takes the kind's frame to the drawing: position, then the mirror,
// then the quarter turns (SVG applies the last one first).
std::string placement(const Part& part, int o) {
  std::string t = fmt::format("translate({} {})", part.x, part.y);
  if (o > 3) t += " scale(1 -1)";
  int q = o > 3 ? o - 4 : o;
  if (q != 0) t += fmt::format(" rotate({})", 90 * q);
  return t;
}

// The path of a two-pin symbol from pin a to pin b of the frame.
std::string two_pin_transform(Vec a, Vec b) {
  std::string t;
  Vec d = b - a;
  double l = length(d);
  if (a.x != 0 || a.y != 0) t += " translate(" + pt(a) + ")";
  if (l > 1e-9) {
    double angle = std::atan2(d.y, d.x) * 180.0 / std::numbers::pi;
    if (num(angle) != "0") t += " rotate(" + num(angle) + ")";
    if (num(l / 6) != "1") t += " scale(" + num(l / 6) + ")";
  }
  return t;
}

std::string line_path(Vec a, Vec b) { return "M" + pt(a) + "L" + pt(b); }

// An arrow head at the middle of the lead from `from` to `to`, pointing along it.
std::string arrow_head(Vec from, Vec to) {
  Vec d = unit(to - from, {1, 0});
  Vec n = normal(d);
  Vec m = (from + to) * 0.5;
  Vec tip = m + d * 0.4;
  return "M" + pt(m - d * 0.4 + n * 0.4) + "L" + pt(tip) + "L" + pt(m - d * 0.4 - n * 0.4);
}

// Transistors: a circle over the box; the control pin (position 2) leads to a plate,
// the other pins to the plate's ends (or, for a MOS transistor, a channel plate and
// its bulk to the channel's middle); the arrow marks the emitter, bulk or gate.
std::string transistor_path(const formats::ComponentDefinitions& kinds, const Part& part, Box box,
                            const ClassSymbol& s) {
  std::vector<Vec> pins = frame_pins(kinds, part.kind);
  int n = static_cast<int>(pins.size());
  if (n < 3) return {};
  Vec c = box.centre();
  double r = std::min(box.width(), box.height()) / 2;
  if (r <= 0) r = 1.5;
  auto pin = [&](int k) { return pins[static_cast<std::size_t>(position_pin(kinds, part.kind, k, n))]; };
  Vec g = pin(2);
  Vec u = unit(g - c, {-1, 0});
  Vec v = normal(u);
  std::string d = fmt::format("M{}A{} {} 0 0 1 {}A{} {} 0 0 1 {}", pt(c + u * r), num(r), num(r), pt(c - u * r),
                              num(r), num(r), pt(c + u * r));
  Vec plate = c + u * (0.35 * r);
  auto end_toward = [&](Vec p) {
    double side = (p.x - c.x) * v.x + (p.y - c.y) * v.y >= 0 ? 1.0 : -1.0;
    return plate + v * (0.5 * r * side);
  };
  d += line_path(plate - v * (0.6 * r), plate + v * (0.6 * r));
  if (s.symbol == Symbol::kMos) {
    Vec gate = c + u * (0.6 * r);
    d += line_path(gate - v * (0.6 * r), gate + v * (0.6 * r)) + line_path(g, gate);
    d += line_path(pin(1), end_toward(pin(1))) + line_path(pin(3), end_toward(pin(3)));
    if (n >= 4) {
      d += line_path(pin(4), plate);
      d += s.arrow > 0 ? arrow_head(plate, pin(4)) : arrow_head(pin(4), plate);
    }
    return d;
  }
  d += line_path(g, plate) + line_path(pin(1), end_toward(pin(1))) + line_path(pin(3), end_toward(pin(3)));
  if (s.symbol == Symbol::kBipolar) {
    Vec e = end_toward(pin(3));
    d += s.arrow > 0 ? arrow_head(e, pin(3)) : arrow_head(pin(3), e);
  } else {
    d += s.arrow > 0 ? arrow_head(plate, g) : arrow_head(g, plate);
  }
  return d;
}

// The op-amp: a triangle over the box pointing at its output pin (position 3).
std::string opamp_path(const formats::ComponentDefinitions& kinds, const Part& part, Box box) {
  std::vector<Vec> pins = frame_pins(kinds, part.kind);
  Vec c = box.centre();
  Vec out = pins.empty() ? Vec{box.r, c.y}
                         : pins[static_cast<std::size_t>(position_pin(kinds, part.kind, 3, static_cast<int>(pins.size())))];
  Vec u = unit(out - c, {1, 0});
  bool across = std::abs(u.x) >= std::abs(u.y);
  u = across ? Vec{u.x >= 0 ? 1.0 : -1.0, 0} : Vec{0, u.y >= 0 ? 1.0 : -1.0};
  double along = (across ? box.width() : box.height()) / 2;
  double side = (across ? box.height() : box.width()) / 2;
  Vec v = normal(u);
  return "M" + pt(c + u * along) + "L" + pt(c - u * along + v * side) + "L" + pt(c - u * along - v * side) + "Z";
}

// Two-port symbols (transformer, switch, line, controlled sources) stand in the middle
// half of the box; each pin leads straight across to it.
std::string two_port_path(const formats::ComponentDefinitions& kinds, const Part& part, Box box,
                          const ClassSymbol& s) {
  Box in{box.l + box.width() / 4, box.t, box.r - box.width() / 4, box.b};
  Vec c = in.centre();
  double w = in.width(), h = in.height();
  std::string d;
  for (Vec p : frame_pins(kinds, part.kind)) {
    d += line_path(p, {std::clamp(p.x, in.l, in.r), p.y});
  }
  switch (s.symbol) {
    case Symbol::kTransformer: {
      double a = h / 6;
      d += "M" + pt({in.l, in.t});
      for (int i = 1; i <= 3; ++i) d += fmt::format("A{} {} 0 0 1 {}", num(a), num(a), pt({in.l, in.t + 2 * a * i}));
      d += "M" + pt({in.r, in.t});
      for (int i = 1; i <= 3; ++i) d += fmt::format("A{} {} 0 0 0 {}", num(a), num(a), pt({in.r, in.t + 2 * a * i}));
      d += line_path({c.x - 0.3, in.t}, {c.x - 0.3, in.b}) + line_path({c.x + 0.3, in.t}, {c.x + 0.3, in.b});
      break;
    }
    case Symbol::kSwitch:
      d += "M" + pt({in.l, in.t}) + "H" + num(in.r) + "V" + num(in.b) + "H" + num(in.l) + "Z";
      d += line_path({in.l + w * 0.2, c.y + h * 0.25}, {in.r - w * 0.2, c.y - h * 0.25});
      break;
    case Symbol::kLine:
      d += line_path({in.l, in.t + h * 0.25}, {in.r, in.t + h * 0.25});
      d += line_path({in.l, in.b - h * 0.25}, {in.r, in.b - h * 0.25});
      d += line_path({in.l, in.t}, {in.l, in.b}) + line_path({in.r, in.t}, {in.r, in.b});
      break;
    default:  // controlled sources: a diamond with + and - or an arrow
      d += "M" + pt({c.x, in.t}) + "L" + pt({in.r, c.y}) + "L" + pt({c.x, in.b}) + "L" + pt({in.l, c.y}) + "Z";
      if (s.arrow == 0) {
        d += line_path({c.x - 0.4, c.y - h / 5}, {c.x + 0.4, c.y - h / 5});
        d += line_path({c.x, c.y - h / 5 - 0.4}, {c.x, c.y - h / 5 + 0.4});
        d += line_path({c.x - 0.4, c.y + h / 5}, {c.x + 0.4, c.y + h / 5});
      } else {
        d += line_path({c.x, c.y + h / 5}, {c.x, c.y - h / 5}) + arrow_head({c.x, c.y}, {c.x, c.y - h / 5 - 0.4});
      }
      break;
  }
  return d;
}

std::string body_path(const std::string& transform, const std::string& d) {
  return fmt::format("<path class=\"body\" transform=\"{}\" d=\"{}\"/>\n", transform, d);
}

struct Writer {
  const formats::ComponentDefinitions& kinds;
  bool nets;
  std::string out;
  Bounds bounds;

  void text(std::string_view cls, Vec at, std::string_view cp437, std::string_view anchor = {}) {
    std::string a = anchor.empty() ? std::string() : fmt::format(" text-anchor=\"{}\"", anchor);
    out += fmt::format("<text class=\"{}\" x=\"{}\" y=\"{}\"{}>{}</text>\n", cls, num(at.x), num(at.y), a,
                       xml_text(cp437));
  }
  void bound_text(Vec at, std::string_view cp437) {
    bounds.add({at.x, at.y - kTextHeight});
    bounds.add({at.x + kCharWidth * static_cast<double>(characters(cp437)), at.y});
  }

  void symbol(const Part& part, const ClassSymbol& s) {
    int o = part.orientation;
    Box box = frame_box(kinds, part);
    std::string t = placement(part, o);
    std::vector<Vec> pins = frame_pins(kinds, part.kind);
    switch (s.symbol) {
      case Symbol::kTwoPin: {
        int n = static_cast<int>(pins.size());
        Vec a = n > 0 ? pins[static_cast<std::size_t>(position_pin(kinds, part.kind, 1, n))] : Vec{0, 0};
        Vec b = n > 1 ? pins[static_cast<std::size_t>(position_pin(kinds, part.kind, 2, n))] : Vec{6, 0};
        std::string d(s.path);
        d += s.mark;
        out += body_path(t + two_pin_transform(a, b), d);
        break;
      }
      case Symbol::kGround:
      case Symbol::kTie:
        out += body_path(t, std::string(s.path));
        break;
      case Symbol::kWire:
      case Symbol::kLink: {
        // The line the net numbering walks: from the position along the vector between
        // the shape's two pins.
        Vec from{double(part.x), double(part.y)};
        Vec to = from;
        formats::PinRange range = kinds.kind_pins(part.kind);
        if (range.count >= 2) {
          formats::PinOffset a = kinds.pin_offset(range.first), b = kinds.pin_offset(range.first + 1);
          Point v = converter::placed_offset(b.dx - a.dx, b.dy - a.dy, o);
          to = from + Vec{double(v.x), double(v.y)};
        }
        out += fmt::format("<line class=\"{}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>\n",
                           s.symbol == Symbol::kWire ? "wire" : "link", num(from.x), num(from.y), num(to.x),
                           num(to.y));
        bounds.add(from);
        bounds.add(to);
        break;
      }
      case Symbol::kBipolar:
      case Symbol::kMos:
      case Symbol::kJunction:
        out += body_path(t, transistor_path(kinds, part, box, s));
        break;
      case Symbol::kOpAmp:
        out += body_path(t, opamp_path(kinds, part, box));
        break;
      case Symbol::kBlock:
        out += body_path(t, "M" + pt({box.l, box.t}) + "H" + num(box.r) + "V" + num(box.b) + "H" + num(box.l) + "Z");
        break;
      case Symbol::kMarked:
        break;
      default:
        out += body_path(t, two_port_path(kinds, part, box, s));
        break;
    }
  }

  void pins_of(const Part& part, int element_class) {
    formats::PinRange range = kinds.kind_pins(part.kind);
    Box placed = placed_box(kinds, part);
    for (int k = 0; k < range.count; ++k) {
      Point p = pin_point(kinds, part, k);
      Vec at{double(p.x), double(p.y)};
      bounds.add(at);
      out += fmt::format("<circle class=\"pin\" cx=\"{}\" cy=\"{}\" r=\"0.5\"/>\n", p.x, p.y);
      if (nets && static_cast<std::size_t>(k) < part.nets.size()) {
        text("net", {at.x + 0.6, at.y - 0.6}, fmt::format("{}", part.nets[static_cast<std::size_t>(k)]));
      }
      if (element_class == formats::kClassSubcircuit && k < 8 && !part.pin_names[static_cast<std::size_t>(k)].empty()) {
        bool left = at.x <= placed.centre().x;
        text("pin-name", {at.x + (left ? 1 : -1), at.y + 0.6}, part.pin_names[static_cast<std::size_t>(k)],
             left ? "start" : "end");
      }
    }
  }

  void part(const Part& part) {
    int cls = part.kind == 0 ? 0 : kinds.element_class(part.kind);
    out += fmt::format("<g data-kind=\"{}\" data-name=\"{}\" data-record=\"{}\">\n", xml_text(part.kind_name),
                       xml_text(part.text), part.record);
    Box placed = placed_box(kinds, part);
    const ClassSymbol* s = class_symbol(cls);
    if (marked(kinds, part)) {
      out += fmt::format("<rect class=\"unknown\" x=\"{}\" y=\"{}\" width=\"6\" height=\"4\"/>\n", num(placed.l),
                         num(placed.t));
      text("text", {placed.l + 0.5, placed.t + 2.5}, "?" + part.kind_name);
      bound_text({placed.l + 0.5, placed.t + 2.5}, "?" + part.kind_name);
    } else {
      symbol(part, *s);
    }
    if (!s || (s->symbol != Symbol::kWire && s->symbol != Symbol::kLink)) {
      bounds.add({placed.l, placed.t});
      bounds.add({placed.r, placed.b});
    }
    if (!part.text.empty() && !(s && s->symbol == Symbol::kWire)) {
      text("text", {placed.l, placed.t - 0.4}, part.text);
      bound_text({placed.l, placed.t - 0.4}, part.text);
    }
    if (!marked(kinds, part) && !formats::element_class_row(cls).no_pins) pins_of(part, cls);
    out += "</g>\n";
  }
};

constexpr std::string_view kStyle =
    ".body{fill:none;stroke:#000;stroke-width:0.25}"
    ".wire,.link{stroke:#1a5fb4;stroke-width:0.25}.link{stroke-dasharray:0.8 0.6}"
    ".pin{fill:#c01c28}.net{fill:#c01c28;font-size:1.2px}.pin-name{font-size:1.2px}"
    ".label{fill:#26a269}"
    ".unknown{fill:#ffe0e0;stroke:#c01c28;stroke-width:0.25;stroke-dasharray:0.6 0.4}";

}  // namespace

std::string svg_drawing(const formats::ComponentDefinitions& kinds, const Drawing& drawing, bool nets) {
  Writer w{kinds, nets, {}, {}};
  for (const Part& part : drawing.parts) w.part(part);
  for (const Label& label : drawing.labels) {
    Vec at{double(label.x), double(label.y)};
    w.text("label", at, label.text);
    w.bound_text(at, label.text);
  }
  Box b = w.bounds.empty ? Box{} : w.bounds.box;
  b = {b.l - kMargin, b.t - kMargin, b.r + kMargin, b.b + kMargin};
  double scale = kPixelsPerUnit;
  double larger = std::max(b.width(), b.height());
  if (larger * scale > kMaxPixels) scale = kMaxPixels / larger;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" viewBox=\"{} {} {} {}\" "
      "font-family=\"monospace\" font-size=\"1.5px\" stroke-linecap=\"round\">\n",
      num(b.width() * scale), num(b.height() * scale), num(b.l), num(b.t), num(b.width()), num(b.height()));
  svg += fmt::format("<title>{}</title>\n", xml_text(drawing.title));
  svg += fmt::format("<style>{}</style>\n", kStyle);
  svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#fff\"/>\n", num(b.l), num(b.t),
                     num(b.width()), num(b.height()));
  svg += w.out;
  svg += "</svg>\n";
  return svg;
}

bool has_symbol(int element_class) { return class_symbol(element_class) != nullptr; }

}  // namespace qlx::tools::draw
