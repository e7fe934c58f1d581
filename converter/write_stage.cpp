#include "converter/write_stage.h"

#include <pthread.h>

#include <utility>

#include "converter/messages.h"
#include "platform/atomic_file.h"
#include "platform/fatal_signal.h"

namespace qlx::converter {

WriteStage::WriteStage(const Console& console) : console_(console) {
  console_.held = nullptr;
  // The run's thread blocks the signals until finish(); the stage's thread starts so
  // and takes the mask the run's thread had.
  const sigset_t fatal = platform::fatal_signal_set();
  pthread_sigmask(SIG_BLOCK, &fatal, &run_signal_mask_);
  try {
    thread_ = std::thread([this] {
      pthread_sigmask(SIG_SETMASK, &run_signal_mask_, nullptr);
      write_jobs();
    });
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &run_signal_mask_, nullptr);
    throw;
  }
}

WriteStage::~WriteStage() {
  if (filling_) {
    jobs_[handed_ % kJobs].write = false;
    hand_over();
  }
  try {
    finish();
  } catch (...) {
    // The run is already ending on an exception of its own.
  }
}

CircuitJob& WriteStage::next_job() {
  {
    std::unique_lock lock(mutex_);
    // With every job taken the run waits until half of them are done and then fills
    // those in a row: the threads wake each other once per half queue, not per job.
    if (handed_ - done_ == kJobs) job_done_.wait(lock, [this] { return handed_ - done_ <= kJobs / 2 || thrown_; });
    if (!thrown_) {
      CircuitJob& job = jobs_[handed_ % kJobs];
      filling_ = true;
      job.lines.clear();
      job.write = false;
      return job;
    }
  }
  pass_on_failure();
}

void WriteStage::hand_over() {
  {
    const std::lock_guard lock(mutex_);
    ++handed_;
    filling_ = false;
  }
  job_ready_.notify_one();
}

bool WriteStage::finish() {
  if (thread_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    job_ready_.notify_one();
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &run_signal_mask_, nullptr);
  }
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  return !write_failed_;
}

void WriteStage::pass_on_failure() {
  thread_.join();
  pthread_sigmask(SIG_SETMASK, &run_signal_mask_, nullptr);
  std::rethrow_exception(std::exchange(thrown_, nullptr));
}

void WriteStage::write_jobs() {
  std::unique_lock lock(mutex_);
  for (;;) {
    job_ready_.wait(lock, [this] { return done_ < handed_ || closing_; });
    if (done_ == handed_) return;  // closing, and every job is done
    CircuitJob& job = jobs_[done_ % kJobs];
    lock.unlock();
    bool written = true;
    try {
      written = print_and_write(job);
    } catch (...) {
      // Nothing more is printed or written: the run stops here, as it would have on
      // one thread.
      lock.lock();
      thrown_ = std::current_exception();
      job_done_.notify_one();
      return;
    }
    lock.lock();
    if (!written) write_failed_ = true;
    ++done_;
    if (handed_ - done_ == kJobs / 2) job_done_.notify_one();
  }
}

bool WriteStage::print_and_write(CircuitJob& job) const {
  console_.print(job.lines);
  if (!job.write || platform::write_whole_file(job.output_name, job.text.text())) return true;
  console_.failure(std::string(msg::kCantWrite) + job.output_name, job.output_name);
  return false;
}

}  // namespace qlx::converter
