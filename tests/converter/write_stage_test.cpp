#include "converter/write_stage.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_failure.h"
#include "tests/support/temp_dir.h"

namespace qlx::converter {
namespace {

namespace fs = std::filesystem;
using Stream = HeldLines::Stream;

// The three streams of a console in one, so that the order across them shows.
struct OneStream {
  std::ostringstream all;
  Console console{&all, &all, &all};
};

TEST(HeldLines, PrintedToTheirStreamsInOrder) {
  std::ostringstream out, err, reasons;
  Console console{&out, &err, &reasons};
  HeldLines lines;
  lines.add(Stream::kOut, "one");
  lines.add(Stream::kErr, "two");
  lines.add(Stream::kErr, "");
  lines.add(Stream::kReasons, "three");
  lines.add(Stream::kOut, "four");
  console.print(lines);
  EXPECT_EQ(out.str(), "one\nfour\n");
  EXPECT_EQ(err.str(), "two\n\n");
  EXPECT_EQ(reasons.str(), "three\n");

  // A console without a reasons stream drops those lines, as it does when printing.
  std::ostringstream all;
  Console no_reasons{&all, &all};
  no_reasons.print(lines);
  EXPECT_EQ(all.str(), "one\ntwo\n\nfour\n");

  // A holding console keeps a failure's reason, looked up when the failure is told.
  HeldLines held;
  Console holding{&all, &all, &all, &held};
  qlx::testing::TempDir dir;
  const std::string missing = dir.prefix() + "NONE/X.NET";
  platform::record_file_failure(missing, dir / "NONE/X.NET", ENOENT);
  holding.failure("Can't read file X", missing);
  holding.progress("next");
  platform::clear_file_failure(missing);
  ASSERT_EQ(held.ends.size(), 3u);
  EXPECT_EQ(held.ends[1].first, Stream::kReasons);
  all.str("");
  no_reasons.print(held);
  EXPECT_EQ(all.str(), "Can't read file X\nnext\n");
}

// More jobs than the queue holds, each with its lines, some with a file: the lines and
// the write failures come out in the order of the jobs, every file is written whole.
TEST(WriteStage, LinesFilesAndFailuresInTheOrderHandedOver) {
  qlx::testing::TempDir dir;
  struct Job {
    std::vector<std::pair<Stream, std::string>> lines;
    std::string file;  // relative to dir; empty: no file
    std::string library;  // the name the file's text starts with
  };
  const std::vector<Job> jobs = {
      {{{Stream::kOut, "A -> A.CIR"}}, "A.CIR", "FIRST"},
      {{{Stream::kErr, "Can't read file B"}}, "", ""},
      {{{Stream::kOut, "C -> NONE/C.CIR"}, {Stream::kErr, "Warning C"}}, "NONE/C.CIR", "LOST"},
      {{{Stream::kOut, "D -> D.CIR"}}, "D.CIR", std::string(70000, 'D')},
      {{}, "E.CIR", ""},
      {{{Stream::kOut, "F -> F.CIR"}}, "F.CIR", "SIXTH"},
      {{{Stream::kErr, "last"}}, "", ""},
  };
  OneStream s;
  std::string expected;
  std::vector<std::string> texts;  // each job's file text as handed over
  bool all_written = true;
  {
    WriteStage stage(s.console);
    for (const Job& j : jobs) {
      CircuitJob& job = stage.next_job();
      EXPECT_TRUE(job.lines.ends.empty());
      EXPECT_FALSE(job.write);
      for (const auto& [stream, text] : j.lines) {
        job.lines.add(stream, text);
        expected += text + "\n";
      }
      job.write = !j.file.empty();
      job.output_name = dir.prefix() + j.file;
      job.text.start(j.library);
      texts.emplace_back(job.text.text());
      if (j.file.starts_with("NONE/")) {
        expected += "Can't write file " + job.output_name + "\n";
        expected += ": " + (dir / j.file).generic_string() + ": No such file or directory\n";
      }
      stage.hand_over();
    }
    all_written = stage.finish();
  }
  EXPECT_FALSE(all_written);
  EXPECT_EQ(s.all.str(), expected);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].file.empty() || jobs[i].file.starts_with("NONE/")) continue;
    SCOPED_TRACE(jobs[i].file);
    EXPECT_EQ(dir.read(jobs[i].file), texts[i]);
  }
  EXPECT_FALSE(dir.exists("NONE"));
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST(WriteStage, EveryFileWrittenGivesTrue) {
  qlx::testing::TempDir dir;
  OneStream s;
  WriteStage stage(s.console);
  for (int i = 0; i < 9; ++i) {
    CircuitJob& job = stage.next_job();
    job.write = true;
    job.output_name = dir.prefix() + "F" + std::to_string(i) + ".CIR";
    job.text.start("L");
    stage.hand_over();
  }
  EXPECT_TRUE(stage.finish());
  EXPECT_TRUE(dir.exists("F8.CIR"));
  EXPECT_EQ(s.all.str(), "");
}

// While the stage runs the run's thread leaves the fatal signals to the stage's thread;
// finish() gives it back the mask it had.
TEST(WriteStage, RunThreadBlocksTheFatalSignalsUntilFinish) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  OneStream s;
  WriteStage stage(s.console);
  sigset_t during;
  pthread_sigmask(SIG_SETMASK, nullptr, &during);
  stage.finish();
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    EXPECT_TRUE(sigismember(&during, signal_number));
    EXPECT_EQ(sigismember(&after, signal_number), sigismember(&before, signal_number));
  }
}

// A stream that fails every write, and throws for it.
struct ThrowingStream : std::ostream {
  struct Refusing : std::streambuf {
  } refusing;
  ThrowingStream() : std::ostream(&refusing) { exceptions(std::ios::badbit); }
};

// What the writing thread throws ends the run where it happened: nothing after it is
// printed or written, and the run's thread gets the exception.
TEST(WriteStage, ExceptionOfTheWritingThreadReachesTheRun) {
  qlx::testing::TempDir dir;
  ThrowingStream out;
  Console console{&out, &out};
  WriteStage stage(console);
  bool thrown = false;
  try {
    for (int i = 0; i < 20; ++i) {
      CircuitJob& job = stage.next_job();
      job.lines.add(Stream::kOut, "progress");
      job.write = true;
      job.output_name = dir.prefix() + "F" + std::to_string(i) + ".CIR";
      job.text.start("L");
      stage.hand_over();
    }
    stage.finish();
  } catch (const std::ios_base::failure&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A conversion that throws leaves its job half filled: its lines are still printed
// after those before it, and its file is not written.
TEST(WriteStage, JobBeingFilledWhenTheRunThrowsPrintsItsLines) {
  qlx::testing::TempDir dir;
  OneStream s;
  try {
    WriteStage stage(s.console);
    CircuitJob& first = stage.next_job();
    first.lines.add(Stream::kOut, "A -> A.CIR");
    stage.hand_over();
    CircuitJob& second = stage.next_job();
    second.lines.add(Stream::kOut, "B -> B.CIR");
    second.write = true;
    second.output_name = dir.prefix() + "B.CIR";
    throw std::runtime_error("conversion failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(s.all.str(), "A -> A.CIR\nB -> B.CIR\n");
  EXPECT_FALSE(dir.exists("B.CIR"));
}

}  // namespace
}  // namespace qlx::converter
