#include "console/terminfo.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <string_view>

#include "console/screen.h"

// term.h defines its capability names as macros (clear_screen, lines, columns, ...);
// it comes last so that none of them reaches the declarations above, and no name
// below is one of them. Only its types and declarations are used: the functions are
// taken from the library when the form first needs them.
#include <term.h>

namespace qlx::console {

namespace {

// The terminfo functions the form uses. The library is opened when a terminal screen
// is first fitted, not when the program starts: a batch run, which never draws the
// form, does not pay for loading and binding it (about 0.3 ms a process here).
struct Terminfo {
  decltype(&::setupterm) setupterm = nullptr;
  decltype(&::set_curterm) set_curterm = nullptr;
  decltype(&::del_curterm) del_curterm = nullptr;
  decltype(&::tigetstr) tigetstr = nullptr;
  decltype(&::tigetnum) tigetnum = nullptr;
  decltype(&::tiparm) tiparm = nullptr;
  decltype(&::tputs) tputs = nullptr;
  std::string failure;  // why the library or one of its functions is missing
};

template <typename F>
void take(void* library, const char* name, F& f, std::string& failure) {
  f = reinterpret_cast<F>(dlsym(library, name));
  if (f == nullptr && failure.empty()) failure = fmt::format("{} lacks {}", QLX_TERMINFO_SONAME, name);
}

// Opened once for the process and never closed: the terminal description stays in use.
const Terminfo& terminfo() {
  static const Terminfo loaded = [] {
    Terminfo t;
    void* library = dlopen(QLX_TERMINFO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* reason = dlerror();
      t.failure = fmt::format("the terminfo library cannot be loaded ({})", reason ? reason : QLX_TERMINFO_SONAME);
      return t;
    }
    take(library, "setupterm", t.setupterm, t.failure);
    take(library, "set_curterm", t.set_curterm, t.failure);
    take(library, "del_curterm", t.del_curterm, t.failure);
    take(library, "tigetstr", t.tigetstr, t.failure);
    take(library, "tigetnum", t.tigetnum, t.failure);
    take(library, "tiparm", t.tiparm, t.failure);
    take(library, "tputs", t.tputs, t.failure);
    return t;
  }();
  return loaded;
}

// tputs hands the bytes of a capability over one at a time, padding already applied.
std::string* tputs_sink = nullptr;

int append_to_sink(int c) {
  tputs_sink->push_back(static_cast<char>(c));
  return c;
}

std::string expanded(const char* capability) {
  std::string out;
  if (capability == nullptr) return out;
  tputs_sink = &out;
  terminfo().tputs(capability, 1, append_to_sink);
  tputs_sink = nullptr;
  return out;
}

// A string capability of the current terminal, nullptr when it has none.
const char* string_capability(const char* name) {
  char* value = terminfo().tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

std::string with_colour(const char* capability, int colour) {
  return capability == nullptr ? std::string() : expanded(terminfo().tiparm(capability, colour));
}

}  // namespace

std::string TerminalControls::cursor_to(int row, int col) const {
  return expanded(terminfo().tiparm(cup_.c_str(), row - 1, col - 1));
}

TerminalFit fit_terminal(const char* term, int window_rows, int window_columns) {
  TerminalFit fit;
  if (term == nullptr || *term == '\0') {
    fit.reason = "TERM is not set";
    return fit;
  }
  const Terminfo& ti = terminfo();
  if (!ti.failure.empty()) {
    fit.reason = ti.failure;
    return fit;
  }
  // One terminal description at a time: the previous one is given back first.
  if (TERMINAL* previous = ti.set_curterm(nullptr)) ti.del_curterm(previous);
  int status = 0;
  if (ti.setupterm(term, 1, &status) != 0 || status != 1) {
    fit.reason = fmt::format("the terminal type '{}' is not in the terminfo database", term);
    return fit;
  }
  const char* cup = string_capability("cup");
  const char* clear_all = string_capability("clear");
  if (cup == nullptr || clear_all == nullptr) {
    fit.reason = fmt::format("the terminal type '{}' cannot place text on the screen", term);
    return fit;
  }
  if (window_rows > 0 && window_columns > 0 &&
      (window_rows < kScreenRows || window_columns < kScreenColumns)) {
    fit.reason = fmt::format("the window is {}x{}, smaller than the form's {}x{}", window_columns,
                             window_rows,
                             kScreenColumns, kScreenRows);
    return fit;
  }
  TerminalControls controls;
  controls.cup_ = cup;
  controls.clear_ = expanded(clear_all);
  controls.reset_ = expanded(string_capability("sgr0"));
  const char* foreground = string_capability("setaf");
  const char* background = string_capability("setab");
  if (ti.tigetnum("colors") >= 8 && foreground != nullptr && background != nullptr) {
    controls.normal_ = with_colour(foreground, 7) + with_colour(background, 0);
    controls.value_ = with_colour(foreground, 0) + with_colour(background, 7);
  } else {
    controls.normal_ = controls.reset_;
    controls.value_ = expanded(string_capability("rev"));
  }
  fit.controls = std::move(controls);
  return fit;
}

}  // namespace qlx::console
