/*
 * Runs a program's entry function on its own machine and turns what the machine hands over into
 * plain data that outlives it. RunProgram wires a sink and two console strings into the machine,
 * then calls the entry. During the run the sink copies frames through Record and feeds in the
 * scheduled key bytes. However the run ends, by return or by one of the three caught exceptions,
 * the closing state is read from the machine before it is destroyed.
 */
#include "tests/support/program_run.h"

#include <string>
#include <utility>

namespace testing_support {

namespace {

RecordedFrame Record(const platform::Frame& frame, bool keep_picture, bool keep_runs) {
  RecordedFrame recorded;
  recorded.number = frame.number;
  recorded.tick = frame.tick;
  recorded.operations = frame.operations;
  recorded.mode = frame.mode;
  recorded.palette = frame.palette;
  // Without events, the counts, ticks, runs and blocks keep their zero defaults.
  if (const platform::FrameEvents* events = frame.events) {
    recorded.counts = events->counts;
    recorded.work_ticks = events->work_ticks();
    recorded.wait_ticks = events->wait_ticks;
    recorded.runs = events->run_count;
    recorded.capped = events->capped;
    recorded.dac_written = events->dac_written;
    recorded.blocks = events->blocks;
    recorded.block_count = events->block_count;
    if (keep_runs) recorded.run_list.assign(events->run_list().begin(), events->run_list().end());
  }
  if (keep_picture) recorded.video.assign(frame.video_memory.begin(), frame.video_memory.end());
  return recorded;
}

class RecordingSink : public platform::FrameSink {
 public:
  RecordingSink(const ProgramRunOptions& options, ProgramRun& run) : options_(options), run_(run) {}

  Next OnFrame(const platform::Frame& frame, platform::Keyboard& keyboard) override {
    // The limit is exclusive and tested before recording: with max_frames 400, frame 399 can be
    // kept but 400 is not, and keys set for 400 are never sent.
    if (frame.number >= options_.max_frames) return Next::kStop;
    // Both ends are inclusive; a frame outside them is still recorded, but with an empty video.
    const bool keep = frame.number >= options_.keep_first && frame.number <= options_.keep_last;
    run_.frames.push_back(Record(frame, keep, options_.keep_runs));
    for (const KeyAtFrame& key : options_.keys) {
      if (key.frame != frame.number) continue;
      for (const std::uint8_t byte : key.bytes) keyboard.ReceiveScanCode(byte);
    }
    return Next::kContinue;
  }

 private:
  // Both are references, so the options and the run must outlive the sink.
  const ProgramRunOptions& options_;
  ProgramRun& run_;
};

}  // namespace

ProgramRun RunProgram(ProgramEntry entry, const ProgramRunOptions& options) {
  ProgramRun run;
  std::string out, err;
  // A copy, so the caller's options stay as they were; console pointers set there are replaced by
  // the local strings.
  platform::MachineConfig config = options.config;
  config.standard_output = &out;
  config.standard_error = &err;
  RecordingSink sink(options, run);
  platform::Machine machine(config, &sink);
  if (options.before_run) options.before_run(machine);
  try {
    entry(machine);
    // Reached only when the entry returns normally, which counts as exit code 0.
    run.exit_code = 0;
  } catch (const platform::ProgramExit& exit) {
    run.exit_code = exit.code;
  } catch (const platform::OperationStop& stop) {
    // exit_code stays empty here, as it does after a HostStop, which leaves stopped_at empty too.
    run.stopped_at = stop.operation;
  } catch (const platform::HostStop&) {
  }
  run.operations = machine.operations();
  for (const platform::WatchedBlock& block : machine.blocks()) {
    run.final_blocks.emplace_back(block.bytes.begin(), block.bytes.end());
  }
  // The picture is kept whatever keep_first and keep_last say.
  run.final_frame = Record(machine.CurrentFrame(), true, options.keep_runs);
  run.counts = machine.counts();
  run.end_tick = machine.now();
  run.console_out = std::move(out);
  run.console_err = std::move(err);
  return run;
}

}  // namespace testing_support
