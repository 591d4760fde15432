// The command line's options in the groups the README's tables have: the run, the outputs, the
// window and the terminal. Each group offers its options bound to values of its own, and checks
// and converts those values into HostOptions after parsing, giving the line that refuses them
// or an empty one. Only the command line's own files include this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/cli/key_script.h"
#include "host/cli/options.h"

namespace host {

// One option as --help shows it and CLI11 binds it. A value is taken as text and checked by its
// group afterwards, so that each refusal is one line of ours and a value given empty is refused
// rather than dropped.
struct OptionEntry {
  std::string name;
  std::string value_name;  // how the help names the value: N, FILE; empty for a flag
  std::string help;
  std::variant<bool*, std::optional<std::string>*> bound;
  bool value_after_equals_only = false;  // and may be left out
};

OptionEntry Flag(std::string name, bool& given, std::string help);
OptionEntry Value(std::string name, std::string value_name, std::optional<std::string>& value,
                  std::string help);
OptionEntry ValueAfterEquals(std::string name, std::string value_name,
                             std::optional<std::string>& value, std::string help);

struct WholeNumberRange {
  std::uint64_t min;
  std::uint64_t max;
  const char* unit;  // after the limits in messages: " KiB"
  const char* what;  // "a heap size"
};

// The value of a whole-number option, or the line that refuses it.
std::string CheckWholeNumber(const std::string& option, const std::string& text,
                             const WholeNumberRange& range, std::uint64_t& value);

// The run: how long, with which keys, on what machine, and how a live run starts. Its flags
// (--headless, --paused) are bound to HostOptions itself.
struct RunValues {
  std::optional<std::string> frames, seconds, keys, time, memory, heap, speed, start_at;
  bool keys_from_file = false;  // --keys @FILE, whose events ReadRecording has taken
  // The values a recording brought, each with where it stands ("--keys 'r.txt': line 2: ").
  std::vector<std::pair<std::string, std::string>> recorded_at;
  int stop_signal = 0;  // a stop signal ended the reading of the key file
};

std::vector<OptionEntry> RunOptionEntries(RunValues& run, HostOptions& options);
// --keys @FILE: the file's events, and the options of the run it recorded wherever the command
// line leaves them out, so that CheckRun judges those as if they had been given, naming the
// file and the line of any it refuses. A stop signal during the reading sets `stop_signal`.
std::string ReadRecording(RunValues& run, HostOptions& options);
// A recording's events and options already parsed (the page's, fed to it in pieces), taken as
// ReadRecording takes a file's; `where` leads a refusal ("--keys 'r.keys': ").
std::string TakeRecording(RunValues& run, HostOptions& options, KeyScriptParse parse,
                          const std::string& where);
std::string CheckRun(const RunValues& run, HostOptions& options);

// The outputs: the frame files, the video, the keys recorded and the screenshots.
struct OutputValues {
  std::optional<std::string> dump_dir, png_dir, video_path, video_quality, video_size, events_path,
      frame_range, record_keys, screenshot_dir;
};

std::vector<OptionEntry> OutputOptionEntries(OutputValues& outputs);
// All but --dump-frames, which is judged last of all the options; after the window's size,
// whose --no-aspect the video's size takes.
std::string CheckOutputFiles(const OutputValues& outputs, HostOptions& options);
std::string CheckOutputFrames(const OutputValues& outputs, HostOptions& options);

// The window: its size, its picture's shape and look, and how it draws. Its flags are bound to
// WindowOptions itself.
struct WindowValues {
  std::optional<std::string> scale, renderer;
  bool square_pixels = false;  // --no-aspect
};

std::vector<OptionEntry> WindowOptionEntries(WindowValues& window, WindowOptions& options);
// --scale and --no-aspect, judged before the outputs; --renderer is judged after them.
std::string CheckWindowSize(const WindowValues& window, WindowOptions& options);
std::string CheckWindowRenderer(const WindowValues& window, WindowOptions& options);
// The first of the window's own options that the command line gave (the screenshots among
// them), or null: the terminal and a headless run refuse them alike.
const char* GivenWindowOption(const WindowValues& window, const OutputValues& outputs,
                              const HostOptions& options);
// Refuses --headless beside the window's options and those of a live run.
std::string CheckHeadless(const RunValues& run, const WindowValues& window,
                          const OutputValues& outputs, const HostOptions& options);

// The terminal, for a live run in it instead of a window.
struct TerminalValues {
  std::optional<std::string> request;  // empty: --terminal without a value
  std::optional<std::string> rate;
};

// Whether `word`, after an option whose value may be left out, is that value.
bool IsOptionalValueWord(std::string_view option, std::string_view word);

std::vector<OptionEntry> TerminalOptionEntries(TerminalValues& terminal);
// The outputs of a run are judged as the run will meet them: the files (--record-keys, --video,
// --events) neither are nor lie inside another output, nor stand where something other than a
// plain file is; each directory (--dump, --png, and --screenshots when `screenshots_given`) is
// one or can be made, and every place is writable; no output is the key file the run reads or
// a directory that holds it; and no other run is writing one of them now. The places and the
// other runs are judged for --check-options alone: the run meets them as it starts.
std::string CheckOutputPaths(const HostOptions& options, bool screenshots_given);

// Also refuses --terminal beside --headless or any of the window's options.
std::string CheckTerminal(const TerminalValues& terminal, const WindowValues& window,
                          const OutputValues& outputs, HostOptions& options);

}  // namespace host
