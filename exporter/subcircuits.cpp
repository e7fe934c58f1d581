#include "exporter/subcircuits.h"

namespace qlx::exporter {

// Subcircuits are not exported yet.
void record_placement(RunContext&, int, int, int) {}

void write_instance_line(RunContext&, int, int) {}

void write_definition(RunContext&, int, int) {}

}  // namespace qlx::exporter
