// The writing stage of a converter run: a second thread that writes the converted
// circuits' files and prints their console lines, in the order the run hands them over,
// while the run's own thread reads and converts the next circuits.
//
// The run hands over one job per circuit: the lines the circuit printed while it was
// read and converted (held, see HeldLines), then the file to write. The stage prints a
// job's lines, writes its file and prints a write failure before it takes the next job,
// so the console reads as if each circuit were written before the next one was read.
// The two threads share nothing but the jobs, and a job belongs to one thread at a time:
// the run's from next_job() to hand_over(), the stage's from then until it is done.
//
// Only the stage's thread creates output files (AtomicFile's temporary names come from
// one generator), and while it runs the fatal signals are taken on that thread alone:
// the handler that removes the temporary files then runs where they are made, as in a
// program of one thread, and no new one is made between its removal and the end.
#pragma once

#include <signal.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "converter/run_context.h"
#include "formats/circuit_file.h"

namespace qlx::converter {

// One circuit for the writing stage: its lines, then the file (when `write` is set).
struct CircuitJob {
  HeldLines lines;
  bool write = false;
  std::string output_name;
  formats::CircuitFileWriter text;  // the file's bytes; the buffer is kept from job to job
};

class WriteStage {
 public:
  // Starts the thread, which prints to `console`'s streams: the caller prints nothing
  // itself until finish().
  explicit WriteStage(const Console& console);
  // A job being filled is handed over with its lines only (a conversion that threw),
  // then the stage is finished; a failure of the thread is then not passed on.
  ~WriteStage();
  WriteStage(const WriteStage&) = delete;
  WriteStage& operator=(const WriteStage&) = delete;

  // The job to fill next, emptied (no lines, no file); waits while every job is with
  // the thread. Throws what the thread threw, when it stopped on an exception.
  CircuitJob& next_job();
  // Passes the job from next_job() to the thread.
  void hand_over();
  // Waits until every job handed over is printed and written, and ends the thread.
  // True when every file was written; throws what the thread threw.
  bool finish();

 private:
  static constexpr std::size_t kJobs = 4;
  void write_jobs();                 // the thread
  bool print_and_write(CircuitJob& job) const;
  [[noreturn]] void pass_on_failure();  // joins the stopped thread and rethrows

  Console console_;
  std::array<CircuitJob, kJobs> jobs_;
  bool filling_ = false;  // the run's thread holds jobs_[handed_ % kJobs]
  // Guarded by mutex_: jobs handed over and jobs done (job n is jobs_[n % kJobs]).
  std::mutex mutex_;
  std::condition_variable job_ready_;
  std::condition_variable job_done_;
  std::size_t handed_ = 0;
  std::size_t done_ = 0;
  bool closing_ = false;
  bool write_failed_ = false;
  std::exception_ptr thrown_;
  sigset_t run_signal_mask_{};  // the run's thread's, given back at finish()
  std::thread thread_;
};

}  // namespace qlx::converter
