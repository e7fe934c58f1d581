#include "exporter/opamp_models.h"

namespace qlx::exporter {

// Op-amp macro models are not written yet; the list is still emptied on a flush.
void opamp_element(RunContext&, int) {}

void write_opamp_subcircuit(RunContext&, std::size_t) {}

void flush_opamp_models(RunContext& ctx, bool) { ctx.opamp_models.clear(); }

}  // namespace qlx::exporter
