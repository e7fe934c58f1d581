// veldrix: a circuit file NAME.CIR to a SPICE input deck.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "console/plain_screen.h"
#include "exporter/dialect.h"
#include "exporter/run_context.h"
#include "exporter/run_flow.h"
#include "platform/atomic_file.h"
#include "platform/command_line.h"
#include "platform/terminal.h"

namespace {

const qlx::platform::ProgramSpec kProgram = {
    .name = "veldrix",
    .usage = "Usage: veldrix [OPTION]... [NAME [LETTERS [DIALECT]]]\n",
    .description =
        "Turns the circuit file NAME.CIR, with its device library, into a SPICE input deck\n"
        "for Berkeley SPICE, PSpice or ngspice, written as NAME.TR, .AD, .AC, .TA, .DC,\n"
        ".TD or .TDA beside the circuit. A dialect selects batch mode; without one, the\n"
        "one-screen form asks for the circuit, the analyses and the dialect (from a\n"
        "script: one answer per line). QLX.DAT, which names the data directory, is read from the\n"
        "working directory.\n"
        "\n"
        "  NAME     the circuit, optionally with a drive and directory; without a\n"
        "           directory it is looked for in the data directory\n"
        "  LETTERS  the analyses: T transient, A AC, D DC (T, AD, A, TA, D, TD, TDA)\n"
        "  DIALECT  1, spice or berkeley: Berkeley SPICE; 2 or pspice: PSpice;\n"
        "           3 or ngspice: ngspice\n",
    .own_options =
        "  -o FILE, --output=FILE   write the deck to FILE; '-' is standard output, and\n"
        "                           every message then goes to standard error\n",
    .exit_status =
        "Exit status: 0 when the deck was written or Q was answered, 1 after the I/O error\n"
        "message or when the form's input ended before the deck was written, 2 for a\n"
        "usage error (nothing is then read or written).\n",
    .max_arguments = 3,
    .too_many_hint = "",
    .output_option = true,
};

void put_line(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

// The heap. A large run keeps about 2 MB to its end, and every 4 KB page of it
// faulted in costs this machine class about 3 us, as much as the run spends on a
// hundred lines of the deck. So the heap is taken from the system in one large step
// and never given back during the run, and the 2 MB-aligned part of that step is
// offered to the kernel for huge pages (transparent huge pages, where the kernel has
// them): the run's heap then costs a fault or two. Nothing here changes what a
// program writes; where an assumption does not hold (another allocator, a heap that
// is not the break), the block below the boundary is simply not set aside.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The heap below the first 2 MB boundary of the step, set aside untouched so that
// what the run allocates next starts on the boundary; kept reachable to the end.
[[gnu::used]] void* heap_gap = nullptr;

void prepare_heap() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // a large buffer comes from the heap too
  mallopt(M_TRIM_THRESHOLD, 64 << 20);  // freed memory is not given back
  mallopt(M_TOP_PAD, 6 << 20);          // each growth asks for 6 MB more
  // One block larger than the heap's free top grows the heap now; freed, it joins
  // the free top again, which then runs from the block to the break.
  void* block = std::malloc(256 << 10);
  if (block == nullptr) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  std::free(block);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  if (end < start || end - start > (8 << 20)) return;  // not the break's heap
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = end & ~(kHugePage - 1);
  if (first >= last || madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0) return;
  // A block of n bytes takes n + 8 rounded up to 16, and the next block's data
  // follows 16 bytes after its start: this one ends where the boundary's block starts.
  if (first - start >= 64) heap_gap = std::malloc(first - start - 8);
}

// The run that ended, left to the system at exit (see main). Marked used so that
// the store, which nothing reads, stays: it is what keeps the memory reachable.
[[gnu::used]] const qlx::exporter::RunContext* finished_run = nullptr;

}  // namespace

int main(int argc, char** argv) {
  prepare_heap();
  auto parsed = qlx::platform::parse_command_line(kProgram, argc, argv);
  if (!parsed.run) return parsed.exit_status;
  const std::vector<std::string>& args = parsed.run->arguments;
  if (args.size() > 2 && !qlx::exporter::dialect_number(args[2])) {
    return qlx::platform::usage_error(
        kProgram, "unknown dialect '" + args[2] + "' (" + qlx::exporter::dialect_choices() + ")");
  }
  const std::string output = parsed.run->output.value_or("");
  if (parsed.run->output && output.empty()) return qlx::platform::usage_error(kProgram, "-o needs a file name");
  // The system's reasons and hints after a failure are written once the run, and with
  // it the form's screen, has ended: on a terminal they then stand below the screen.
  std::vector<std::string> reasons;
  try {
    auto ctx = std::make_unique<qlx::exporter::RunContext>();
    ctx->console = qlx::exporter::standard_console();
    ctx->console.reason = [&reasons](std::string_view text) { reasons.emplace_back(text); };
    ctx->output_file = output;
    if (output == qlx::platform::kStandardOutputName) {
      // Standard output carries the deck alone: messages and the form go to stderr.
      ctx->console.out = ctx->console.err;
      ctx->make_screen = [] {
        return std::make_unique<qlx::console::PlainScreen>(stderr, stderr, qlx::platform::kStdinFd);
      };
    }
    const int status = qlx::exporter::exit_status(qlx::exporter::run_veldrix(*ctx, args));
    ctx->end_files_and_screen();
    // The run's tables are many small blocks (a large run frees tens of thousands);
    // the system takes them back at once when the process ends, so they are not freed
    // one by one. The pointer keeps them reachable, which leak checkers accept.
    finished_run = ctx.release();
    for (const std::string& line : reasons) put_line(stderr, line);
    return status;
  } catch (const std::bad_alloc&) {
    std::fputs("veldrix: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veldrix: %s\n", e.what());
  }
  return 1;
}
