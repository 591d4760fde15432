// Which part of its show a program is in, frame by frame, named as a learner would look for it:
// blocksmoke's still start frame and its steps of 200, cheerfire's sixteen messages (crisp,
// stamped into the fire, burning away) and its two fades, bannershow's script.
//
// The host keeps the table of each program's parts and finds where the run is from what the
// machine saw of it, frame by frame: a step of blocksmoke begins with its one key test; a
// frame of cheerfire's fire is one copy of the display canvas; bannershow's parts are each
// made of their own kinds of operations, in the script's order. The programs report nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace host {

struct PhaseMark {
  std::uint64_t first_frame = 0;
  std::string name;
  friend bool operator==(const PhaseMark&, const PhaseMark&) = default;
};

class PhaseTracker {
 public:
  // For the program of that name; another program has no phases.
  explicit PhaseTracker(std::string_view program);

  // Every frame the run hands over, in order; a frame numbered lower than the last (a run
  // begun again for a seek back) starts the tracking over.
  void Take(const platform::Frame& frame);

  // The part the newest frame belongs to ("step 12 of 200", "message 3 of 16, crisp"); empty
  // before the first frame and for a program without a table.
  const std::string& phase() const { return phase_; }
  // The frame each part began, in order; a part that repeats (a step, a message) is one mark
  // each time, so the seek to the next or previous part finds them all.
  const std::vector<PhaseMark>& marks() const { return marks_; }
  // Whether the newest part began at `frame`.
  bool PartBeganAt(std::uint64_t frame) const {
    return !marks_.empty() && marks_.back().first_frame == frame;
  }

 private:
  enum class Program { kNone, kBlocksmoke, kCheerfire, kBannershow };
  void Reset();
  std::string BlocksmokePhase(const platform::Frame& frame);
  std::string CheerfirePhase(const platform::Frame& frame);
  std::string BannershowPhase(const platform::Frame& frame);

  Program program_;
  bool started_ = false;
  std::uint64_t last_frame_ = 0;
  std::string phase_;
  std::vector<PhaseMark> marks_;
  // What the tracking has counted so far.
  std::uint64_t steps_ = 0;           // blocksmoke's key tests; cheerfire's canvas copies
  std::uint64_t fade_passes_ = 0;     // cheerfire's fade frames of the part in progress
  int fade_ = 0;                      // 0 none, 1 to white, 2 to black
  std::size_t script_part_ = 0;       // bannershow: the index into its table
};

// Where the seek to the previous part goes from frame `frame`: the first frame of the part it
// is in, or, at a part's first frame, of the part before; none at or before the first mark.
std::optional<std::uint64_t> PreviousPartStart(const std::vector<PhaseMark>& marks,
                                               std::uint64_t frame);

}  // namespace host
