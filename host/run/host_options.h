// What one run is to do, as the command line of any of the three programs gives it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/key_event.h"
#include "host/run/video_container.h"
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
// How the window draws: SDL's GPU renderer, or our own scaler into the window's surface; by
// default the window picks by what the OpenGL it gets is.
enum class WindowRenderer { kAuto, kGpu, kSoftware };

struct WindowOptions {
  WindowRenderer renderer = WindowRenderer::kAuto;
  int scale = 0;  // 0: the largest whole multiple that fits the screen, at most 4
  bool aspect_correct = true;
  bool integer_scaling = false;
  bool fullscreen = false;
  bool vsync = false;
  bool crt = false;           // scanlines over the picture, as a CRT showed it; never in the files
  bool start_paused = false;  // paused at the first frame shown live (after --start-at)
  bool inspect = false;       // the inspector's panel beside the picture from the start
  std::filesystem::path screenshot_dir = ".";  // where the viewer's screenshots go
};

// --terminal: what the terminal is asked to show; auto picks by what it says of itself.
enum class TerminalRequest { kAuto, kBlocks, kSymbols, kKitty, kSixel };

struct HostOptions {
  bool headless = false;
  // --check-options: the command line is judged and nothing is run.
  bool check_only = false;
  std::optional<TerminalRequest> terminal;  // live in the terminal instead of a window
  // Bytes a second the terminal is sent at most; 0: no budget. Unset: by where it is.
  std::optional<std::uint64_t> terminal_rate;
  std::optional<std::uint64_t> frame_limit;  // the smaller of --frames and --seconds
  std::vector<KeyEvent> keys;
  // --keys @FILE: an input, which no output may be or lie beside in a directory it clears.
  std::optional<std::filesystem::path> keys_file;
  // Where a live run writes the key events it was given, to be replayed with --keys @FILE.
  std::optional<std::filesystem::path> record_keys_path;
  std::optional<platform::TimeOfDay> time_of_day;  // the real time of day when absent
  std::uint32_t memory_kib = platform::kDefaultConventionalMemoryKib;
  std::uint32_t heap_bytes = platform::kDefaultHeapBytes;
  double speed = 1.0;
  std::optional<std::filesystem::path> dump_dir;
  std::optional<std::filesystem::path> png_dir;
  std::optional<std::filesystem::path> video_path;
  std::optional<std::filesystem::path> events_path;  // a row of each frame's events
  VideoQuality video_quality = VideoQuality::kGood;
  VideoSize video_size;  // set with video_path: --video-size, or the kind's own
  FrameRange output_frames;
  // A live run goes through the frames before this one without sleeping, then plays live.
  std::uint64_t start_at_frame = 0;
  WindowOptions window;
};

}  // namespace host
