/*
 * Lists the run's options and turns their text into HostOptions. Options with a value first land
 * as text in RunValues, while flags set HostOptions directly. When --keys names a file, its events
 * and recorded options are merged in next, filling only what the command line left open. CheckRun
 * must come after that merge, so that given and recorded values meet the same limits. The checks
 * return the line that refuses a value, or an empty string when there is nothing to refuse.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "host/cli/key_file.h"
#include "host/cli/option_groups.h"
#include "host/run/option_values.h"
#include "host/stop_signals.h"
#include "platform/clock.h"

namespace host {

namespace {

// These limits are used both by the checks and by the help text below, so changing one here keeps
// the two in step.
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 100.0;
constexpr std::uint64_t kMaxMemoryKib = 640;
constexpr std::uint64_t kMaxHeapBytes = 16 * 1024 * 1024;

// Whole seconds, so that every --seconds refused is more than this.
std::uint64_t LongestRunSeconds() {
  return static_cast<std::uint64_t>(static_cast<double>(kLastFrame + 1) /
                                    platform::kFramesPerSecond);
}

// --seconds as a frame limit, the smaller one where --frames gave one too.
std::string CheckSeconds(const std::string& seconds, HostOptions& options) {
  // Seconds become frames by rounding down. The tiny amount added first keeps a product that lands
  // a hair under a whole number, such as 139.9999999999, from losing a frame: it counts as 140.
  double value = 0;
  const std::string head = "--seconds: " + Quoted(seconds);
  const NumberText read = ParseDecimal(seconds, value);
  if (read == NumberText::kNotANumber) return head + " is not a number of seconds like 10 or 2.5";
  if (read == NumberText::kNegative) return head + ": a time cannot be negative";
  // The frame count is checked as a double, before it becomes an integer that could not hold it.
  const double from_seconds = std::floor(value * platform::kFramesPerSecond + 1e-9);
  // Written as a negated <= so that a value that compares with nothing (NaN) is refused too, and
  // the cast below only sees counts that fit.
  if (read == NumberText::kTooLarge || !(from_seconds <= static_cast<double>(kLastFrame + 1))) {
    return head + " is more than " + std::to_string(LongestRunSeconds()) +
           " seconds, the longest run";
  }
  const auto limit = static_cast<std::uint64_t>(from_seconds);
  // Relies on --frames having been stored already. With --frames 100 and seconds that come to 700
  // frames, the limit stays 100.
  options.frame_limit = options.frame_limit ? std::min(*options.frame_limit, limit) : limit;
  return {};
}

// Parses straight into the caller's value, so the returned string, not the value, tells whether
// the speed may be used.
std::string CheckSpeed(const std::string& speed, double& value) {
  const std::string head = "--speed: " + Quoted(speed);
  const NumberText read = ParseDecimal(speed, value);
  if (read == NumberText::kNotANumber) return head + " is not a number like 2 or 0.5";
  // Negative and too large numbers have no message of their own here and get the range. Both ends
  // are allowed: 0.01 and 100 pass, 0.005 is refused.
  if (read != NumberText::kOk || value < kMinSpeed || value > kMaxSpeed) {
    return head + " is not in the range " + PlainDecimal(kMinSpeed) + " to " +
           PlainDecimal(kMaxSpeed);
  }
  return {};
}

}  // namespace

// The entries are bound to fields of `run` and `options`. Values stay unjudged text, because a
// recording may still add some and CheckRun has to see them all.
std::vector<OptionEntry> RunOptionEntries(RunValues& run, HostOptions& options) {
  return {
      Flag("--headless", options.headless, "No window and no sleeping: run in virtual time"),
      Value("--frames", "N", run.frames,
            "Stop after N frames, at most " + std::to_string(kLastFrame + 1)),
      Value("--seconds", "S", run.seconds,
            "Stop after S seconds of virtual time, at most " + std::to_string(LongestRunSeconds())),
      Value("--keys", "LIST|@FILE", run.keys,
            "Key events at virtual times, comma-separated: esc@2.5 (pressed, released a frame "
            "later), esc:down@2, esc:up@3.2, space@140f (frames); @FILE reads them from FILE, one "
            "or more a line, # starting a comment, at most " +
                std::to_string(kMaxKeyFileBytes >> 20) + " MiB and " +
                std::to_string(kMaxKeyEvents) +
                " events (a tap is two). A recording's --time, --speed, --memory, --heap and "
                "--frames apply unless given here"),
      Value("--time", "HH:MM:SS.hh", run.time,
            "Time of day the machine reports, HH:MM:SS or HH:MM:SS.hh (default: the real time)"),
      Value("--memory", "KIB", run.memory,
            "Conventional memory for DOS in KiB, 0 to " + std::to_string(kMaxMemoryKib) +
                " (default " + std::to_string(platform::kDefaultConventionalMemoryKib) + ")"),
      Value("--heap", "BYTES", run.heap,
            "Run-time heap size in bytes, 0 to " + std::to_string(kMaxHeapBytes) + " (default " +
                std::to_string(platform::kDefaultHeapBytes) + ")"),
      Value("--speed", "F", run.speed,
            "Machine speed: scales the whole cost table (2 = twice as fast), " +
                PlainDecimal(kMinSpeed) + " to " + PlainDecimal(kMaxSpeed) + " (default 1)"),
      Value("--start-at", "T", run.start_at,
            "Live: run without sleeping up to T (seconds, or frames as 140f), then play live"),
      Flag("--paused", options.window.start_paused,
           "Live: start paused, at the first frame played live"),
      Flag("--check-options", options.check_only,
           "Judge the other options and end at once: exit code 0 when a run would start with "
           "them (the outputs' places judged as the run meets them: writable, of the right "
           "kind, held by no other run), 2 and the line that refuses them when not. Nothing is "
           "run, shown or written"),
  };
}

// Handles only --keys @FILE; a list written out on the command line is left for CheckRunValues to
// parse. Call it once all words are read, since TakeRecording has to know which options were
// given, and before CheckRun.
std::string ReadRecording(RunValues& run, HostOptions& options) {
  if (!run.keys || !run.keys->starts_with('@')) return {};
  run.keys_from_file = true;
  const std::string path = run.keys->substr(1);
  if (path.empty()) return "--keys: '@' names no file";
  options.keys_file = path;
  KeyFileRead read = ReadKeyFile(path);
  // A signal during the read is passed on in run.stop_signal, which sets this ending apart from a
  // file that could not be read. It is looked at first, so the message then speaks of the signal.
  if (read.stop_signal != 0) {
    run.stop_signal = read.stop_signal;
    return std::string("stopped by ") + StopSignalName(read.stop_signal) + " while reading " +
           ShownPath(path) + " for --keys";
  }
  if (!read.error.empty()) return "--keys: " + read.error;
  return TakeRecording(run, options, std::move(read.parse), "--keys " + ShownPath(path) + ": ");
}

// Shared by ReadRecording and ReadPageWords, which gets its recording already parsed. `where`
// leads each message about the recording, including those CheckRun makes later through
// recorded_at. Recorded values are only copied here, not judged.
std::string TakeRecording(RunValues& run, HostOptions& options, KeyScriptParse parse,
                          const std::string& where) {
  // Set here as well because the page does not come through ReadRecording. Without it
  // CheckRunValues would parse the "@NAME" text as a list of keys.
  run.keys_from_file = true;
  if (!parse.error.empty()) return where + parse.error;
  options.keys = std::move(parse.events);
  // The first value of an option stands, as on a command line read by the desktop.
  for (const RecordedOption& recorded : parse.run_options) {
    const std::string& name = recorded.name;
    // Options a recording may bring, each with the field it fills. Any other name gives null and
    // is passed over without a message.
    std::optional<std::string>* const option = name == "--time"     ? &run.time
                                               : name == "--speed"  ? &run.speed
                                               : name == "--memory" ? &run.memory
                                               : name == "--heap"   ? &run.heap
                                               : name == "--frames" ? &run.frames
                                                                    : nullptr;
    // A recorded --frames also gives way to a given --seconds. Otherwise CheckSeconds would keep
    // the smaller limit: a recording of 300 frames would cut short a run whose seconds come to
    // 700.
    if (option == nullptr || *option || (name == "--frames" && run.seconds)) continue;
    *option = recorded.value;
    // A value the file brought is refused as its events are: by the file and the line.
    run.recorded_at.emplace_back(name, where + "line " + std::to_string(recorded.line) + ": ");
  }
  return {};
}

namespace {

// The run's values, each refusal led by the option it is about.
std::string CheckRunValues(const RunValues& run, HostOptions& options) {
  // Scratch for the whole-number checks; it is copied to an option only after its check has
  // passed.
  std::uint64_t number = 0;
  if (run.frames) {
    // Frames are numbered from 0, so a count can be one more than the last frame's number.
    const WholeNumberRange limits{0, kLastFrame + 1, " frames, the longest run",
                                  "a count of frames"};
    if (auto error = CheckWholeNumber("--frames", *run.frames, limits, number); !error.empty()) {
      return error;
    }
    options.frame_limit = number;
  }
  // Has to follow --frames, whose limit CheckSeconds compares with its own.
  if (run.seconds) {
    if (auto error = CheckSeconds(*run.seconds, options); !error.empty()) return error;
  }
  // Keys from a file are in options.keys already, put there by TakeRecording.
  if (run.keys && !run.keys_from_file) {
    KeyScriptParse parsed = ParseKeyScript(*run.keys);
    if (!parsed.error.empty()) return "--keys: " + parsed.error;
    options.keys = std::move(parsed.events);
  }
  if (run.start_at) {
    const std::string head = "--start-at: " + Quoted(*run.start_at);
    switch (ParseVirtualTime(*run.start_at, options.start_at_frame)) {
      case TimeText::kOk:
        break;
      case TimeText::kMalformed:
        return head + " is not seconds (2.5) or frames (140f)";
      case TimeText::kTooLate:
        return head + " is past frame " + std::to_string(kLastFrame) + ", the last a run can reach";
    }
  }
  if (run.time) {
    options.time_of_day = ParseTimeOfDay(*run.time);
    if (!options.time_of_day) {
      return "--time: " + Quoted(*run.time) + " is not a time of day HH:MM:SS or HH:MM:SS.hh";
    }
  }
  if (run.memory) {
    const WholeNumberRange limits{0, kMaxMemoryKib, " KiB", "an amount of memory"};
    if (auto error = CheckWholeNumber("--memory", *run.memory, limits, number); !error.empty()) {
      return error;
    }
    // The range check makes this narrowing harmless: 640 fits easily, as does the heap's largest
    // size, 16,777,216, further down.
    options.memory_kib = static_cast<std::uint32_t>(number);
  }
  if (run.heap) {
    const WholeNumberRange limits{0, kMaxHeapBytes, " bytes", "a heap size"};
    if (auto error = CheckWholeNumber("--heap", *run.heap, limits, number); !error.empty()) {
      return error;
    }
    options.heap_bytes = static_cast<std::uint32_t>(number);
  }
  if (run.speed) return CheckSpeed(*run.speed, options.speed);
  return {};
}

}  // namespace

// The checks stop at the first refusal, so `options` may be partly filled when one is returned.
std::string CheckRun(const RunValues& run, HostOptions& options) {
  std::string refusal = CheckRunValues(run, options);
  if (refusal.empty()) return refusal;
  // The option the refusal is about leads it, after the recording's place when it came from one.
  for (const auto& [name, where] : run.recorded_at) {
    if (refusal.starts_with(name + ":")) return where + refusal;
  }
  return refusal;
}

}  // namespace host
