// veldrix: a circuit file NAME.CIR to a SPICE input deck.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/run_context.h"
#include "exporter/run_flow.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: veldrix [name [letters [dialect]]]\n"
    "  name     circuit NAME.CIR, optionally with a drive and directory\n"
    "  letters  analyses: T transient, A AC, D DC (T, AD, A, TA, D, TD, TDA)\n"
    "  dialect  1 Berkeley SPICE, 2 PSpice; either selects batch mode\n"
    "Writes NAME.TR, .AD, .AC, .TA, .DC, .TD or .TDA beside the circuit.\n"
    "QLX.DAT is read from the current directory.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::puts("veldrix V2.1");
    return 0;
  }
  try {
    qlx::exporter::RunContext ctx;
    ctx.console = qlx::exporter::standard_console();
    return qlx::exporter::exit_status(qlx::exporter::run_veldrix(ctx, args));
  } catch (const std::bad_alloc&) {
    std::fputs("veldrix: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veldrix: %s\n", e.what());
  }
  return 1;
}
