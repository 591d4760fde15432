// The command line shared by the three programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/key_script.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/random.h"

namespace host {

struct FrameRange {
  std::uint64_t first = 0;
  std::uint64_t last = std::numeric_limits<std::uint64_t>::max();
  bool Contains(std::uint64_t frame) const { return frame >= first && frame <= last; }
};

// Settings of the live window; the headless host ignores them.
struct WindowOptions {
  int scale = 0;  // 0: the largest whole multiple that fits the screen, at most 4
  bool aspect_correct = true;
  bool integer_scaling = false;
  bool fullscreen = false;
  bool vsync = false;
  std::filesystem::path screenshot_dir = ".";  // where the viewer's screenshots go
};

struct HostOptions {
  bool headless = false;
  std::optional<std::uint64_t> frame_limit;  // the smaller of --frames and --seconds
  std::vector<ScheduledKeyBytes> keys;
  std::optional<platform::TimeOfDay> time_of_day;  // the real time of day when absent
  std::uint32_t memory_kib = platform::kDefaultConventionalMemoryKib;
  std::uint32_t heap_bytes = platform::kDefaultHeapBytes;
  double speed = 1.0;
  std::optional<std::filesystem::path> dump_dir;
  std::optional<std::filesystem::path> png_dir;
  std::optional<std::filesystem::path> video_path;
  FrameRange output_frames;
  WindowOptions window;
};

// Parses the command line of `program`. Gives the options to run with, or the exit code to end
// with at once: 0 after --help or --version, 2 after one line on `err` naming a bad option.
std::variant<HostOptions, int> ParseCommandLine(const std::string& program,
                                                const std::string& summary, int argc,
                                                const char* const* argv, std::ostream& out,
                                                std::ostream& err);

// HH:MM:SS or HH:MM:SS.hh, two digits a field.
std::optional<platform::TimeOfDay> ParseTimeOfDay(std::string_view text);

// How a number given on the command line reads. Only plain decimal digits count: no blanks,
// signs, other bases, exponents, "inf" or "nan", which the library conversions let through.
enum class NumberText { kOk, kNotANumber, kNegative, kTooLarge };
// A whole number: 0, 42, 007.
NumberText ParseWholeNumber(std::string_view text, std::uint64_t& value);
// A number with an optional fraction: 2, 2.5, 0.01.
NumberText ParseDecimal(std::string_view text, double& value);

// A value the user gave, as messages show it: quoted, control characters escaped (\n, \x1b) and
// cut after 40 characters, so that a message stays one short line whatever was typed.
std::string Quoted(std::string_view text);

}  // namespace host
