// Runs a whole program headless on a fresh machine, the way the host does, and keeps what the
// tests look at: the frames, the exit code, the console and the operation counts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace testing_support {

inline const std::vector<std::uint8_t> kEscPress = {0x01};
inline const std::vector<std::uint8_t> kEscRelease = {0x81};

struct RecordedFrame {
  std::uint64_t number = 0;
  platform::Tick tick = 0;
  std::uint64_t operations = 0;  // the machine's operations ended by then
  platform::VideoMode mode = platform::VideoMode::kText80x25;
  std::vector<std::uint8_t> video;  // all 65,536 bytes; empty when not kept
  platform::Palette palette{};
  // What the program did in the frame, as the machine counted it (all but the list of runs).
  platform::FrameCounts counts{};
  platform::Tick work_ticks = 0;
  platform::Tick wait_ticks = 0;
  std::uint32_t runs = 0;
  bool capped = false;
  std::array<std::uint64_t, 4> dac_written{};  // a bit per colour register
  std::vector<platform::EventRun> run_list;    // empty unless the run keeps them
  // The program's blocks' counts, when the machine watches them.
  std::array<platform::BlockCounts, platform::kMaxWatchedBlocks> blocks{};
  std::uint32_t block_count = 0;
  bool DacWritten(std::uint8_t index) const {
    return ((dac_written[index >> 6] >> (index & 63u)) & 1u) != 0;
  }
  // Pixel (x, y) of the visible picture.
  std::uint8_t At(std::uint32_t x, std::uint32_t y) const { return video.at(320 * y + x); }
  // A frame recorded without its picture has nothing to compare: that fails the test.
  bool SamePicture(const RecordedFrame& other) const {
    if (video.size() < 64'000 || other.video.size() < 64'000) {
      ADD_FAILURE() << "frame " << number << " or " << other.number
                    << " was recorded without its picture";
      return false;
    }
    return std::equal(video.begin(), video.begin() + 64'000, other.video.begin());
  }
};

// Bytes that enter the keyboard at the handover of frame `frame`.
struct KeyAtFrame {
  std::uint64_t frame;
  std::vector<std::uint8_t> bytes;
};

struct ProgramRunOptions {
  std::vector<KeyAtFrame> keys;
  std::uint64_t max_frames = 3000;  // the host stops the run here
  // Frames whose pictures are kept (64 KiB each); the others are recorded without their bytes.
  std::uint64_t keep_first = 0;
  std::uint64_t keep_last = std::numeric_limits<std::uint64_t>::max();
  bool keep_runs = false;  // each frame's list of runs too
  platform::MachineConfig config{};
  // Called on the fresh machine before the program runs: to set an operation watch.
  std::function<void(platform::Machine&)> before_run;
};

struct ProgramRun {
  std::optional<int> exit_code;  // empty when the host stopped the run
  std::vector<RecordedFrame> frames;
  RecordedFrame final_frame;  // the screen as the run left it
  platform::OperationCounts counts;
  platform::Tick end_tick = 0;
  std::uint64_t operations = 0;             // ended by the run's end
  std::optional<std::uint64_t> stopped_at;  // the operation the watch stopped the run after
  // The program's blocks of main memory as the run left them.
  std::vector<std::vector<std::uint8_t>> final_blocks;
  std::string console_out;
  std::string console_err;
};

using ProgramEntry = void (*)(platform::Machine&);

ProgramRun RunProgram(ProgramEntry entry, const ProgramRunOptions& options = {});

}  // namespace testing_support
