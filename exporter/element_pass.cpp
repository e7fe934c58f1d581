#include "exporter/element_pass.h"

namespace qlx::exporter {

// Element lines are not translated yet: the pass writes nothing.
void element_pass(RunContext&, int, int) {}

}  // namespace qlx::exporter
