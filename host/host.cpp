#include "host/host.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/front_end.h"
#include "host/outputs/frame_outputs.h"
#include "host/outputs/key_recording.h"
#include "host/outputs/output_lock.h"
#include "host/player/live_player.h"
#include "host/real_time_of_day.h"
#include "host/run/option_values.h"
#include "host/run_session.h"
#include "host/screens.h"

namespace host {

namespace {

std::string Duration(std::uint64_t frames, platform::Tick ticks) {
  char text[96];
  std::snprintf(text, sizeof text, "%llu frames (%.3f s of virtual time)",
                static_cast<unsigned long long>(frames), platform::TicksToSeconds(ticks));
  return text;
}

// One line on stderr in one write, through stdio rather than the C++ library's streams, which
// the browser build leaves out. A closed stderr is no reason to fail the run: SIGPIPE is
// ignored and the line is simply lost.
void WriteErrorLine(const std::string& line) {
  const std::string whole = line + '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

// The run's last line on stderr, with what the outputs have to add.
void WriteEndLine(const std::string& prefix, const std::string& how,
                  const std::vector<std::string>& notes) {
  std::string line = prefix + how;
  for (const std::string& note : notes) line += "; " + note;
  WriteErrorLine(line);
}

// What the run leaves for its end: the session and the machine of its last start, the key
// events that entered it, and the program's exit code when it ended itself.
struct Outcome {
  KeyRecord record;
  std::vector<KeyEvent> keys_after_seek;  // the keys of a run started again by a seek back
  std::optional<RunSession> session;
  std::optional<platform::Machine> machine;
  std::optional<int> program_exit_code;
};

// A step finer than a frame has stopped the run after its operation: the front-end holds that
// state until the viewer goes on, which is a fresh run as a seek back is, or ends the run.
// What the front-end said, as the run's stop reason.
void StopAfterStep(FrontEnd::Status status, RunSession& session) {
  switch (status) {
    case FrontEnd::Status::kSeekBack:
      session.StoppedFor(StopReason::kSeekBack);
      return;
    case FrontEnd::Status::kClosed:
      session.StoppedFor(StopReason::kWindowClosed);
      return;
    case FrontEnd::Status::kDisplayLost:
      session.StoppedFor(StopReason::kDisplayLost);
      return;
    case FrontEnd::Status::kRunning:
      // Held until a stop signal came.
      session.StoppedFor(StopReason::kSignal, PendingStopSignal());
      return;
  }
}

// A seek back runs the program again from the start on a fresh machine, with the key events
// that entered before the frame sought; those after it are forgotten, as the run they
// belonged to is no longer the one shown.
void Play(const ProgramDescriptor& program, const HostOptions& options,
          const platform::MachineConfig& config, FrameOutputs& outputs, FrontEnd* front_end,
          Outcome& outcome) {
  const std::vector<KeyEvent>* keys = &options.keys;
  if (front_end != nullptr) {
    RunInputs inputs;
    inputs.program = program.name;
    inputs.entry = program.entry;
    inputs.config = config;
    inputs.smoke_pass_input = program.smoke_pass_input;
    front_end->Rerunnable(inputs, outcome.record);
  }
  for (;;) {
    outcome.machine.reset();
    outcome.session.emplace(outputs, front_end, *keys, options.frame_limit, outcome.record);
    outcome.machine.emplace(config, &*outcome.session);
    if (front_end != nullptr) front_end->Arm(*outcome.machine);
    bool stepped = false;
    try {
      program.entry(*outcome.machine);
      outcome.program_exit_code = 0;  // a program that returns ends as if with code 0
    } catch (const platform::ProgramExit& exit) {
      outcome.program_exit_code = exit.code;
    } catch (const platform::OperationStop&) {
      stepped = true;
    } catch (const platform::HostStop&) {
    }
    // Held here, in Play, which the browser build instruments for its waits.
    if (stepped) StopAfterStep(front_end->HoldStopped(*outcome.machine), *outcome.session);
    if (outcome.program_exit_code || outcome.session->stop_reason() != StopReason::kSeekBack) break;
    outcome.machine.reset();
    outcome.session.reset();
    outcome.keys_after_seek =
        KeysToSeekBack(outcome.record, options.keys, front_end->seek_back_target());
    keys = &outcome.keys_after_seek;
    outcome.record = KeyRecord();
  }
}

// The run's end: the last frame to the outputs and the screen, the screen given back, the
// recording and the last line; gives the exit code. Out of line, because it never waits: in
// the browser every function that can be on the stack at a wait is instrumented for asyncify
// whole, and compiled at its first call, before the first frame.
[[gnu::noinline]] int EndRun(const ProgramDescriptor& program, const HostOptions& options,
                             const platform::MachineConfig& config, FrameOutputs& outputs,
                             std::unique_ptr<FrontEnd> front_end, const std::string& console,
                             Outcome& outcome) {
  const std::string prefix = program.name + ": ";
  const std::optional<int>& program_exit_code = outcome.program_exit_code;
  RunSession& session = *outcome.session;
  const std::uint64_t frames = session.frames_taken();
  std::string output_error = session.output_error();
  if (program_exit_code) {
    const platform::Frame last = outcome.machine->CurrentFrame();
    if (output_error.empty()) output_error = outputs.Write(last);
    if (front_end) front_end->Finish(last);
  }
  // The screen is given back (a terminal to its own state) before the last lines are written.
  front_end.reset();
  std::fwrite(console.data(), 1, console.size(), stdout);
  std::fflush(stdout);
  if (std::string error = outputs.Close(); output_error.empty()) output_error = error;
  std::vector<std::string> notes = outputs.Notes();
  if (options.start_at_frame > 0 && options.start_at_frame >= frames) {
    notes.push_back("--start-at's frame " +
                    std::to_string(options.start_at_frame) + " was never reached");
  }
  if (options.record_keys_path) {
    std::vector<std::string> header =
        RecordingHeader(program.name, config.time_of_day_at_start, options);
    // A run the program did not end itself is replayed to the same last frame.
    if (!program_exit_code) header.back() += " --frames " + std::to_string(frames);
    const std::string text = outcome.record.Text(header);
    const KeyRecordingWritten written = WriteKeyRecording(*options.record_keys_path, text);
    if (!written.error.empty() && output_error.empty()) output_error = written.error;
    if (written.error.empty()) {
      notes.push_back(std::to_string(outcome.record.events().size()) + " key events recorded in " +
                      written.where);
    }
  }
  if (!output_error.empty()) {
    WriteErrorLine(prefix + output_error);
    return 1;
  }

  const std::string duration = Duration(frames, outcome.machine->now());
  if (program_exit_code) {
    WriteEndLine(
        prefix,
        "the program exited with code " + std::to_string(*program_exit_code) + " after " + duration,
        notes);
    return *program_exit_code;
  }
  switch (session.stop_reason()) {
    case StopReason::kWindowClosed:
      WriteEndLine(prefix, "the window was closed after " + duration, notes);
      return 0;
    case StopReason::kDisplayLost:
      WriteEndLine(prefix, "the display went away after " + duration, notes);
      return 1;
    case StopReason::kSignal:
      WriteEndLine(
          prefix,
          std::string("stopped by ") + StopSignalName(session.stop_signal()) + " after " + duration,
          notes);
      return EndForStopSignal(session.stop_signal());
    default:
      WriteEndLine(prefix, "stopped by the host after " + duration, notes);
      return 0;
  }
}

// A headless run goes as fast as it can and has no keyboard: with no limit and no key events,
// a program that ends only on a key would run on in silence until it is killed.
std::string EndlessRunRefusal(const ProgramDescriptor& program, const HostOptions& options) {
  if (!options.headless || options.frame_limit || !options.keys.empty()) return {};
  platform::MachineConfig config;
  config.conventional_memory_kib = options.memory_kib;
  config.heap_bytes = options.heap_bytes;
  if (program.ends_without_a_key && program.ends_without_a_key(config)) return {};
  return "--headless would never end: " + program.name +
         " ends only on a key; give --seconds S, --frames N or --keys (as in --seconds 10)";
}

}  // namespace

// The run, out of the guard below. Named after it, so that the browser build's list of the
// functions that may be on the stack at a wait (web/CMakeLists.txt) takes it in.
static int RunHostedProgramUnguarded(const ProgramDescriptor& program, int argc,
                                     const char* const* argv) {
  auto parsed = ReadProcessCommandLine(program.name, program.summary, argc, argv);
  if (const int* exit_code = std::get_if<int>(&parsed)) return *exit_code;
  const HostOptions& options = std::get<HostOptions>(parsed);
  const std::string prefix = program.name + ": ";
  if (std::string refusal = EndlessRunRefusal(program, options); !refusal.empty()) {
    WriteErrorLine(prefix + refusal);
    return 2;
  }
  if (options.check_only) return 0;

  // Every output is this run's alone before anything is shown or written.
  OutputLocks locks;
  if (const OutputLockResult held = HoldRunOutputs(options, locks); !held.error.empty()) {
    WriteErrorLine(prefix + held.error);
    return held.exit_code;
  }

  // A live run is the player, showing it on the screen asked for.
  std::unique_ptr<FrontEnd> front_end;
  if (!options.headless) {
    ScreenOpenResult screen = options.terminal ? OpenTerminalScreen(program.name, options)
                                               : OpenWindowScreen(program.name, options);
    if (!screen.screen) {
      WriteErrorLine(prefix + screen.error);
      return 1;
    }
    front_end = std::make_unique<LivePlayer>(program.name, options, std::move(screen.screen));
  }

  if (options.record_keys_path) {
    if (std::string error = CheckKeyRecordingPath(*options.record_keys_path); !error.empty()) {
      WriteErrorLine(prefix + error);
      return 1;
    }
  }
  FrameOutputs outputs;
  outputs.NamePhasesOf(program.name);
  if (std::string error = outputs.Open(options); !error.empty()) {
    WriteErrorLine(prefix + error);
    return 1;
  }

  platform::MachineConfig config;
  config.costs = platform::CostTable::Default().ScaledBy(options.speed);
  config.conventional_memory_kib = options.memory_kib;
  config.heap_bytes = options.heap_bytes;
  config.time_of_day_at_start = options.time_of_day ? *options.time_of_day : RealTimeOfDay();
  // The program's own blocks are watched for what shows them: --events, and a live screen
  // whose inspector may be opened. A plain headless run does without.
  config.watch_blocks = options.events_path.has_value() || front_end != nullptr;
  // The terminal front-end draws where standard output goes: the console's lines (a run-time
  // error's) wait until it has given the terminal back.
  std::string console;
  if (options.terminal) config.standard_output = &console;
  if (front_end) front_end->Starting(config.time_of_day_at_start);

  Outcome outcome;
  Play(program, options, config, outputs, front_end.get(), outcome);
  std::fflush(stdout);
  return EndRun(program, options, config, outputs, std::move(front_end), console, outcome);
}

int RunHostedProgram(const ProgramDescriptor& program, int argc, const char* const* argv) {
  // Before anything can be written: a closed terminal or stderr must not kill the run.
  InstallStopSignalHandlers();
  try {
    return RunHostedProgramUnguarded(program, argc, argv);
  } catch (const std::bad_alloc&) {
    // Whatever asked (a key file's events, an output's buffer, the inspector's history), the
    // run cannot go on; its outputs were finished on the way here, as on any other ending. The
    // line is written without asking for more memory.
    std::fputs(program.name.c_str(), stderr);
    std::fputs(": out of memory: the host could not have the memory it asked for\n", stderr);
    std::fflush(stderr);
    return 1;
  }
}

}  // namespace host
