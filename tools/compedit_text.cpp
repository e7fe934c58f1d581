#include "tools/text_forms.h"

namespace qlx::tools {

// Placeholder until the definitions file's text form is written.
TextFormResult build_compedit(std::string_view) {
  TextFormResult r;
  r.error = "COMPEDIT text form not built yet";
  return r;
}

bool dump_compedit(const std::vector<std::uint8_t>&, std::string&, std::string& error) {
  error = "COMPEDIT text form not built yet";
  return false;
}

}  // namespace qlx::tools
