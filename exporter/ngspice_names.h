// Element, model and subcircuit names that ngspice reads. ngspice splits a card at
// characters such as "-", "+", "/", "*", "^", "(", ")", "=", "," and quotes, and a
// ".DC V-15 ..." card cannot name the battery V-15 that the text -15 gives; "@", "[",
// "$" and "#" mean something in its vector names, and a byte that is not UTF-8 is a
// fatal error. So an ngspice deck writes such a name in a form of letters, digits,
// "_" and ".", the same form on every line that names it, with a comment that gives
// the original.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace qlx::exporter {

// True when the name holds only ASCII letters, digits, "_" and ".".
bool ngspice_reads_name(std::string_view name);

// The name with every other character (every byte of a non-ASCII one) replaced by "_":
// V-15 gives V_15, SV1/1.1/-3 gives SV1_1.1__3.
std::string ngspice_name_form(std::string_view name);

// The comment that gives the original of a changed name:
// "* V-15 is written V_15: ngspice cannot read that name."
std::string renamed_comment(std::string_view original, std::string_view name);

// The names of one namespace of one deck (elements, or models): a name ngspice reads
// keeps its form, another takes its ngspice form; a form that another name of the
// deck already has (compared ignoring ASCII case, as ngspice compares names) gets "A"
// appended until it is free. The same original (ignoring case) always gives the same
// name, so every line that names it agrees.
class NgspiceNames {
 public:
  struct Name {
    std::string name;
    bool changed = false;  // the name differs from the original: a comment gives it
    bool first = false;    // the first time this original was asked for
  };
  Name name_for(std::string_view original);

 private:
  std::unordered_map<std::string, std::string> by_original_;  // folded original -> name
  std::unordered_set<std::string> taken_;                      // folded names given
};

}  // namespace qlx::exporter
